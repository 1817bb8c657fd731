import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { friendlyKey, friendlyError } from '../errors.js';
import { makeLanguage } from '../i18n.js';

const dictionary = JSON.parse(readFileSync(new URL('../dictionary.json', import.meta.url), 'utf8'));
const D = '\u0001';
const descriptor = (key, args = {}) => `${D}${key}${D}${JSON.stringify(args)}`;

test('each kind of file error finds its sentence, by key or by the system\'s wording', () => {
  const cases = [
    [descriptor('engine.decodeFailed', { error: 'VipsJpeg: Not a JPEG file: starts with 0x6e 0x6f' }), 'friendly.unreadable'],
    [descriptor('engine.detectFailed', { error: 'unknown format' }), 'friendly.unreadable'],
    [descriptor('engine.openFailed', { error: 'No such file or directory' }), 'friendly.missing'],
    [descriptor('engine.statFailed', { error: 'No such file or directory' }), 'friendly.missing'],
    // A read refused is the source's permissions; a write refused is the folder's.
    [descriptor('engine.openFailed', { error: 'Permission denied' }), 'friendly.noReadAccess'],
    ['write failed: Permission denied', 'friendly.noWriteAccess'],
    ['write failed: No space left on device', 'friendly.diskFull'],
    [descriptor('engine.decodeFailed', { error: 'write error: No space left on device' }), 'friendly.diskFull'],
    // Nothing better to say than the text itself.
    [descriptor('engine.targetMissed', { kb: '20', side: '16' }), null],
    ['write failed: No such file or directory', null],
    ['', null],
  ];
  for (const [text, key] of cases) assert.equal(friendlyKey(text), key, JSON.stringify(text));
});

test('every friendly sentence is in every language, and the raw text is kept beside it', () => {
  for (const code of Object.keys(dictionary)) {
    for (const key of ['friendly.unreadable', 'friendly.missing', 'friendly.noReadAccess', 'friendly.noWriteAccess', 'friendly.diskFull']) {
      assert.ok(dictionary[code][key], `${code} ${key}`);
    }
  }
  const es = makeLanguage({ dictionary, systemLanguages: () => ['es'] });
  es.setChoice('es');
  const shown = friendlyError(es, descriptor('engine.decodeFailed', { error: 'Not a JPEG file' }));
  assert.equal(shown.text, dictionary.es['friendly.unreadable']);
  assert.match(shown.raw, /Not a JPEG file/);
  assert.deepEqual(friendlyError(es, 'engine stopped: odd'), { text: 'engine stopped: odd', raw: 'engine stopped: odd' });
});
