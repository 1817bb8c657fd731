// Runs the real window (tarvo-test) under its own Xvfb display and D-Bus
// session bus, driven through WebKitWebDriver's HTTP API with plain fetch.
// Everything started here is stopped by stop(), also when a test fails.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync, chmodSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '..', '..');
export const build = process.env.TARVO_BUILD_DIR ?? join(root, 'build');
export const tarvoBin = join(build, 'src', 'shell', 'tarvo-test');
export const cliBin = join(build, 'src', 'tarvo-cli');
export const shotsDir = join(build, 'e2e-shots');

const children = [];
process.on('exit', () => children.forEach((c) => c.kill('SIGKILL')));

function start(cmd, args, options = {}) {
  const child = spawn(cmd, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
  children.push(child);
  child.stderr?.on('data', (d) => { if (process.env.TARVO_E2E_VERBOSE) process.stderr.write(d); });
  return child;
}

// The first line a child writes on `stream`.
function firstLine(stream) {
  return new Promise((res, rej) => {
    let text = '';
    stream.on('data', (d) => {
      text += d;
      const nl = text.indexOf('\n');
      if (nl >= 0) res(text.slice(0, nl).trim());
    });
    stream.on('end', () => rej(new Error('ended before answering: ' + text)));
  });
}

function freePort() {
  return new Promise((res) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => res(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `condition` (sync or async) until it answers something truthy, and
// answers that. After `ms` it fails with `what`, the name of what it awaited
// (a text, or a function making one, for details known only at the end).
export async function waitFor(condition, what, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await condition();
    if (v) return v;
    if (Date.now() > end) {
      throw new Error(`timed out after ${ms} ms waiting for ${typeof what === 'function' ? what() : what}`);
    }
    await sleep(50);
  }
}

// Whether process `pid` still runs (a zombie has ended).
export function running(pid) {
  try {
    return !/^\S+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
}

// A folder for the session: per-user folders, a fake browser and file
// manager that write what they were asked to open into launched.txt.
function makeHome() {
  const home = mkdtempSync(join(tmpdir(), 'tarvo-e2e-'));
  for (const d of ['config', 'data/applications', 'cache', 'runtime', 'files']) {
    mkdirSync(join(home, d), { recursive: true });
  }
  chmodSync(join(home, 'runtime'), 0o700);
  const recorder = join(home, 'record-launch');
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${join(home, 'launched.txt')}'\n`);
  chmodSync(recorder, 0o755);
  for (const [name, mime] of [['fake-browser', 'x-scheme-handler/https;x-scheme-handler/http;'],
                              ['fake-files', 'inode/directory;']]) {
    writeFileSync(join(home, 'data/applications', `${name}.desktop`),
      `[Desktop Entry]\nType=Application\nName=${name}\nExec=${recorder} %u\nMimeType=${mime}\n`);
  }
  writeFileSync(join(home, 'config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\n' +
    'x-scheme-handler/http=fake-browser.desktop\ninode/directory=fake-files.desktop\n');
  return home;
}

// Starts a virtual display and a session bus for one desktop session;
// answers {home, env}. setUp(home), when given, runs on the fresh home
// first. Stopped by stopAll().
export async function startDesktop({ setUp, screen = '1280x1024' } = {}) {
  const home = makeHome();
  setUp?.(home);
  const xvfb = start('Xvfb', ['-displayfd', '3', '-screen', '0', `${screen}x24`, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  const display = ':' + await firstLine(xvfb.stdio[3]);
  const bus = start('dbus-daemon', ['--session', '--nofork', '--print-address=1']);
  const address = await firstLine(bus.stdout);
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    // A desktop session names a locale; under plain "C" gettext ignores
    // LANGUAGE, and GTK would speak English whatever the page chose.
    LANG: 'C.UTF-8',
    DISPLAY: display,
    GDK_BACKEND: 'x11',
    DBUS_SESSION_BUS_ADDRESS: address,
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
    XDG_DATA_DIRS: '/usr/local/share:/usr/share',
    NO_AT_BRIDGE: '1',
    LIBGL_ALWAYS_SOFTWARE: '1',
  };
  return { home, env };
}

// Stops every process started here and removes `home`.
export function stopAll(home) {
  for (const c of children.splice(0)) c.kill('SIGTERM');
  // The web processes may still be writing their caches for a moment.
  if (home) rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
}

export { start };

export class Harness {
  // setUp(home), when given, runs on the fresh home before the window starts;
  // `screen` is the virtual screen's size, "WIDTHxHEIGHT".
  async start({ setUp, screen } = {}) {
    ({ home: this.home, env: this.env } = await startDesktop({ setUp, screen }));
    this.port = await freePort();
    this.driver = start('WebKitWebDriver', [`--port=${this.port}`], { env: this.env });
    this.base = `http://127.0.0.1:${this.port}`;
    await waitFor(async () => {
      try {
        return (await (await fetch(`${this.base}/status`)).json()).value?.ready;
      } catch {
        return false;
      }
    }, 'WebKitWebDriver to answer that it is ready');
    const session = await this.wd('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': {
        binary: tarvoBin, args: ['--automation'] } } },
    });
    this.session = session.sessionId;
  }

  // One WebDriver command; answers its value, throws its error.
  async wd(method, path, body) {
    const r = await fetch(this.base + path, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await r.json();
    if (!r.ok) throw new Error(`${method} ${path}: ${json.value?.error}: ${json.value?.message}`);
    return json.value;
  }

  cmd(method, path, body) {
    return this.wd(method, `/session/${this.session}${path}`, body);
  }

  open(page) {
    return this.cmd('POST', '/url', { url: `tarvo://app/${page}` });
  }

  // The window's process, which WebKitWebDriver started for the session.
  windowPid() {
    const pid = this.driver.pid;
    const kids = readdirSync(`/proc/${pid}/task`).flatMap((task) =>
      readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim().split(/\s+/).filter(Boolean));
    return kids.find((kid) => readFileSync(`/proc/${kid}/cmdline`, 'utf8').includes('tarvo-test'));
  }

  // Runs `body` (an async function's body) in the page; answers its value.
  run(body, ...args) {
    return this.cmd('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1];
               (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
                 .then((v) => done({ ok: v === undefined ? null : v }),
                       (e) => done({ rejected: typeof e === 'string' ? e : String(e) }));`,
      args,
    });
  }

  // Polls `body` until it answers something truthy, and answers that.
  until(body, ms = 10000) {
    let failed;
    return waitFor(async () => {
      const r = await this.run(body);
      failed = r.rejected;
      return r.ok;
    }, () => `the page to answer true to: ${body.trim().replace(/\s+/g, ' ')}` +
             (failed === undefined ? '' : ` (it last threw: ${failed})`), ms);
  }

  // Waits until the fonts are loaded and two frames were drawn, so that what
  // the page holds now is on screen.
  painted() {
    return this.until(`await document.fonts.ready;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return document.fonts.status === 'loaded'`);
  }

  // Saves a PNG of the page as the window shows it, once it is drawn. The
  // window's own seam takes it: WebDriver's screenshot never comes on
  // software GL (as here), where the window draws without accelerated
  // compositing.
  async screenshot(name) {
    await this.painted();
    mkdirSync(shotsDir, { recursive: true });
    const shot = await this.run(`
      const t = await import('/transport.js');
      const bytes = await t.invoke('shell:test_snapshot', {});
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);`);
    if (shot.rejected !== undefined) throw new Error(`screenshot ${name}: ${shot.rejected}`);
    const png = Buffer.from(shot.ok, 'base64');
    const file = join(shotsDir, `${name}.png`);
    writeFileSync(file, png);
    return file;
  }

  // Runs another tarvo-test process in the same desktop session.
  launch(args) {
    return new Promise((res) => {
      const child = start(tarvoBin, args, { env: this.env });
      let out = '';
      child.stdout.on('data', (d) => { out += d; });
      child.stderr.on('data', (d) => { out += d; });
      child.on('exit', (code) => res({ code, out }));
    });
  }

  async stop() {
    if (this.session) {
      await this.cmd('DELETE', '').catch(() => {});
      this.session = undefined;
    }
    stopAll(this.home);
  }
}
