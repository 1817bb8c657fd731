// Start-up of the window to the first paint of its page, and the memory of
// the idle window: node bench/window_startup.mjs [RUNS]
// Uses build/src/shell/tarvo-test (a test build reports its first painted
// frame on standard output) on its own Xvfb display; the first run warms the
// disk cache and is not counted.
import { readFileSync, readdirSync } from 'node:fs';
import { startDesktop, stopAll, start, tarvoBin } from '../tests/e2e/harness.mjs';

const runs = Number(process.argv[2] ?? 10);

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

function launch(env) {
  const t0 = process.hrtime.bigint();
  const child = start(tarvoBin, [], { env: { ...env, TARVO_TEST_REPORT_PAINT: '1' } });
  return new Promise((res, rej) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      if (out.includes('painted\n')) {
        res({ child, ms: Number(process.hrtime.bigint() - t0) / 1e6, cpu: treeCpuMs(child.pid) });
      }
    });
    child.on('exit', (code) => rej(new Error(`tarvo-test ended (${code}) before painting`)));
  });
}

const { home, env } = await startDesktop();
try {
  const times = [];
  const cpus = [];
  let memory = { rss: 0, pss: 0 };
  const parts = {};
  for (let i = 0; i <= runs; i++) {
    const { child, ms, cpu } = await launch(env);
    if (i > 0) times.push(ms);
    if (i > 0) cpus.push(cpu);
    if (i === runs) {
      await new Promise((r) => setTimeout(r, 3000));  // settle into idle
      memory = treeMemory(child.pid, parts);
    }
    child.removeAllListeners('exit');
    const gone = new Promise((r) => child.on('exit', r));
    child.kill('SIGTERM');
    await gone;
  }
  times.sort((a, b) => a - b);
  cpus.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`start-up to first paint, warm, ${runs} runs: median ${median.toFixed(0)} ms, ` +
              `min ${times[0].toFixed(0)} ms, max ${times.at(-1).toFixed(0)} ms; processor time ` +
              `to first paint (tarvo and its web processes): median ${cpus[Math.floor(cpus.length / 2)]} ms`);
  const each = Object.entries(parts).map(([name, kib]) => `${name} ${(kib / 1024).toFixed(0)}`).join(', ');
  console.log(`idle window memory of tarvo and its web processes: PSS ${(memory.pss / 1024).toFixed(0)} MiB, ` +
              `RSS ${(memory.rss / 1024).toFixed(0)} MiB (${each})`);
} finally {
  stopAll(home);
}
