// The texts of a folder check: its table rows, its summary and the record
// saved as CSV. Pure logic over a language (see i18n.js): no DOM.

export const FOLDER_COLUMNS = [
  'folder.col.file', 'folder.col.bytes', 'folder.col.kb1000', 'folder.col.kb1024',
  'folder.col.pixels', 'folder.col.format', 'folder.col.verdict', 'folder.col.reason',
];

// A row fails when it could not be read or its report does not pass.
export function isFailing(row) {
  return !row.report || !row.report.pass;
}

export function kbFigures(lang, bytes) {
  return [lang.oneDecimal(bytes / 1000), lang.oneDecimal(bytes / 1024)];
}

// The eight texts of one row, as shown and as recorded.
export function rowTexts(lang, row) {
  const report = row.report;
  const pixels = report && report.width != null && report.height != null
    ? `${lang.number(report.width)} × ${lang.number(report.height)}`
    : '';
  const verdict = lang.t(report ? (report.pass ? 'check.pass' : 'check.fail') : 'folder.unreadable');
  return [
    row.name,
    lang.number(row.bytes),
    ...kbFigures(lang, row.bytes),
    pixels,
    report?.format ?? '',
    verdict,
    reasonLines(lang, row).join(' '),
  ];
}

// The clauses of a row's reason, each a sentence of its own: what failed,
// the count verdict, or the error that kept the file from being read.
export function reasonLines(lang, row) {
  const report = row.report;
  if (!report) return [lang.render(row.error ?? '')].filter(Boolean);
  const reasons = report.clauses.filter((c) => !c.pass).map((c) => lang.render(c.text));
  if (report.countVerdict) reasons.push(lang.render(report.countVerdict));
  return reasons;
}

// The summary of a report with rows, as a kept message.
export function summaryMessage(report) {
  return {
    key: 'folder.summary',
    args: {
      total: report.rows.length,
      passed: report.passed,
      failed: report.failed,
      unreadable: report.unreadable,
    },
  };
}

// The whole record: headings, every row (whatever the filter shows) and the
// total row.
export function recordCells(lang, report) {
  const total = report.totalBytes;
  return [
    FOLDER_COLUMNS.map((key) => lang.t(key)),
    ...report.rows.map((row) => rowTexts(lang, row)),
    [lang.t('folder.total'), lang.number(total), ...kbFigures(lang, total), '', '', '',
      lang.say(summaryMessage(report))],
  ];
}
