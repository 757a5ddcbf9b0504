/* frame_bench.mjs - the browser half of `make bench-web`.

   Runs the frame cost benchmark natively and in the system's Chromium in
   the same run, on the same pictures, and prints each code path's cost of
   one relief frame in both, with the browser's fastest path as a multiple
   of the native fastest, and the browser's SSE2 path (the compiler's
   translation) beside both.  The two sides run by turns, several times,
   and each path keeps its best run, so a burst of load on a shared
   machine while one side runs does not make the ratio.  The frames' checksums must agree everywhere,
   else the run fails: a fast wrong frame is worth nothing.

   usage: node frame_bench.mjs --native EXE --web FRAME_COST_JS --data DIR */
import { spawnSync } from 'node:child_process';
import path from 'node:path';

const options = {};
const args = process.argv.slice(2);
for (let i = 0; i + 1 < args.length; i += 2) options[args[i].replace(/^--/, '')] = args[i + 1];
for (const required of ['native', 'web', 'data']) {
  if (!options[required]) {
    console.error(`frame_bench: --${required} is missing\nusage: node frame_bench.mjs --native EXE --web FRAME_COST_JS --data DIR`);
    process.exit(2);
  }
}

/* "frame PATH MICROSECONDS CHECKSUM" lines as { path: { cost, checksum } }. */
function parse(lines, where) {
  const result = {};
  for (const line of lines) {
    const m = /^frame (\S+) ([0-9.]+) ([0-9a-f]+)$/.exec(line.trim());
    if (m) result[m[1]] = { cost: Number(m[2]), checksum: m[3] };
  }
  if (!Object.keys(result).length) throw new Error(`${where}: no frame costs in its output: ${lines.join('\n')}`);
  return result;
}

function runNative() {
  const run = spawnSync(path.resolve(options.native), [], { cwd: options.data, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`native frame_cost failed (${run.status}): ${run.stderr || run.error}`);
  return parse(run.stdout.split('\n'), 'native');
}

async function runBrowser(browser) {
  const page = await browser.newPage();
  try {
    await page.addScriptTag({ path: path.resolve(options.web) });
    const lines = await page.evaluate(() => new Promise((resolve, reject) => {
      const out = [];
      createFrameCost({
        print: (line) => out.push(line),
        printErr: (line) => out.push(line),
        onExit: (status) => (status === 0 ? resolve(out) : reject(new Error(`status ${status}: ${out.join('\n')}`))),
        onAbort: (what) => reject(new Error(String(what))),
      });
    }));
    return parse(lines, 'browser');
  } finally {
    await page.close();
  }
}

async function launchBrowser() {
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch (error) {
    if (error.code !== 'ERR_MODULE_NOT_FOUND') throw error;
    throw new Error('playwright-core is not installed: run npm ci --prefix tests/browser');
  }
  return chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium' });
}

/* Each path's fastest run; the checksums of every run are kept. */
function keepBest(best, run, checksums) {
  for (const [p, r] of Object.entries(run)) {
    checksums.add(r.checksum);
    if (!best[p] || r.cost < best[p].cost) best[p] = r;
  }
}

function fastest(costs) {
  return Object.entries(costs).reduce((best, entry) => (entry[1].cost < best[1].cost ? entry : best));
}

const runs = 3;
const native = {};
const web = {};
const checksums = new Set();
const browser = await launchBrowser();
try {
  for (let i = 0; i < runs; ++i) {
    keepBest(native, runNative(), checksums);
    keepBest(web, await runBrowser(browser), checksums);
  }
} finally {
  await browser.close();
}
if (checksums.size !== 1) {
  console.error(`frame_bench: the frames differ between paths or between native and browser: ${[...checksums].join(', ')}`);
  process.exit(1);
}

const paths = [...new Set([...Object.keys(native), ...Object.keys(web)])];
const cell = (r) => (r ? r.cost.toFixed(1).padStart(10) : '         -');
console.log(`One relief frame, 320 x 200, microseconds (best batch of ${runs} runs a side):`);
console.log('path          native   browser');
for (const p of paths) console.log(`${p.padEnd(10)}${cell(native[p])}${cell(web[p])}`);
const [nativePath, nativeBest] = fastest(native);
const [webPath, webBest] = fastest(web);
const ratio = (a, b) => `${(a / b).toFixed(2)}x`;
console.log(`browser ${webPath} / native ${nativePath}: ${ratio(webBest.cost, nativeBest.cost)}`);
if (web.sse2 && webPath !== 'sse2') {
  console.log(`browser sse2 / native ${nativePath}: ${ratio(web.sse2.cost, nativeBest.cost)}`);
  console.log(`browser sse2 / browser ${webPath}: ${ratio(web.sse2.cost, webBest.cost)}`);
}
if (web.portable && web.sse2) console.log(`browser portable / browser sse2: ${(web.portable.cost / web.sse2.cost).toFixed(2)}x`);
