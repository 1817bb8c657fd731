// Numbers as the applied language writes them: counts and sizes with the
// language's grouping, pixel sizes without it, and the runs of a number and
// its unit kept in reading order on a right-to-left page. Pure logic.
//
// Each language follows CLDR through Intl.NumberFormat: French groups with a
// narrow no-break space ("5 046 Ko"), Spanish only from five digits ("5046",
// "12.345"). Arabic is written with Latin digits, "." and "," ("5,046 KB"):
// that is what an Arabic GNOME desktop shows, since glibc's ar_* locales
// number with 0-9, while ICU's default for plain "ar" has changed between
// CLDR versions; "nu-latn" pins it. The test language writes English numbers.

// The locale numbers and dates are written in, for each language code.
const NUMBER_LOCALES = { en: 'en', es: 'es', fr: 'fr', ar: 'ar-u-nu-latn' };

export function numberLocale(code) {
  return NUMBER_LOCALES[code] ?? 'en';
}

// The placeholders of a dictionary text that count pixels: those before
// "px" and those beside "×" ("{side}px", "{w} × {h}"). Their numbers are not
// grouped, so a pixel size reads "4032 × 3024" in every language.
const PIXEL_PLACE = /\{([A-Za-z]+)\}(?= ?px| × )|(?<=× )\{([A-Za-z]+)\}/g;

export function pixelPlaces(text) {
  return new Set([...text.matchAll(PIXEL_PLACE)].map((m) => m[1] ?? m[2]));
}

// Left to right: every run is digits with a Latin unit, which read left to
// right in every language, whatever letter comes first.
const LEFT_TO_RIGHT_ISOLATE = '\u2066';
const POP_ISOLATE = '\u2069';

// A number, an optional "× number" and an optional Latin unit, as written in
// the dictionary's texts; each row of UNITS is a unit with its example.
const UNITS = [
  ['KB', '{max} KB'],
  ['px', '{side}px'],
  ['DPI', '{dpi} DPI'],
  ['{unit}', '{w} × {h} {unit}'],
];
const RUN = new RegExp(
  `\\{[A-Za-z]+\\}(?: × \\{[A-Za-z]+\\})?(?: ?(?:${UNITS.map(([u]) => u.replace(/[{}]/g, '\\$&')).join('|')})(?![A-Za-z]))?`,
  'g');
const LONE_NUMBER = /^\{[A-Za-z]+\}$/;

// The formats of one language code.
export function makeNumbers(code) {
  const locale = numberLocale(code);
  const rtl = code === 'ar';
  const whole = new Intl.NumberFormat(locale, { maximumFractionDigits: 0 });
  const ungrouped = new Intl.NumberFormat(locale, { maximumFractionDigits: 0, useGrouping: false });
  const oneDecimal = new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 1 });

  // On a right-to-left page a run between isolates keeps its own order, so
  // "200 × 230" does not turn into "230 × 200"; elsewhere text is unchanged.
  const isolate = (text) => (rtl ? `${LEFT_TO_RIGHT_ISOLATE}${text}${POP_ISOLATE}` : text);

  return {
    // A count or a size: 5046 -> "5,046" (en), "5 046" (fr), "5046" (es).
    whole: (n) => whole.format(n),
    // One fraction digit: 1234.5 -> "1 234,5" (fr).
    oneDecimal: (n) => oneDecimal.format(n),
    // A number of pixels: never grouped.
    pixels: (n) => ungrouped.format(n),
    // A pixel size: "4032 × 3024", isolated on a right-to-left page.
    dimensions: (w, h) => isolate(`${ungrouped.format(w)} × ${ungrouped.format(h)}`),
    // A dictionary text whose number-and-unit runs ("{w} × {h} px",
    // "{max} KB") are isolated on a right-to-left page, before it is filled.
    isolateRuns: (text) => (rtl ? text.replace(RUN, (run) => (LONE_NUMBER.test(run) ? run : isolate(run))) : text),
  };
}

// The numbers of a record saved as CSV: plain digits, no grouping, a point
// before the one fraction digit, so that a spreadsheet reads them as numbers
// whatever the language of the texts around them.
export function plainNumbers(lang) {
  return {
    ...lang,
    number: (n) => String(n),
    oneDecimal: (n) => n.toFixed(1),
    dimensions: (w, h) => `${w} × ${h}`,
  };
}
