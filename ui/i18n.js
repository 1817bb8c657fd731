// The page's languages: looking keys up, filling placeholders, choosing
// plurals, rendering the message descriptors that native code sends, and the
// language choice. Pure logic: no DOM here, so node can import it.
import dictionary from './dictionary.json' with { type: 'json' };
import { makeNumbers, numberLocale, pixelPlaces } from './numbers.js';

// The languages offered, in menu order, each named in its own language.
export const LANGUAGES = [
  { code: 'en', name: 'English', dir: 'ltr' },
  { code: 'ar', name: 'العربية', dir: 'rtl' },
  { code: 'es', name: 'Español', dir: 'ltr' },
  { code: 'fr', name: 'Français', dir: 'ltr' },
];

// The test language: English made to look foreign and a third longer.
export const PSEUDO = 'qps';

const CODES = LANGUAGES.map((l) => l.code);
const SEPARATOR = '\u0001';
const PLACEHOLDER = /\{([A-Za-z]+)\}/g;
const PSEUDO_LETTERS = {
  a: 'á', e: 'é', i: 'í', o: 'ö', u: 'ü', c: 'ç', n: 'ñ', y: 'ý',
  A: 'Å', E: 'É', I: 'Î', O: 'Ø', U: 'Û', C: 'Ç', N: 'Ñ', Y: 'Ý',
};

// "[" + the text with accented vowels (placeholders untouched) + one "~" per
// started third of its length + "]".
export function pseudo(text) {
  let out = '';
  let last = 0;
  for (const m of text.matchAll(PLACEHOLDER)) {
    out += accent(text.slice(last, m.index)) + m[0];
    last = m.index + m[0].length;
  }
  out += accent(text.slice(last));
  return `[${out}${'~'.repeat(Math.ceil(text.length / 3))}]`;
}

function accent(s) {
  return s.replace(/[aeioucnyAEIOUCNY]/g, (c) => PSEUDO_LETTERS[c]);
}

// Replaces each {name} that `args` holds with its text; others stay as written.
export function fill(text, args) {
  if (!args) return text;
  return text.replace(PLACEHOLDER, (whole, name) =>
    Object.hasOwn(args, name) ? String(args[name]) : whole);
}

// The first of the preferred languages whose primary subtag is one of ours,
// else English.
export function resolveSystem(preferred) {
  for (const tag of preferred ?? []) {
    const primary = String(tag).split('-')[0].toLowerCase();
    if (CODES.includes(primary)) return primary;
  }
  return 'en';
}

// A saved or chosen language: "system", "qps" or one of our codes. Anything
// else (a missing value too) counts as "system".
export function normaliseChoice(choice) {
  if (choice === PSEUDO || CODES.includes(choice)) return choice;
  return 'system';
}

function browserLanguages() {
  const nav = globalThis.navigator;
  if (!nav) return [];
  if (nav.languages && nav.languages.length) return nav.languages;
  return nav.language ? [nav.language] : [];
}

// One language state over a dictionary ({code: {key: text}}). Texts and
// numbers both follow the applied language (see numbers.js).
//   systemLanguages: () => the preferred languages, best first
export function makeLanguage({
  dictionary: dict = dictionary,
  systemLanguages = browserLanguages,
} = {}) {
  const english = dict.en ?? {};
  const repaints = [];
  let choice = 'system';
  let applied = resolveSystem(systemLanguages());
  let numbers = makeNumbers(applied);

  const table = () => (applied === PSEUDO ? english : dict[applied] ?? english);
  const has = (key) => Object.hasOwn(table(), key) || Object.hasOwn(english, key);

  // The raw text of a key: the applied language's, else English, else the
  // key; its number-and-unit runs isolated on a right-to-left page.
  function lookup(key) {
    if (applied === PSEUDO) return pseudo(english[key] ?? key);
    const own = dict[applied]?.[key];
    return numbers.isolateRuns(own ?? english[key] ?? key);
  }

  const isNumber = (value) => typeof value === 'number' || typeof value === 'bigint';

  // Fills `text` with `args`: numbers in the language's digits, ungrouped
  // where the text counts pixels with them; anything else as its text.
  function compose(text, args) {
    if (!args) return text;
    const pixels = pixelPlaces(text);
    const texts = {};
    for (const [name, value] of Object.entries(args)) {
      if (!isNumber(value)) texts[name] = String(value);
      else texts[name] = pixels.has(name) ? numbers.pixels(value) : numbers.whole(value);
    }
    return fill(text, texts);
  }

  function number(n) {
    return numbers.whole(n);
  }

  function t(key, args) {
    return compose(lookup(key), args);
  }

  // The text of `key`, or `fallback` when no language knows the key (preset
  // names that the dictionary lacks show the preset's own text).
  function textOr(key, fallback) {
    if (has(key)) return t(key);
    return applied === PSEUDO ? pseudo(fallback) : fallback;
  }

  function pluralCategory(n) {
    const rulesFor = applied === PSEUDO ? 'en' : applied;
    return new Intl.PluralRules(rulesFor).select(n);
  }

  // The member of the family `base` for the count `n`, filled with {n} and
  // `args`.
  function plural(base, n, args) {
    let key = `${base}.${pluralCategory(n)}`;
    if (!has(key)) key = `${base}.other`;
    return compose(lookup(key), { ...args, n });
  }

  // True when `key` names a plural family rather than a text.
  const isFamily = (key) => !has(key) && has(`${key}.other`);

  // A message descriptor becomes its key's text with rendered arguments:
  // digit-only values as locale numbers, others rendered in turn (nested
  // descriptors); a plural family's member follows {n}. Any other text
  // comes back unchanged.
  function render(text) {
    if (typeof text !== 'string') return text == null ? '' : String(text);
    if (!text.startsWith(SEPARATOR)) return text;
    const pieces = text.split(SEPARATOR);
    const key = pieces[1] ?? '';
    let args;
    try {
      const parsed = JSON.parse(pieces[2] || '{}');
      if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) args = parsed;
    } catch {
      args = undefined;
    }
    if (!args) return lookup(key);
    const values = {};
    for (const [name, value] of Object.entries(args)) {
      const s = String(value);
      values[name] = /^[0-9]+$/.test(s) ? BigInt(s) : render(s);
    }
    if (isFamily(key) && typeof values.n === 'bigint') {
      const { n, ...rest } = values;
      return plural(key, Number(n), rest);
    }
    return compose(lookup(key), values);
  }

  // A message as a view keeps it, rendered now:
  //   null -> ""; a string -> rendered as above;
  //   {key, args, n} -> the key's text (a plural family when n is given),
  //   with number arguments formatted, strings rendered, and nested
  //   messages said first.
  function say(message) {
    if (message == null) return '';
    if (typeof message === 'string') return render(message);
    const args = {};
    for (const [name, value] of Object.entries(message.args ?? {})) {
      if (isNumber(value)) args[name] = value;
      else if (value && typeof value === 'object') args[name] = say(value);
      else args[name] = render(value == null ? '' : String(value));
    }
    if (message.n != null) return plural(message.key, message.n, args);
    return compose(lookup(message.key), args);
  }

  // Sets the choice, resolves the applied language and runs every repaint
  // in the order they were registered.
  function setChoice(next) {
    choice = normaliseChoice(next);
    applied = choice === 'system' ? resolveSystem(systemLanguages()) : choice;
    numbers = makeNumbers(applied);
    for (const repaint of repaints) repaint();
  }

  return {
    t,
    textOr,
    has,
    plural,
    pluralCategory,
    render,
    say,
    number,
    oneDecimal: (n) => numbers.oneDecimal(n),
    dimensions: (w, h) => numbers.dimensions(w, h),
    setChoice,
    onChange: (repaint) => repaints.push(repaint),
    choice: () => choice,
    applied: () => applied,
    systemLanguage: () => resolveSystem(systemLanguages()),
    // The document's language attribute and direction for the applied language.
    documentLang: () => (applied === PSEUDO ? 'en-XA' : applied),
    // The locale dates and numbers are written in (Latin digits in Arabic).
    locale: () => numberLocale(applied),
    direction: () => (applied === 'ar' ? 'rtl' : 'ltr'),
    // The name shown for the applied language ("qps" for the test language).
    appliedName: () => LANGUAGES.find((l) => l.code === applied)?.name ?? PSEUDO,
  };
}

// The page's one language state.
export const lang = makeLanguage();
