// A loopback update site for the update tests: serves the files under ROOT
// over HTTPS on 127.0.0.1 with the given certificate, and prints its port.
// A file NAME.redirect answers requests for NAME with a 302 to the address
// it holds; a missing file answers 404.
// Usage: node update_site.mjs ROOT CERT.pem KEY.pem
import { createServer } from 'node:https';
import { readFileSync, existsSync, statSync } from 'node:fs';
import { join, normalize } from 'node:path';

const [root, cert, key] = process.argv.slice(2);
const server = createServer({ cert: readFileSync(cert), key: readFileSync(key) }, (req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'https://x').pathname));
  const file = join(root, path);
  if (!file.startsWith(root)) {
    res.writeHead(403).end();
  } else if (existsSync(`${file}.redirect`)) {
    res.writeHead(302, { Location: readFileSync(`${file}.redirect`, 'utf8').trim() }).end();
  } else if (existsSync(file) && statSync(file).isFile()) {
    res.writeHead(200, { 'Content-Type': 'application/octet-stream' }).end(readFileSync(file));
  } else {
    res.writeHead(404).end('not here');
  }
});
server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`${server.address().port}\n`);
});
// Ends with the test that started it.
process.stdin.resume();
process.stdin.on('end', () => process.exit(0));
