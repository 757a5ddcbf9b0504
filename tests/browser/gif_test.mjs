/* gif_test.mjs - the light path and "Save a loop as GIF" on the pages, in
   the system's Chromium, held to the native programs.

   The demo page starts on the light path: before any input its canvas
   shows one native frame of the path after another; the pointer then
   takes the light.  On both pages the button gives one download,
   quorvel.gif, even for two clicks at once, and its frames, decoded by the
   tests' own decoder (gif_check), are the native recorder's for the same
   files and path, byte for byte.

   usage: node gif_test.mjs --site DIR --native-bin DIR --work DIR */
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { readPcxAsRgba } from './pcx.mjs';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const required of ['site', 'native-bin', 'work']) {
  if (!options[required]) {
    console.error(`gif_test: --${required} is missing\nusage: node gif_test.mjs --site DIR --native-bin DIR --work DIR`);
    process.exit(2);
  }
}
const site = path.resolve(options.site);
const nativeBin = path.resolve(options['native-bin']);
const work = path.resolve(options.work);
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const steps = 200;

function check(condition, message) {
  if (!condition) throw new Error(message);
}

let folders = 0;
/* A fresh folder holding `files` ({ name: Buffer }). */
function folderWith(files) {
  const folder = path.join(work, `run${++folders}`);
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), bytes);
  return folder;
}

function runNative(program, args, folder, env = {}) {
  const result = spawnSync(path.join(nativeBin, program), args, {
    cwd: folder, encoding: 'latin1', input: '', env: { ...process.env, QUORVEL_VIDEO: 'headless', ...env },
  });
  if (result.error) throw new Error(`native ${program}: ${result.error.message}`);
  if (result.status !== 0) throw new Error(`native ${program} ${args.join(' ')} failed (${result.status}): ${result.stderr}`);
  return result.stdout;
}

/* The native recorder's GIF of one loop over `files`. */
function nativeLoop(files) {
  const folder = folderWith(files);
  runNative('quorvel', [], folder, { QUORVEL_LIGHT: 'path', QUORVEL_RECORD: 'native.gif', QUORVEL_RECORD_LOOP: '1' });
  return path.join(folder, 'native.gif');
}

const hash = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

/* The demo's frame for every step of the path over `files`, as canvas
   RGBA hashes: its numbered pictures with the path played as a script. */
function pathFrameHashes(files) {
  const folder = folderWith(files);
  fs.writeFileSync(path.join(folder, 'path.txt'), runNative('gif_check', ['path-script', String(steps)], folder));
  runNative('quorvel', [], folder, { QUORVEL_MOUSE: 'path.txt', QUORVEL_RECORD: 'frames' });
  const hashes = new Set();
  for (let k = 1; k <= steps; ++k) {
    const name = `frame-${String(k).padStart(6, '0')}.pcx`;
    hashes.add(hash(readPcxAsRgba(fs.readFileSync(path.join(folder, 'frames', name)))));
  }
  return hashes;
}

function nativeFrameAt(files, x, y) {
  const folder = folderWith(files);
  fs.writeFileSync(path.join(folder, 'mouse.txt'), `${x} ${y} 2\n`);
  runNative('quorvel', [], folder, { QUORVEL_MOUSE: 'mouse.txt', QUORVEL_SNAPSHOT: 'frame.pcx' });
  return readPcxAsRgba(fs.readFileSync(path.join(folder, 'frame.pcx')));
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('/usr/bin/python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1'],
      { cwd: site, stdio: ['ignore', 'pipe', 'pipe'] });
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const port = /port (\d+)/.exec(seen);
      if (port) resolve({ server, url: `http://127.0.0.1:${port[1]}` });
    });
    server.on('exit', (code) => reject(new Error(`the static server ended (${code}): ${seen}`)));
  });
}

const problems = [];
function watch(page, name) {
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`${name}: console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`${name}: ${e.message}`));
  return page;
}

async function canvasRgba(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

/* Polls the canvas until `accept` takes it; the guard only catches a page
   that never shows it. */
async function untilCanvas(page, accept, what, timeout = 30000) {
  const deadline = Date.now() + timeout;
  do {
    if (accept(await canvasRgba(page))) return;
    await page.waitForTimeout(20);
  } while (Date.now() < deadline);
  throw new Error(`${what}: never shown`);
}

async function waitFor(page, test, arg, what, timeout = 30000) {
  await page.waitForFunction(test, arg, { timeout }).catch(async () => {
    const state = await page.evaluate(() => JSON.stringify({ ...document.body.dataset,
      console: document.getElementById('console').textContent, gif: document.getElementById('gif-status')?.textContent }));
    throw new Error(`${what}: never happened (${state})`);
  });
}

/* The files of the picture the page's demo shows, as Buffers. */
async function filesShown(page) {
  const encoded = await page.evaluate(() => Object.fromEntries(Object.entries(Programs.filesOf('quorvel')).map(
    ([name, bytes]) => [name, btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''))])));
  return Object.fromEntries(Object.entries(encoded).map(([name, text]) => [name, Buffer.from(text, 'base64')]));
}

/* Two clicks at once on the button: one recording, one download, whose
   frames are the native recorder's for the same files. */
async function saveLoop(page, what) {
  await waitFor(page, () => !document.getElementById('save-gif').hidden, null, `${what}: the button shown`);
  const downloads = [];
  page.on('download', (d) => downloads.push(d));
  await page.evaluate(() => {
    const button = document.getElementById('save-gif');
    button.click();
    button.click();
  });
  await waitFor(page, () => document.body.dataset.gif === 'saved' || document.body.dataset.gif === 'failed', null,
    `${what}: the recording's end`, 120000);
  check(await page.evaluate(() => document.body.dataset.gif) === 'saved',
    `${what}: ${await page.textContent('#gif-status')}`);
  check(await page.evaluate(() => document.body.dataset.gifRuns) === '1', `${what}: two clicks made two recordings`);
  for (const deadline = Date.now() + 30000; !downloads.length && Date.now() < deadline;) await page.waitForTimeout(20);
  check(downloads.length === 1, `${what}: ${downloads.length} downloads`);
  check(downloads[0].suggestedFilename() === 'quorvel.gif', `${what}: offered as ${downloads[0].suggestedFilename()}`);
  const saved = path.join(work, `${what.replace(/\W+/g, '-')}.gif`);
  await downloads[0].saveAs(saved);
  const bytes = fs.readFileSync(saved);
  /* A GIF89a of 320 x 240 by its own header, before the frames are read. */
  check(bytes.subarray(0, 6).toString('latin1') === 'GIF89a' && bytes.readUInt16LE(6) === 320 && bytes.readUInt16LE(8) === 240,
    `${what}: the download is not a 320 x 240 GIF89a`);
  const native = nativeLoop(await filesShown(page));
  const info = runNative('gif_check', ['info', saved], work).trim().split(' ').map(Number);
  check(info[2] === steps && info[3] === 0 && info[4] >= 2, `${what}: the page's GIF is ${info.join(' ')}`);
  const same = spawnSync(path.join(nativeBin, 'gif_check'), ['same', saved, native], { encoding: 'utf8' });
  check(same.status === 0, `${what}: the page's GIF is not the native recorder's: ${same.stderr}`);
  return bytes.length;
}

const data = (name) => fs.readFileSync(path.join(site, 'data', name));

async function demoPage(browser, url) {
  const page = watch(await browser.newPage({ viewport: { width: 1280, height: 900 } }), 'index.html');
  const defaults = { 'vf2bw.pcx': data('vf2bw.pcx'), 'vf2.pcx': data('vf2.pcx'), 'FOG.TBL': data('FOG.TBL') };
  const pathFrames = pathFrameHashes(defaults);
  await page.goto(`${url}/index.html`);
  check(/moves by itself/.test(await page.textContent('.hint')), 'the hint does not say the light moves by itself');
  /* Alive before any input: two different frames of the path, no pointer moved. */
  let first = null;
  await untilCanvas(page, (rgba) => {
    const h = hash(rgba);
    if (!pathFrames.has(h)) return false;
    if (!first) first = h;
    return h !== first;
  }, 'two frames of the light path');
  const size = await saveLoop(page, 'demo page');
  /* The pointer takes the light over. */
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const clientX = Math.ceil(box.left + 0.3 * box.width), clientY = Math.ceil(box.top + 0.6 * box.height);
  const x = Math.floor(((clientX - box.left) * 640) / box.width), y = Math.floor(((clientY - box.top) * 200) / box.height);
  const expected = nativeFrameAt(defaults, x, y);
  await page.mouse.move(clientX, clientY);
  await untilCanvas(page, (rgba) => rgba.equals(expected), `the pointer's frame at driver (${x}, ${y})`);
  await page.close();
  return size;
}

async function generatorPage(browser, url) {
  const page = watch(await browser.newPage({ viewport: { width: 1280, height: 900 } }), 'harnex.html');
  await page.goto(`${url}/harnex.html`);
  check(await page.isHidden('#save-gif'), 'the button is offered before any picture');
  await page.setInputFiles('#picture', { name: 'mine.pcx', mimeType: 'image/x-pcx', buffer: data('vf2.pcx') });
  await waitFor(page, () => document.body.dataset.state === 'waiting-key', null, 'harnex waiting for its key', 120000);
  await page.keyboard.press('Enter');
  await waitFor(page, () => document.body.dataset.state === 'running' && document.body.dataset.program === 'quorvel',
    null, 'the picture lit');
  await saveLoop(page, 'generator page');
  await page.close();
}

async function main() {
  fs.mkdirSync(work, { recursive: true });
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch {
    throw new Error('playwright-core is not installed: run npm ci --prefix tests/browser (make browser-deps does)');
  }
  const browser = await chromium.launch({ executablePath: chromiumPath });
  const { server, url } = await startServer();
  let failed = 0;
  try {
    for (const [name, test] of [['demo page: on the path, a loop saved as GIF, the pointer takes over', demoPage],
      ['generator page: a PCX lit, a loop saved as GIF', generatorPage]]) {
      const started = Date.now();
      try {
        const result = await test(browser, url);
        console.log(`ok   ${name} (${Date.now() - started} ms)${result ? `: quorvel.gif has ${result} bytes` : ''}`);
      } catch (error) {
        ++failed;
        console.log(`FAIL ${name}: ${error.message}`);
      }
    }
    if (problems.length) {
      ++failed;
      console.log(`FAIL the pages reported errors:\n  ${problems.join('\n  ')}`);
    }
  } finally {
    await browser.close();
    server.kill();
  }
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(`gif_test: ${error.message || error}`);
  process.exit(1);
});
