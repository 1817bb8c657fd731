import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { makeLanguage, pseudo, fill, resolveSystem, normaliseChoice, LANGUAGES } from '../i18n.js';

const dictionary = JSON.parse(readFileSync(new URL('../dictionary.json', import.meta.url), 'utf8'));
const D = '\u0001';
const descriptor = (key, args = {}) => `${D}${key}${D}${JSON.stringify(args)}`;

function english(extra = {}) {
  return makeLanguage({ dictionary, systemLanguages: () => ['en-US'], ...extra });
}

const LRI = '\u2066';
const PDI = '\u2069';

// Numbers followed the web view's locale whatever the texts' language: a
// French page on an English system read "5,046 Ko", five point zero four
// six. Pixel sizes were grouped ("4,032x3,024"), and on the Arabic page
// "200 × 230" turned into "230 × 200".
test('numbers, sizes and pixel sizes are written as the applied language writes them', () => {
  const cases = [
    // code, descriptor, text
    ['en', descriptor('kb', { n: '5046' }), '5,046 KB'],
    ['fr', descriptor('kb', { n: '5046' }), '5\u202f046 Ko'],
    ['fr', descriptor('check.size.max', { bytes: '1024', max: '50' }), 'Maximum 50 Ko, compté à 1\u202f024 octets par Ko'],
    ['es', descriptor('kb', { n: '5046' }), '5046 KB'],
    ['es', descriptor('kb', { n: '12345' }), '12.345 KB'],
    ['ar', descriptor('kb', { n: '5046' }), `${LRI}5,046 KB${PDI}`],
    ['en', descriptor('row.converted', { h: '3024', w: '4032' }), 'converted, 4032 × 3024 kept'],
    ['fr', descriptor('row.converted', { h: '3024', w: '4032' }), 'converti, 4032 × 3024 conservé'],
    ['ar', descriptor('row.converted', { h: '230', w: '200' }), `حُوّل، وبقي الحجم ${LRI}200 × 230${PDI}`],
    ['ar', descriptor('engine.targetMissed', { kb: '20', side: '1200' }),
      `تعذّر الوصول إلى هدف ${LRI}20 KB${PDI} حتى بأدنى جودة ومع ضلع أقصر يبلغ ${LRI}1200px${PDI}`],
  ];
  for (const [code, message, want] of cases) {
    const l = makeLanguage({ dictionary, systemLanguages: () => ['en-US'] });
    l.setChoice(code);
    assert.equal(l.render(message), want, `${code} ${message}`);
  }
});

test('page numbers follow the language: counts grouped, pixels not, one decimal', () => {
  const cases = [
    // code, number(12345), oneDecimal(1234.5), dimensions(4032, 3024)
    ['en', '12,345', '1,234.5', '4032 × 3024'],
    ['fr', '12\u202f345', '1\u202f234,5', '4032 × 3024'],
    ['es', '12.345', '1234,5', '4032 × 3024'],
    ['ar', '12,345', '1,234.5', `${LRI}4032 × 3024${PDI}`],
    ['qps', '12,345', '1,234.5', '4032 × 3024'],
  ];
  for (const [code, number, decimal, dimensions] of cases) {
    const l = english();
    l.setChoice(code);
    assert.deepEqual([l.number(12345), l.oneDecimal(1234.5), l.dimensions(4032, 3024)],
      [number, decimal, dimensions], code);
  }
});

test('a nested descriptor is rendered before it fills its parent', () => {
  const l = english();
  const inner = descriptor('engine.decodeFailed', { error: 'not a JPEG' });
  assert.equal(l.render(descriptor('row.check', { warning: inner })), 'check this: decode failed: not a JPEG');
  // The JSON of the outer descriptor escapes the inner separators.
  assert.ok(!descriptor('row.check', { warning: inner }).slice(1).includes(`${D}engine`));
});

test('values with a decimal point and plain texts are shown exactly as sent', () => {
  const l = english();
  assert.equal(l.render(descriptor('set.rule.length', { h: '4.5', unit: 'cm', w: '3.5' })), '3.5 × 4.5 cm');
  assert.equal(l.render('settings write: disk full'), 'settings write: disk full');
  assert.equal(l.render(''), '');
});

test('a descriptor with unreadable arguments shows its text with placeholders unfilled', () => {
  const l = english();
  assert.equal(l.render(`${D}folder.readFailed${D}{oops`), 'Could not read the folder: {error}');
  assert.equal(l.render(`${D}dest.notChosen`), dictionary.en['dest.notChosen']);
});

test('placeholders without an argument stay, braces included', () => {
  assert.equal(fill('{w} × {h} {unit}', { w: '3' }), '3 × {h} {unit}');
  assert.equal(fill('a {b} c', undefined), 'a {b} c');
  const l = english();
  assert.equal(l.t('crop.title', { name: 'me.jpg' }), 'Place the {w} × {h} frame on me.jpg');
});

test('missing keys fall back to English, then to the key itself', () => {
  const dict = { en: { only: 'English only' }, fr: {} };
  const l = makeLanguage({ dictionary: dict, systemLanguages: () => ['fr'] });
  assert.equal(l.applied(), 'fr');
  assert.equal(l.t('only'), 'English only');
  assert.equal(l.t('nowhere.at.all'), 'nowhere.at.all');
  assert.equal(l.textOr('preset.new.label', 'New preset'), 'New preset');
});

test('plural members follow each language\'s CLDR rules, Arabic zero included', () => {
  const cases = [
    ['en', 0, '0 images in the list'],
    ['en', 1, '1 image in the list'],
    ['en', 2, '2 images in the list'],
    ['fr', 0, '0 image dans la liste'],
    ['fr', 1, '1 image dans la liste'],
    ['fr', 5, '5 images dans la liste'],
    ['fr', 1000000, '1\u202f000\u202f000 d\'images dans la liste'],
    ['es', 1, '1 imagen en la lista'],
    ['es', 3, '3 imágenes en la lista'],
    ['es', 1000000, '1.000.000 de imágenes en la lista'],
    ['ar', 0, dictionary.ar['results.count.zero']],
    ['ar', 1, dictionary.ar['results.count.one']],
    ['ar', 2, dictionary.ar['results.count.two']],
    ['ar', 3, '3 صور في القائمة'],
    ['ar', 11, '11 صورة في القائمة'],
    ['ar', 100, '100 صورة في القائمة'],
  ];
  for (const [code, n, want] of cases) {
    const l = makeLanguage({ dictionary, systemLanguages: () => [code] });
    assert.equal(l.plural('results.count', n), want, `${code} ${n}`);
  }
});

test('a plural member the language lacks falls back to "other"', () => {
  const dict = { en: { 'x.one': 'one {n}', 'x.other': 'many {n}' } };
  const l = makeLanguage({ dictionary: dict, systemLanguages: () => ['ar'] });
  assert.equal(l.plural('x', 0), 'many 0');
});

test('the pseudo-language accents English and makes it a third longer', () => {
  assert.equal(pseudo('Compress'), '[Çömpréss~~~]');
  assert.equal(pseudo('{n} KB'), '[{n} KB~~]');
  const l = english();
  l.setChoice('qps');
  assert.equal(l.t('go'), '[Çömpréss~~~]');
  assert.equal(l.plural('results.count', 1), '[1 ímágé íñ thé líst~~~~~~~]');
  assert.equal(l.documentLang(), 'en-XA');
  assert.equal(l.direction(), 'ltr');
});

test('"system" takes the first preferred language that Tarvo has', () => {
  assert.equal(resolveSystem(['fr-CA', 'en-US']), 'fr');
  assert.equal(resolveSystem(['de-DE', 'AR-EG', 'en']), 'ar');
  assert.equal(resolveSystem(['de', 'ja']), 'en');
  assert.equal(resolveSystem([]), 'en');
  const l = makeLanguage({ dictionary, systemLanguages: () => ['fr-CA', 'en-US'] });
  l.setChoice('en');
  assert.equal(LANGUAGES.find((x) => x.code === l.systemLanguage()).name, 'Français');
  assert.equal(l.t('globe.system', { lang: 'Français' }), 'Follow system (Français)');
  l.setChoice('system');
  assert.equal(l.applied(), 'fr');
});

test('an unknown or missing choice counts as "system"', () => {
  assert.equal(normaliseChoice('de'), 'system');
  assert.equal(normaliseChoice(null), 'system');
  assert.equal(normaliseChoice('qps'), 'qps');
  const l = makeLanguage({ dictionary, systemLanguages: () => ['es-MX'] });
  l.setChoice('klingon');
  assert.equal(l.choice(), 'system');
  assert.equal(l.applied(), 'es');
});

test('Arabic is right to left and every change of language runs the repaints in order', () => {
  const l = english();
  const seen = [];
  l.onChange(() => seen.push(`a:${l.applied()}`));
  l.onChange(() => seen.push(`b:${l.direction()}`));
  l.setChoice('ar');
  l.setChoice('en');
  assert.deepEqual(seen, ['a:ar', 'b:rtl', 'a:en', 'b:ltr']);
});

test('kept messages render again in the language applied at the time', () => {
  const l = english();
  const message = { key: 'batch.stopped', args: { error: descriptor('dest.notChosen') } };
  assert.match(l.say(message), /^The batch stopped: Choose where/);
  l.setChoice('fr');
  assert.match(l.say(message), /^Le traitement s'est arrêté\u00a0: Choisissez/);
  assert.equal(l.say({ key: 'set.heading', n: 2 }), 'Lot d\'envoi\u00a0: 2 fichiers');
  assert.equal(l.say({ key: 'results.done', args: { done: 1200, total: 1300 } }), '1\u202f200 sur 1\u202f300 terminées');
  assert.equal(l.say(null), '');
});

test('every language has every English key and the plural members its rules need', () => {
  const english = Object.keys(dictionary.en);
  const families = [...new Set(english.filter((k) => /\.(one|other)$/.test(k)).map((k) => k.replace(/\.(one|other)$/, '')))];
  assert.deepEqual(families.sort(), ['advice.faces', 'drop.queued', 'drop.release', 'face.several', 'results.count',
    'row.combined', 'row.pdfCopied', 'row.stacked', 'rule.setFound', 'set.done', 'set.heading', 'set.skipped',
    'set.summary.saved']);
  for (const { code } of LANGUAGES) {
    const table = dictionary[code];
    assert.ok(table, `${code} table`);
    for (const key of english) assert.ok(Object.hasOwn(table, key), `${code} lacks ${key}`);
    // Every category the language's rules can choose has its member.
    const categories = new Intl.PluralRules(code).resolvedOptions().pluralCategories;
    if (code === 'ar') assert.equal(categories.length, 6);
    for (const family of families) {
      for (const category of categories) {
        assert.ok(Object.hasOwn(table, `${family}.${category}`), `${code} lacks ${family}.${category}`);
      }
    }
  }
});

test('translations keep the placeholders of the English text', () => {
  for (const { code } of LANGUAGES) {
    for (const [key, text] of Object.entries(dictionary[code])) {
      const base = key.replace(/\.(zero|one|two|few|many|other)$/, '.other');
      const en = dictionary.en[key] ?? dictionary.en[base];
      if (en === undefined) continue;
      const names = (s) => [...s.matchAll(/\{([A-Za-z]+)\}/g)].map((m) => m[1]).filter((n) => n !== 'n').sort();
      // Singular and dual forms may spell the count out; the other names must stay.
      assert.deepEqual(names(text), names(en), `${code} ${key}`);
    }
  }
});

test('French and Arabic follow their typography', () => {
  const fr = dictionary.fr;
  for (const [key, text] of Object.entries(fr)) {
    assert.ok(!/\S:/.test(text), `fr ${key}: no space before a colon`);
    assert.ok(!/\bKB\b/.test(text), `fr ${key}: KB is Ko in French`);
  }
  assert.match(fr.kb, /Ko/);
  assert.match(fr['check.bytes'], /octets/);
  assert.match(dictionary.ar['ask.heading'], /؟$/);
  assert.match(dictionary.ar['rule.floorAboveCeiling'], /KB.*،/);
  assert.match(dictionary.ar['check.width.max'], /px/);
});

// "Done: 1 files saved. 1 slots had no file": a count written into a text
// of its own instead of a plural family.
test('no text outside a plural family counts things with a number', () => {
  const counted = /\{[A-Za-z]+\} (?:of \{[A-Za-z]+\} )?(?:files|slots|images|faces|pictures)\b/;
  const members = /\.(zero|one|two|few|many|other)$/;
  const offenders = Object.entries(dictionary.en).filter(([key, text]) => !members.test(key) && counted.test(text));
  assert.deepEqual(offenders, []);
});

test('counted texts take the member of their count in each language, Arabic two, few and many too', () => {
  const cases = [
    // code, message, text
    ['en', { key: 'set.done', n: 1 }, "Done: 1 file saved, with its slot's name."],
    ['en', { key: 'set.skipped', n: 2 }, '2 slots had no file, so they were skipped.'],
    ['fr', { key: 'set.summary.saved', n: 1, args: { saved: 0 } }, 'Dans les limites de leur emplacement\u00a0: 0 sur 1 fichier.'],
    ['es', { key: 'set.done', n: 1000000 }, 'Hecho: 1.000.000 de archivos guardados, cada uno con el nombre de su espacio.'],
    ['ar', { key: 'set.skipped', n: 2 }, 'خانتان بلا ملف، فتُخطّيتا.'],
    ['ar', { key: 'set.skipped', n: 3 }, '3 خانات بلا ملف، فتُخطّيت.'],
    ['ar', { key: 'set.skipped', n: 11 }, '11 خانةً بلا ملف، فتُخطّيت.'],
    ['ar', { key: 'set.skipped', n: 100 }, '100 خانة بلا ملف، فتُخطّيت.'],
    // Native code sends a family's base key with {n}.
    ['en', descriptor('face.several', { n: '2' }), '2 faces found, so the frame stays in the middle'],
    ['ar', descriptor('advice.faces', { n: '2' }), 'عُثر على وجهين؛ صورة النموذج تُظهر شخصًا واحدًا.'],
  ];
  for (const [code, message, want] of cases) {
    const l = english();
    l.setChoice(code);
    assert.equal(l.say(message), want, `${code} ${JSON.stringify(message)}`);
  }
});

// The file choosers said "Elige…" to a page that says "Elija…".
test('Spanish speaks to the user as usted everywhere', () => {
  const familiar = /\b(?:Elige|elige|tus|tu|Cópialo|añádelo|Libera|Escribe|Pulsa)\b/;
  assert.deepEqual(Object.entries(dictionary.es).filter(([, text]) => familiar.test(text)), []);
});
