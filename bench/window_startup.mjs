// Start-up of the window: to the outline of the page the window draws at
// once, to the first paint of the page itself and to a page that answers the
// user; and the memory of the idle window:
//   node bench/window_startup.mjs [RUNS] [OTHER_TARVO_TEST]
// Runs build/src/shell/tarvo-test, or the test build TARVO_BENCH_BIN names
// (a test build reports these moments on standard output), on its own Xvfb
// display; the first run of each binary warms the disk cache and is not
// counted. Given another test build (say, one built from the previous
// commit), the two run in turns, so both see the same machine, and the
// ratios of each pair are reported too.
import { readFileSync, readdirSync } from 'node:fs';
import { startDesktop, stopAll, start, tarvoBin } from '../tests/e2e/harness.mjs';

const count = Number(process.argv[2] ?? 10);

// The memory of `pid` and every process below it, in KiB: `rss` counts a
// shared library once per process that maps it (so WebKit and the software
// renderer count three times), `pss` shares each page out among the processes
// that map it, which is what the window costs the machine.
// Also fills `parts` with the RSS KiB of each process by name.
function treeMemory(pid, parts = {}) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const total = {
    rss: Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0),
    pss: Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0),
  };
  const name = /Name:\s+(\S+)/.exec(status)?.[1] ?? pid;
  parts[name] = (parts[name] ?? 0) + total.rss;
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    const kids = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
    for (const kid of kids ? kids.split(/\s+/) : []) {
      const k = treeMemory(kid, parts);
      total.rss += k.rss;
      total.pss += k.pss;
    }
  }
  return total;
}

// The processor time `pid` and every process below it have used, in ms
// (clock ticks of 10 ms): on a busy machine a fairer measure than the clock.
function treeCpuMs(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  let ms = (Number(fields[11]) + Number(fields[12])) * 10;
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    const kids = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
    for (const kid of kids ? kids.split(/\s+/) : []) ms += treeCpuMs(kid);
  }
  return ms;
}

function launch(bin, env) {
  const t0 = process.hrtime.bigint();
  const child = start(bin, [], { env: { ...env, TARVO_TEST_REPORT_PAINT: '1' } });
  const run = { child };
  return new Promise((res, rej) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const ms = Number(process.hrtime.bigint() - t0) / 1e6;
      if (run.painted === undefined && out.includes('painted\n')) {
        run.painted = ms;
        run.cpu = treeCpuMs(child.pid);
      }
      if (run.skeleton === undefined && out.includes('skeleton\n')) run.skeleton = ms;
      if (run.ready === undefined && out.includes('ready\n')) run.ready = ms;
      if (run.painted !== undefined && run.ready !== undefined) res(run);
    });
    child.on('exit', (code) => rej(new Error(`${bin} ended (${code}) before it was ready`)));
  });
}

async function stop(child) {
  child.removeAllListeners('exit');
  const gone = new Promise((r) => child.on('exit', r));
  child.kill('SIGTERM');
  await gone;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
// A moment an older build does not report reads "not shown".
const ms = (x) => (x === undefined || Number.isNaN(x) ? 'not shown' : `${x.toFixed(0)} ms`);

const binaries = [process.env.TARVO_BENCH_BIN ?? tarvoBin, process.argv[3]].filter(Boolean);
const { home, env } = await startDesktop();
try {
  const runs = binaries.map(() => []);
  const memory = binaries.map(() => ({ rss: 0, pss: 0, parts: {} }));
  for (let i = 0; i <= count; i++) {
    // Alternate which binary goes first, so neither always starts on a
    // machine the other has just warmed.
    const order = i % 2 ? [...binaries.keys()].reverse() : [...binaries.keys()];
    for (const b of order) {
      const run = await launch(binaries[b], env);
      if (i > 0) runs[b].push(run);
      if (i === count) {
        await new Promise((r) => setTimeout(r, 3000));  // settle into idle
        const parts = {};
        memory[b] = { ...treeMemory(run.child.pid, parts), parts };
      }
      await stop(run.child);
    }
  }
  binaries.forEach((bin, b) => {
    const rs = runs[b];
    const painted = rs.map((r) => r.painted);
    const m = memory[b];
    const each = Object.entries(m.parts).map(([name, kib]) => `${name} ${(kib / 1024).toFixed(0)}`).join(', ');
    console.log(`${bin}, warm, ${count} runs:\n` +
                `  first paint: median ${median(painted).toFixed(0)} ms, min ${Math.min(...painted).toFixed(0)} ms, ` +
                `max ${Math.max(...painted).toFixed(0)} ms; processor time to it (tarvo and its web processes): ` +
                `median ${median(rs.map((r) => r.cpu))} ms\n` +
                `  outline of the page on screen: median ${ms(median(rs.map((r) => r.skeleton ?? NaN)))}\n` +
                `  ready: median ${median(rs.map((r) => r.ready)).toFixed(0)} ms\n` +
                `  idle memory of tarvo and its web processes: PSS ${(m.pss / 1024).toFixed(0)} MiB, ` +
                `RSS ${(m.rss / 1024).toFixed(0)} MiB (${each})`);
  });
  if (binaries.length === 2) {
    const ratio = (key) => median(runs[0].map((r, i) => r[key] / runs[1][i][key])).toFixed(2);
    console.log(`paired, first ÷ second: first paint ${ratio('painted')}, ready ${ratio('ready')}`);
  }
} finally {
  stopAll(home);
}
