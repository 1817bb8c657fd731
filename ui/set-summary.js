// What the set's note says after the set ran: green only when every file
// meets its slot's limits; a file under its minimum, or one that failed, is
// counted apart, in the warning colour, with what to do. Pure logic: no DOM.

// {parts: [message...], cls} for the set note, from the set's slots after a
// run ({file, result: {outcome} | {error} | ...}).
export function setSummary(slots) {
  let saved = 0;
  let missed = 0;
  let failed = 0;
  let skipped = 0;
  for (const slot of slots) {
    const result = slot.result;
    if (!slot.file) skipped += 1;
    else if (result?.outcome?.floorMissed) missed += 1;
    else if (result?.outcome) saved += 1;
    else failed += 1;
  }
  if (missed === 0 && failed === 0) {
    return {
      parts: [{ key: 'set.done', n: saved },
        ...(skipped ? [{ key: 'set.skipped', n: skipped }] : [])],
      cls: 'ok',
    };
  }
  const parts = [{ key: 'set.summary.saved', n: saved + missed + failed, args: { saved } }];
  if (missed) parts.push({ key: 'set.summary.missed', args: { missed } });
  if (failed) parts.push({ key: 'set.summary.failed', args: { failed } });
  if (skipped) parts.push({ key: 'set.summary.skipped', args: { skipped } });
  return { parts, cls: 'warn' };
}
