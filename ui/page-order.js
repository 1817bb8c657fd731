// The order of the pages of a combined file: the listed files, kept in the
// order the person chose while the list changes under it.

// `order` brought up to date with `listed`: files still listed keep their
// place, files no longer listed leave, new ones join at the end.
export function keepOrder(order, listed) {
  const still = order.filter((path) => listed.includes(path));
  return [...still, ...listed.filter((path) => !still.includes(path))];
}

// `order` with the page at `index` moved one place up (step -1) or down
// (step 1); unchanged when it would leave the list.
export function movePage(order, index, step) {
  const to = index + step;
  if (index < 0 || index >= order.length || to < 0 || to >= order.length) return order;
  const next = [...order];
  [next[index], next[to]] = [next[to], next[index]];
  return next;
}

// Whether the combine panel is offered: two or more files and a PDF target.
export function offersCombine(listed, format) {
  return listed.length >= 2 && format === 'pdf';
}
