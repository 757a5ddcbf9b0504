/* gif_test.mjs - the light path and "Save a loop as GIF" on the pages, in
   the system's Chromium, held to the native programs.

   The demo page starts on the light path: before any input its canvas
   shows one native frame of the path after another; the pointer then
   takes the light.  On both pages the button gives one download,
   quorvel.gif, even for two clicks at once, and its frames, decoded by the
   tests' own decoder (gif_check), are the native recorder's for the same
   files and path, byte for byte.

   usage: node gif_test.mjs --site DIR --native-bin DIR --work DIR */
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import {
  canvasRgba, check, nativePrograms, parseArguments, runOnSite, watch,
} from './page_checks.mjs';
import { readPcxAsRgba } from './pcx.mjs';

const options = parseArguments(process.argv.slice(2), 'gif_test');
const site = options.site;
const nativeBin = options['native-bin'];
const work = options.work;
const steps = 200;

const { folderWith, run } = nativePrograms(nativeBin, work);

/* A native program that must succeed: its output. */
function runNative(program, args, folder, env = {}) {
  const result = run(program, args, folder, env);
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

runOnSite('gif_test', options, [
  ['demo page: on the path, a loop saved as GIF, the pointer takes over',
    async ({ browser, server }) => `quorvel.gif has ${await demoPage(browser, server.url)} bytes`],
  ['generator page: a PCX lit, a loop saved as GIF', ({ browser, server }) => generatorPage(browser, server.url)],
]);
