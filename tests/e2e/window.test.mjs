// End-to-end tests of the window: the real tarvo-test executable under Xvfb,
// its embedded page, the transport, events, dialogs, drops and hand-offs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Harness, cliBin, waitFor } from './harness.mjs';

const h = new Harness();

before(async () => {
  await h.start();
  await h.open('e2e/index.html');
  await h.until(`return document.getElementById('status').textContent === 'ready'`);
});

after(() => h.stop());

// What tarvo-cli answers for the same call, in the page's terms: {ok: JSON}
// or {rejected: the error text}.
function cliCall(name, args) {
  try {
    return { ok: JSON.parse(execFileSync(cliBin, ['call', name, JSON.stringify(args)], { stdio: 'pipe' })) };
  } catch (e) {
    const out = e.stdout.toString().trim();
    return { rejected: out ? JSON.parse(out) : e.stderr.toString().trim().replace(/^tarvo-cli: /, '') };
  }
}

test('the window opens at its size with the embedded page', async () => {
  const rect = await h.cmd('GET', '/window/rect');
  assert.ok(rect.width >= 960 && rect.height >= 720, JSON.stringify(rect));
  assert.equal(await h.cmd('GET', '/title'), 'Tarvo window test page');
  await h.screenshot('window');
});

test('an unregistered command rejects with the registry\'s own text', async () => {
  const r = await h.run(`return e2e.invoke('stage_picked', {})`);
  assert.deepEqual(r, cliCall('stage_picked', {}));
  assert.equal(r.rejected, 'command stage_picked not found');
});

test('commands are never run by a plain GET (a picture or link pointing at them)', async () => {
  const r = await h.run(`const res = await fetch('tarvo://app/ipc/shell:test_dialogs');
                         return [res.status, await res.text()]`);
  assert.deepEqual(r.ok, [405, 'commands are called with POST']);
});

test('events from a worker thread arrive in order, before the answer of the call that sent them', async () => {
  const payloads = Array.from({ length: 200 }, (_, i) => ({ i, text: `é ✓ \u2028 ${i}` }));
  const r = await h.run(`
    e2e.record.events.length = 0;
    await e2e.invoke('shell:test_emit', { event: 'tarvo://progress', payloads: args[0] });
    return e2e.record.events.map((e) => [e.event, e.payload]);`.replace('args[0]', 'args[0]'), payloads);
  assert.deepEqual(r.ok, payloads.map((p) => ['tarvo://progress', p]));
});

test('listen stops calling a handler once it is told to', async () => {
  const r = await h.run(`
    const got = [];
    const stop = await e2e.listen('tarvo://e2e', (e) => got.push(e.payload));
    await e2e.invoke('shell:test_emit', { event: 'tarvo://e2e', payloads: [1] });
    stop();
    await e2e.invoke('shell:test_emit', { event: 'tarvo://e2e', payloads: [2] });
    return got;`);
  assert.deepEqual(r.ok, [1]);
});

test('the page\'s security policy blocks inline scripts and remote connections', async () => {
  assert.equal((await h.run(`return window.inlineScriptRan ?? 'never ran'`)).ok, 'never ran');
  await h.run(`
    const s = document.createElement('script');
    s.textContent = 'window.addedScriptRan = true';
    document.body.append(s);`);
  // The report of the violation comes as an event after the append returns.
  await h.until(`return e2e.record.violations.some((v) => v.directive.startsWith('script-src'))`);
  assert.equal((await h.run(`return window.addedScriptRan ?? 'never ran'`)).ok, 'never ran');
  const r = await h.run(`try { await fetch('http://127.0.0.1:9/x'); return 'fetched'; }
                         catch (e) { return 'blocked'; }`);
  assert.equal(r.ok, 'blocked');
});

test('the open dialog answers the chosen paths, one or a list', async () => {
  await h.run(`return e2e.invoke('shell:test_prepare_dialogs',
               { answers: ['/tmp/a.jpg', ['/tmp/b.png', '/tmp/c.webp'], null] })`);
  const filters = [{ name: 'Images', extensions: ['jpg', 'png'] }];
  const one = await h.run(`return e2e.openDialog({ filters: args[0] })`, filters);
  const many = await h.run(`return e2e.openDialog({ multiple: true, filters: args[0] })`, filters);
  const none = await h.run(`return e2e.openDialog({ multiple: true })`);
  assert.deepEqual([one.ok, many.ok, none.ok], ['/tmp/a.jpg', ['/tmp/b.png', '/tmp/c.webp'], null]);
  const shown = (await h.run(`return e2e.invoke('shell:test_dialogs')`)).ok.slice(-3);
  assert.deepEqual(shown.map((d) => [d.kind, d.multiple]), [['open', false], ['open', true], ['open', true]]);
  assert.deepEqual(shown[0].filters, filters);
});

test('the save dialog answers a path or null', async () => {
  await h.run(`return e2e.invoke('shell:test_prepare_dialogs', { answers: ['/tmp/record.csv', null] })`);
  const args = { defaultPath: 'folder-check.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] };
  assert.equal((await h.run(`return e2e.saveDialog(args[0])`, args)).ok, '/tmp/record.csv');
  assert.equal((await h.run(`return e2e.saveDialog(args[0])`, args)).ok, null);
  const shown = (await h.run(`return e2e.invoke('shell:test_dialogs')`)).ok.at(-1);
  assert.equal(shown.defaultPath, 'folder-check.csv');
});

test('a dialog with unreadable options rejects before showing', async () => {
  const r = await h.run(`return e2e.openDialog({ filters: 'images' })`);
  assert.match(r.rejected, /^invalid args for command shell:open: filters/);
});

test('a drop reaches the page as enter, over and drop with the paths, in physical pixels', async () => {
  await h.run(`e2e.record.drags.length = 0`);
  const paths = ['/tmp/one.jpg', '/tmp/two words.png'];
  await h.run(`return e2e.invoke('shell:test_drop', { paths: args[0], x: 100, y: 50 })`, paths);
  const drags = await h.until(`return e2e.record.drags.length >= 3 && e2e.record.drags`);
  assert.deepEqual(drags, [
    { type: 'enter', paths, position: { x: 100, y: 50 } },
    { type: 'over', position: { x: 101, y: 51 } },
    { type: 'drop', paths, position: { x: 101, y: 51 } },
  ]);
  assert.match(await h.cmd('GET', '/url'), /^tarvo:\/\/app\/e2e\/index.html/);
});

test('a web address opens in the default browser; other schemes are refused', async () => {
  const r = await h.run(`return e2e.openUrl('https://example.org/help')`);
  assert.deepEqual(r, { ok: null });
  const launched = join(h.home, 'launched.txt');
  await waitFor(() => existsSync(launched) && readFileSync(launched, 'utf8').includes('https://example.org/help'),
    'the browser to be asked for https://example.org/help');
  const refused = await h.run(`return e2e.openUrl('file:///etc/passwd')`);
  assert.match(refused.rejected, /^open url: only web and mail addresses/);
});

test('revealing a file opens its folder when no file manager answers on the bus', async () => {
  const file = join(h.home, 'files', 'out-tarvo.jpg');
  writeFileSync(file, 'x');
  assert.deepEqual(await h.run(`return e2e.reveal(args[0])`, file), { ok: null });
  const launched = join(h.home, 'launched.txt');
  await waitFor(() => existsSync(launched) && readFileSync(launched, 'utf8').includes(join(h.home, 'files')),
    'the file manager to be asked for the file\'s folder');
  const missing = await h.run(`return e2e.reveal('/no/such/file.jpg')`);
  assert.equal(missing.rejected, 'reveal: No such file or directory');
});

test('a second launch with two images hands them to the running window', async () => {
  await h.run(`e2e.record.events.length = 0`);
  const a = join(h.home, 'files', 'first photo.jpg');
  const b = join(h.home, 'files', 'second.png');
  const second = await h.launch([a, b]);
  assert.equal(second.code, 0, second.out);
  const events = await h.until(`return e2e.record.events.length >= 1 && e2e.record.events`);
  assert.deepEqual(events, [{ event: 'tarvo://quick-action', payload: null }]);
  // The page takes them exactly once.
  assert.deepEqual(await h.run(`return e2e.invoke('quick_action_take', {})`), { ok: [a, b] });
  assert.deepEqual(await h.run(`return e2e.invoke('quick_action_take', {})`), { ok: [] });
});

test('print_record prints the page (to a PDF file in a test build)', async () => {
  const pdf = join(h.home, 'files', 'printed.pdf');
  await h.run(`return e2e.invoke('shell:test_print_to', { path: args[0] })`, pdf);
  assert.deepEqual(await h.run(`return e2e.invoke('print_record', {})`), { ok: null });
  assert.equal(readFileSync(pdf).subarray(0, 5).toString(), '%PDF-');
});

test('parse_rule and list_presets answer through the page exactly as tarvo-cli answers', async () => {
  for (const [name, args] of [
    ['parse_rule', { text: 'JPG, 20 to 50 KB, 200 x 230 pixels' }],
    ['parse_rule', { text: 'Photo: 20-50 KB' }],
    ['list_presets', {}],
  ]) {
    const page = await h.run(`return e2e.invoke(args[0], args[1])`, name, args);
    assert.deepEqual(page, cliCall(name, args), name);
    assert.ok(page.ok !== null && typeof page.ok === 'object', name);
  }
});

test('a handler\'s error and an argument error reach the page as the same text', async () => {
  for (const [name, args] of [
    ['parse_rule', { text: 'no limits in these words' }],
    ['parse_rule', {}],
    ['parse_rule', { text: 42 }],
  ]) {
    const page = await h.run(`return e2e.invoke(args[0], args[1])`, name, args);
    assert.ok(page.rejected, JSON.stringify(page));
    assert.deepEqual(page, cliCall(name, args), JSON.stringify(args));
  }
  const descriptor = await h.run(`return e2e.invoke('parse_rule', { text: 'no limits in these words' })`);
  assert.ok(descriptor.rejected.startsWith('\u0001rule.'), JSON.stringify(descriptor));
});

test('a picture command answers bytes that decode to the picture it drew', async () => {
  const photo = join(h.home, 'files', 'wide.jpg');
  execFileSync('vips', ['black', photo, '1200', '900']);
  const r = await h.run(`
    const bytes = await e2e.invoke('preview_image', { path: args[0] });
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/jpeg' }));
    return [bytes instanceof Uint8Array, bitmap.width, bitmap.height];`, photo);
  assert.deepEqual(r.ok, [true, 900, 675]);
});
