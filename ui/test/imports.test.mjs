import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';

const ui = new URL('../', import.meta.url);

// Every page module's relative imports: file -> [file it imports].
function importGraph() {
  const graph = new Map();
  for (const file of readdirSync(ui).filter((f) => f.endsWith('.js'))) {
    const source = readFileSync(new URL(file, ui), 'utf8');
    const targets = [...source.matchAll(/^\s*(?:import|export)\b[^'"]*?\bfrom\s*['"]\.\/([^'"]+\.js)['"]/gm)]
      .map((m) => m[1]);
    graph.set(file, targets);
  }
  return graph;
}

// The first cycle found, as the list of files round it (first file repeated
// at the end), or null.
function findCycle(graph) {
  const done = new Set();
  const path = [];
  function visit(file) {
    const at = path.indexOf(file);
    if (at >= 0) return [...path.slice(at), file];
    if (done.has(file)) return null;
    path.push(file);
    for (const next of graph.get(file) ?? []) {
      const cycle = visit(next);
      if (cycle) return cycle;
    }
    path.pop();
    done.add(file);
    return null;
  }
  for (const file of graph.keys()) {
    const cycle = visit(file);
    if (cycle) return cycle;
  }
  return null;
}

test('the cycle finder names a loop of imports and passes a chain', () => {
  const loop = new Map([['a.js', ['b.js']], ['b.js', ['c.js']], ['c.js', ['a.js']], ['d.js', ['a.js']]]);
  assert.deepEqual(findCycle(loop), ['a.js', 'b.js', 'c.js', 'a.js']);
  const chain = new Map([['a.js', ['b.js', 'c.js']], ['b.js', ['c.js']], ['c.js', []]]);
  assert.equal(findCycle(chain), null);
});

test('the page modules import each other without a cycle', () => {
  const graph = importGraph();
  assert.ok(graph.get('main.js')?.includes('state.js'), 'the import lines were read');
  const cycle = findCycle(graph);
  assert.equal(cycle, null, `import cycle: ${cycle?.join(' -> ')}`);
});

// The modules `from` reaches through static imports, `from` included.
function reachable(graph, from) {
  const seen = new Set();
  const visit = (file) => {
    if (seen.has(file)) return;
    seen.add(file);
    for (const next of graph.get(file) ?? []) visit(next);
  };
  visit(from);
  return seen;
}

// A view the first screen does not show, once imported statically by a
// module of the first screen, was fetched and compiled at every start again.
test('the lazily loaded views stay out of the first screen\'s imports', () => {
  const graph = importGraph();
  const firstScreen = reachable(graph, 'main.js');
  const views = readFileSync(new URL('views.js', ui), 'utf8');
  const lazy = [...views.matchAll(/import\('\.\/([^']+\.js)'\)/g)].map((m) => m[1]);
  assert.ok(lazy.includes('dialogs.js') && lazy.includes('checks.js'), 'the lazy views were read');
  for (const view of lazy) assert.ok(!firstScreen.has(view), `${view} is imported at start`);
});
