/* site_test.mjs - the site in the system's Chromium, held to the native programs.

   Serves the built site with a plain static server and drives both pages
   with Playwright.  Every expectation comes from running the native
   programs on the same files: the demo's frames are their headless
   snapshots for the same mouse position, the table is native harnex's
   FOG.TBL, the texts are what the native programs print.

   usage: node site_test.mjs --site DIR --native-bin DIR --work DIR [--screenshot FILE] */
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {
  exifSegment, headerOnly, jpegWithExifTail, jpegWithSegments, pngWithOrientation, webpWithOrientation,
} from './crafted_photos.mjs';
import {
  canvasRgba, check, nativePrograms, offeredFiles, parseArguments, pointOnCanvas, runOnSite, watch,
} from './page_checks.mjs';
import { readPcxAsRgba } from './pcx.mjs';

const options = parseArguments(process.argv.slice(2), 'site_test', ' [--screenshot FILE]');
const site = options.site;
const nativeBin = options['native-bin'];
const work = options.work;

/* ---- the native programs ---- */

const { folderWith, run: runNative } = nativePrograms(nativeBin, work);

/* The demo's last frame, as RGBA, with the light at driver (x, y): the
   frame drawn at the read that also ends the run. */
function nativeDemoFrame(pictures, x, y) {
  const folder = folderWith(pictures);
  fs.writeFileSync(path.join(folder, 'mouse.txt'), `${x} ${y} 2\n`);
  const run = runNative('quorvel', [], folder, {
    QUORVEL_MOUSE: path.join(folder, 'mouse.txt'), QUORVEL_SNAPSHOT: path.join(folder, 'frame.pcx'),
  });
  if (run.status !== 0) throw new Error(`native quorvel failed (${run.status}): ${run.stderr}`);
  return { rgba: readPcxAsRgba(fs.readFileSync(path.join(folder, 'frame.pcx'))), stdout: run.stdout };
}

/* ---- the page ---- */

function describeDifference(actual, expected) {
  if (actual.length !== expected.length) return `${actual.length} bytes, expected ${expected.length}`;
  let differing = 0, first = -1;
  for (let i = 0; i < actual.length; i += 4) {
    if (actual.compare(expected, i, i + 4, i, i + 4) !== 0) {
      if (first < 0) first = i / 4;
      ++differing;
    }
  }
  if (!differing) return 'equal';
  const at = first * 4;
  return `${differing} pixels differ; first at (${first % 320}, ${Math.floor(first / 320)}): ` +
    `rgba ${[...actual.subarray(at, at + 4)]}, expected ${[...expected.subarray(at, at + 4)]}`;
}

/* Waits until the canvas shows `expected` exactly. */
async function expectCanvas(page, expected, what, timeout = 15000) {
  const deadline = Date.now() + timeout;
  let actual;
  do {
    actual = await canvasRgba(page);
    if (actual.equals(expected)) return;
    await page.waitForTimeout(50);
  } while (Date.now() < deadline);
  throw new Error(`${what}: the canvas never showed the native frame: ${describeDifference(actual, expected)}`);
}

async function waitForState(page, state, what, timeout = 15000) {
  try {
    await page.waitForFunction((s) => document.body.dataset.state === s, state, { timeout });
  } catch {
    const now = await page.evaluate(() => [document.body.dataset.state, document.getElementById('console').textContent]);
    throw new Error(`${what}: the page never reached "${state}" (it is "${now[0]}"; console: ${JSON.stringify(now[1])})`);
  }
}

async function pageText(page) {
  return page.evaluate(() => [document.body.dataset.status, document.getElementById('console').textContent]);
}

/* Counts the program instances alive at once (the page's data-programs,
   every value it ever held) and the photo decodes the browser was asked
   for, from the page's first script on. */
async function watchWork(context) {
  await context.addInitScript(() => {
    window.mostPrograms = 0;
    window.decodes = 0;
    const decode = window.createImageBitmap;
    window.createImageBitmap = function (...args) {
      ++window.decodes;
      return decode.apply(this, args);
    };
    const note = (value) => { if (value) window.mostPrograms = Math.max(window.mostPrograms, Number(value)); };
    new MutationObserver((records) => {
      for (const record of records) note(record.oldValue);
      note(document.body.dataset.programs);
    }).observe(document, { attributes: true, subtree: true, attributeOldValue: true,
      attributeFilter: ['data-programs'] });
  });
}

async function programsNow(page) {
  return page.evaluate(() => [document.body.dataset.programs, window.mostPrograms]);
}

/* Lets the browser run `frames` animation frames: turns in which any
   program still running would draw. */
async function animationFrames(page, frames) {
  await page.evaluate((n) => new Promise((resolve) => {
    const tick = () => (--n <= 0 ? resolve() : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  }), frames);
}

/* After a run ended: no program is left, and the light no longer follows
   the mouse (the canvas stays as it was while the pointer moves). */
async function expectNothingRunning(page, what) {
  const [live] = await programsNow(page);
  check(live === '0', `${what}: ${live} programs still running`);
  const before = await canvasRgba(page);
  for (const [fx, fy] of [[0.2, 0.8], [0.9, 0.1]]) {
    const point = await pointOnCanvas(page, fx, fy);
    await page.mouse.move(point.clientX, point.clientY);
    await animationFrames(page, 30);
  }
  const after = await canvasRgba(page);
  check(after.equals(before), `${what}: the picture still changes as the mouse moves: ${describeDifference(after, before)}`);
}

/* ---- the tests ---- */

const data = (name) => path.join(site, 'data', name);
const defaults = { 'vf2bw.pcx': data('vf2bw.pcx'), 'vf2.pcx': data('vf2.pcx'), 'FOG.TBL': data('FOG.TBL') };

/* While the pointer moves the demo draws one frame per animation frame
   (the display's count of its turns and of the frames drawn by each); with
   the pointer still it comes to rest and draws none.  The main thread's
   busy share at rest is printed: Chromium's TaskDuration over about three
   seconds of animation frames.  It depends on the machine's load, so it is
   only printed. */
async function demoAtRest(page) {
  const counts = () => page.evaluate(() => Programs.displayCounts());
  const moving = await counts();
  for (let i = 0; i < 20; ++i) {
    const point = await pointOnCanvas(page, 0.2 + i * 0.03, 0.5);
    await page.mouse.move(point.clientX, point.clientY);
    await animationFrames(page, 2);
  }
  const moved = await counts();
  const turns = moved.turns - moving.turns, frames = moved.frames - moving.frames;
  check(turns > 0 && frames === turns, `the demo drew ${frames} frames in ${turns} animation frames, not one in each`);

  await page.waitForFunction(() => Programs.displayCounts().resting, null, { timeout: 15000 }).catch(() => {
    throw new Error('the demo never came to rest with the pointer still');
  });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const [before, resting] = [await metrics(), await counts()];
  await animationFrames(page, 180);
  const [after, rested] = [await metrics(), await counts()];
  await cdp.detach();
  const busy = (100 * (after.TaskDuration - before.TaskDuration)) / (after.Timestamp - before.Timestamp);
  console.log(`     the demo at rest: main thread ${busy.toFixed(1)} % busy over ${(after.Timestamp - before.Timestamp).toFixed(1)} s ` +
    `(${frames} frames in ${turns} animation frames while the pointer moved, ${rested.frames - resting.frames} at rest)`);
  check(rested.frames === resting.frames && rested.resting, `the demo at rest drew ${rested.frames - resting.frames} frames`);
}

/* Opened from disk, each page says it must be served and how. */
async function pagesFromDisk(browser) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  for (const name of ['index.html', 'harnex.html']) {
    const page = await context.newPage();
    await page.goto(`file://${path.join(site, name)}`);
    await waitForState(page, 'failed', `${name} from disk`);
    const message = await messageInSight(page, `${name} from disk`);
    check(/must be served by a web server/.test(message) && message.includes('make web-serve') &&
      message.includes('python3 -m http.server'), `${name} from disk says ${JSON.stringify(message)}`);
  }
  await context.close();
}

/* The message box's text, after checking it is shown inside the viewport. */
async function messageInSight(page, what) {
  await page.waitForSelector('#message:not([hidden])', { timeout: 15000 }).catch(() => {
    throw new Error(`${what}: no message shown`);
  });
  const seen = await page.evaluate(() => {
    const box = document.getElementById('message');
    const r = box.getBoundingClientRect();
    return { text: box.textContent, role: box.getAttribute('role'), top: r.top, bottom: r.bottom, left: r.left,
      right: r.right, width: innerWidth, height: innerHeight };
  });
  check(seen.role === 'alert' && seen.top >= 0 && seen.left >= 0 && seen.bottom <= seen.height && seen.right <= seen.width,
    `${what}: the message box is at (${seen.left}, ${seen.top})-(${seen.right}, ${seen.bottom}), outside the ` +
    `${seen.width} x ${seen.height} viewport (role ${seen.role})`);
  return seen.text;
}

async function demoPage(browser, url) {
  const page = watch(await browser.newPage({ viewport: { width: 1280, height: 900 } }), 'index.html');
  await page.goto(`${url}/index.html?light=pointer`);
  await waitForState(page, 'running', 'demo page');

  /* The picture at 4:3, a whole number of times 320 wide, pixels kept crisp. */
  const look = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return { width: canvas.width, height: canvas.height, boxWidth: box.width, boxHeight: box.height,
      rendering: getComputedStyle(canvas).imageRendering };
  });
  check(look.width === 320 && look.height === 200, `the canvas draws ${look.width} x ${look.height}, not 320 x 200`);
  check(look.boxWidth % 320 === 0 && look.boxWidth * 3 === look.boxHeight * 4,
    `the canvas is shown ${look.boxWidth} x ${look.boxHeight}, not 4:3 at a whole scale`);
  check(look.rendering === 'pixelated', `the canvas is drawn with image-rendering ${look.rendering}`);

  const centre = nativeDemoFrame(defaults, 320, 100);
  await expectCanvas(page, centre.rgba, 'demo at start (light centred)');
  if (options.screenshot) await page.screenshot({ path: options.screenshot });
  await demoAtRest(page);

  for (const [fx, fy] of [[0.3, 0.7], [0.8, 0.25], [1, 1]]) {
    const point = await pointOnCanvas(page, fx, fy);
    await page.mouse.move(point.clientX, point.clientY);
    const expected = nativeDemoFrame(defaults, point.x, point.y);
    await expectCanvas(page, expected.rgba, `pointer at client (${point.clientX}, ${point.clientY}) = driver (${point.x}, ${point.y})`);
  }

  const end = await pointOnCanvas(page, 0.5, 0.5);
  await page.mouse.click(end.clientX, end.clientY, { button: 'right' });
  await waitForState(page, 'ended', 'demo after a right click');
  const [status, text] = await pageText(page);
  check(status === '0', `demo ended with status ${status}, expected 0`);
  check(text === centre.stdout, `console after a right click: ${JSON.stringify(text)}, expected ${JSON.stringify(centre.stdout)}`);

  /* Run again starts it afresh (light centred again); End stands for the right button. */
  await page.click('#again');
  await waitForState(page, 'running', 'demo run again');
  await expectCanvas(page, centre.rgba, 'demo run again (light centred)');
  await page.click('#end');
  await waitForState(page, 'ended', 'demo after End');
  check((await pageText(page))[1] === centre.stdout, 'End: the banner is not in the console');
  await page.close();
}

/* Restarts in a burst: each stops the run before it and waits for its
   end, so one demo runs afterwards, and End ends it. */
async function demoPageRestarts(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  await watchWork(context);
  const page = watch(await context.newPage(), 'index.html (restarts)');
  await page.goto(`${url}/index.html?light=pointer`);
  await waitForState(page, 'running', 'demo page (restarts)');
  const centre = nativeDemoFrame(defaults, 320, 100);
  const bursts = [
    ['two Run again clicks at once', () => { const again = document.getElementById('again'); again.click(); again.click(); }],
    ['150 quick Run again clicks', async () => {
      for (let i = 0; i < 150; ++i) {
        document.getElementById('again').click();
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
    }],
  ];
  for (const [what, burst] of bursts) {
    await page.evaluate(burst);
    await waitForState(page, 'running', what, 30000);
    await expectCanvas(page, centre.rgba, `${what}: the demo afresh (light centred)`);
    const [live, most] = await programsNow(page);
    check(live === '1' && most === 1, `${what}: ${live} programs running, ${most} at once at most`);
    await page.click('#end');
    await waitForState(page, 'ended', `${what}, then End`);
    check((await pageText(page))[0] === '0', `${what}: End did not end the demo with status 0`);
    await expectNothingRunning(page, `${what}, then End`);
  }
  await context.close();
}

async function touchPage(browser, url) {
  const context = await browser.newContext({ hasTouch: true, viewport: { width: 800, height: 700 } });
  const page = watch(await context.newPage(), 'index.html (touch)');
  await page.goto(`${url}/index.html?light=pointer`);
  await waitForState(page, 'running', 'demo page (touch)');
  const point = await pointOnCanvas(page, 0.65, 0.4);
  await page.touchscreen.tap(point.clientX, point.clientY);
  const expected = nativeDemoFrame(defaults, point.x, point.y);
  await expectCanvas(page, expected.rgba, `touch at client (${point.clientX}, ${point.clientY}) = driver (${point.x}, ${point.y})`);
  await context.close();

  /* The narrowest phone: nothing wider than the window, the picture at
     4:3 within it. */
  const narrow = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 320, height: 640 } });
  const small = watch(await narrow.newPage(), 'index.html (320 px)');
  await small.goto(`${url}/index.html?light=pointer`);
  await waitForState(small, 'running', 'demo page (320 px)');
  const layout = await small.evaluate(() => ({ scrollWidth: document.documentElement.scrollWidth, width: innerWidth,
    screen: document.getElementById('screen').getBoundingClientRect().toJSON() }));
  check(layout.scrollWidth <= layout.width && layout.screen.left >= 0 && layout.screen.right <= layout.width &&
    Math.abs(layout.screen.width * 3 - layout.screen.height * 4) < 1,
  `the demo page at 320 px: ${layout.scrollWidth} px wide, the picture at ${JSON.stringify(layout.screen)}`);
  await narrow.close();
}

async function generatorPage(browser, url) {
  const pictureFolder = folderWith({});
  const ramps = path.join(pictureFolder, 'ramps.pcx');
  const planes3 = path.join(pictureFolder, 'planes3.pcx');
  for (const [kind, file] of [['ramps', ramps], ['planes3', planes3]]) {
    const made = spawnSync(path.join(nativeBin, 'make_test_picture'), [kind, file], { encoding: 'utf8' });
    check(made.status === 0, `make_test_picture ${kind}: ${made.stderr}`);
  }
  const nativeFolder = folderWith({ 'ramps.pcx': ramps });
  /* Its key is Ctrl+[, which the keyboard BIOS makes Escape (27): the
     native run reads that byte, the page is pressed that key. */
  const native = runNative('harnex', ['ramps.pcx'], nativeFolder, { QUORVEL_SNAPSHOT: path.join(nativeFolder, 'table.pcx') }, '\x1b');
  check(native.status === 0, `native harnex failed (${native.status}): ${native.stderr}`);
  const nativeTable = fs.readFileSync(path.join(nativeFolder, 'FOG.TBL'));
  const tableScreen = readPcxAsRgba(fs.readFileSync(path.join(nativeFolder, 'table.pcx')));

  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 1000 } });
  const page = watch(await context.newPage(), 'harnex.html');
  await page.goto(`${url}/harnex.html`);
  /* Every frame the page shows before the table screen: how much of the
     progress row (100) is marked, so the strip is seen to grow. */
  await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    window.stripWidths = [];
    new MutationObserver(() => {
      /* Pixels of row y unlike the cleared screen's colour, pixel (0, 0). */
      const context = canvas.getContext('2d');
      const clear = context.getImageData(0, 0, 1, 1).data;
      const marked = (y) => {
        const row = context.getImageData(0, y, 320, 1).data;
        let n = 0;
        for (let i = 0; i < row.length; i += 4)
          if (row[i] !== clear[0] || row[i + 1] !== clear[1] || row[i + 2] !== clear[2]) ++n;
        return n;
      };
      if (marked(50) === 0) window.stripWidths.push(marked(100));
    }).observe(canvas, { attributes: true, attributeFilter: ['data-frames'] });
  });
  /* The table is built in a few milliseconds, within one animation frame
     on an idle machine; a browser slowed twentyfold shows the strip in
     many frames whatever the machine's speed. */
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 20 });
  /* As after a person's choice, the chooser has the focus: the key must
     still reach Harnex. */
  await page.focus('#picture');
  await page.setInputFiles('#picture', ramps);
  await waitForState(page, 'running', 'generator page');
  /* Slowed twentyfold the build takes seconds, more on a loaded machine:
     the guard only catches a page that never shows the table. */
  await expectCanvas(page, tableScreen, 'the table screen', 180000);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const widths = await page.evaluate(() => window.stripWidths);
  /* The whole strip marks 256 pixels, all but a few (those whose colour
     is the cleared screen's) in a colour of their own: over 240. */
  check(widths.some((w) => w > 0 && w < 240), `the progress strip was never shown part-built: ${JSON.stringify(widths)}`);
  /* Each mark clears the three pixels after it, so when the second table's
     strip starts over the first one's it takes back up to three of them;
     anything more is a frame out of order. */
  check(widths.every((w, i) => i === 0 || w >= widths[i - 1] - 3), `the progress strip shrank: ${JSON.stringify(widths)}`);
  /* The page says it waits for the key, on the picture too; a bare
     modifier is no key: the wait goes on until Ctrl+[, echoed. */
  await waitForState(page, 'waiting-key', 'the table screen');
  check(await page.isVisible('#key') && /Press any key/.test(await page.textContent('#key')),
    'the key wait is not said on the picture');
  await page.keyboard.press('Shift');
  await animationFrames(page, 10);
  check((await page.evaluate(() => document.body.dataset.state)) === 'waiting-key', 'a bare Shift ended the key wait');
  await page.keyboard.press('Control+BracketLeft');
  await waitForDemo(page, 'the picture lit after its key');
  check(await page.isHidden('#key'), 'the key wait is still said after the key');
  /* The text screen holds what each program printed in turn: harnex as
     native harnex, then the importer's line naming the picture. */
  const importFolder = folderWith({ 'ramps.pcx': ramps });
  const imported = runNative('quorvel-import', ['ramps.pcx'], importFolder, {});
  check(imported.status === 0, `native quorvel-import ramps.pcx failed (${imported.status}): ${imported.stderr}`);
  const [, text] = await pageText(page);
  const harnexText = `${(native.stdout + native.stderr).trimEnd()}\n`;
  check(text.startsWith(harnexText) && /^quorvel-import: ramps\.pcx /.test(text.slice(harnexText.length)),
    `console: ${JSON.stringify(text)}, native harnex printed ${JSON.stringify(native.stdout + native.stderr)}`);
  const made = await offeredFiles(page);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  check(download.suggestedFilename() === 'FOG.TBL', `the download is named ${download.suggestedFilename()}`);
  check(fs.readFileSync(await download.path()).equals(made['FOG.TBL']), 'the FOG.TBL downloaded is not the one the link holds');
  check(made['FOG.TBL'].equals(nativeTable), `the downloaded FOG.TBL (${made['FOG.TBL'].length} bytes) differs from native harnex's (${nativeTable.length})`);
  check(made['vf2.pcx'].equals(fs.readFileSync(ramps)), 'the downloaded vf2.pcx is not the picture chosen');
  const ownHeights = fs.readFileSync(path.join(importFolder, 'vf2bw.pcx'));
  check(made['vf2bw.pcx'].equals(ownHeights), 'the downloaded vf2bw.pcx is not the one native quorvel-import makes from the picture');
  await expectLitAsNative(page, made, false, 0.5, 0.5, 'the picture lit with its own heights');

  /* A 24-bit picture is refused with the generator's own message. */
  const refusedFolder = folderWith({ 'planes3.pcx': planes3 });
  const refused = runNative('harnex', ['planes3.pcx'], refusedFolder, {});
  check(refused.status === 1, `native harnex took the 24-bit picture (status ${refused.status})`);
  await page.setInputFiles('#picture', planes3);
  await page.waitForFunction(() => document.body.dataset.state === 'ended' && document.body.dataset.status === '1',
    null, { timeout: 15000 }).catch(async () => {
    throw new Error(`24-bit picture: the page did not end with status 1: ${JSON.stringify(await pageText(page))}`);
  });
  const refusal = (await pageText(page))[1];
  check(refusal.trimEnd() === (refused.stdout + refused.stderr).trimEnd(),
    `24-bit picture: console ${JSON.stringify(refusal)}, native printed ${JSON.stringify(refused.stderr)}`);
  const message = await messageInSight(page, '24-bit picture');
  check(message.trimEnd() === refused.stderr.trimEnd(), `24-bit picture: the message box says ${JSON.stringify(message)}`);
  check(await page.isHidden('#downloads') && await page.isHidden('#again') && await page.isHidden('#end'),
    'a refused picture still offers downloads, Run again or End');
  await expectCanvas(page, blankScreen, 'the picture after a refusal');
  await context.close();
}

/* The canvas cleared to black. */
const blankScreen = Buffer.alloc(320 * 200 * 4, 0);
for (let i = 3; i < blankScreen.length; i += 4) blankScreen[i] = 255;

/* Waits until Quorvel runs for the latest job, one begun after job
   `since` when given. */
async function waitForDemo(page, what, since = 0, timeout = 60000) {
  await page.waitForFunction((after) => document.body.dataset.state === 'running' &&
    document.body.dataset.program === 'quorvel' && Number(document.body.dataset.job) > after,
    since, { timeout }).catch(async () => {
    const now = await page.evaluate(() => [document.body.dataset.state, document.body.dataset.program,
      document.getElementById('message').textContent, document.getElementById('console').textContent]);
    throw new Error(`${what}: Quorvel never ran (state ${now[0]}, program ${now[1]}, message ${JSON.stringify(now[2])}, ` +
      `console ${JSON.stringify(now[3])})`);
  });
}

/* The lit picture with the light where `fx`, `fy` of the canvas is
   touched (or the mouse is), against native quorvel on the files the page
   offers. */
async function expectLitAsNative(page, files, touch, fx, fy, what) {
  const folder = folderWith({});
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), bytes);
  const native = Object.fromEntries(Object.keys(files).map((name) => [name, path.join(folder, name)]));
  const point = await pointOnCanvas(page, fx, fy);
  if (touch) await page.touchscreen.tap(point.clientX, point.clientY);
  else await page.mouse.move(point.clientX, point.clientY);
  await expectCanvas(page, nativeDemoFrame(native, point.x, point.y).rgba, what);
}

/* The generator page as a phone and as a desktop shows it: nothing wider
   than the window, the file choosers in sight and big enough for a
   finger, the picture at 4:3 within the width; a PCX through its table's
   key (a tap or a click on the picture) lit with heights of its own, a
   photo lit, a height picture chosen later lighting it at once, a refused
   file's message in sight. */
async function generatorAtSize(browser, url, width, height, touch) {
  const size = `${width} x ${height}${touch ? ', touch' : ''}`;
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width, height }, hasTouch: touch, isMobile: touch });
  const page = watch(await context.newPage(), `harnex.html (${size})`);
  await page.goto(`${url}/harnex.html`);
  const layout = await page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    return { scrollWidth: document.documentElement.scrollWidth, width: innerWidth, height: innerHeight,
      picture: box('picture'), heights: box('height'), screen: box('screen') };
  });
  check(layout.scrollWidth <= layout.width, `${size}: the page is ${layout.scrollWidth} px wide in a ${layout.width} px window`);
  for (const chooser of ['picture', 'heights']) {
    const r = layout[chooser];
    check(r.left >= 0 && r.right <= layout.width && r.bottom <= layout.height && r.height >= 44,
      `${size}: the ${chooser} chooser is at (${r.left}, ${r.top})-(${r.right}, ${r.bottom}), ${r.height} px high`);
  }
  check(layout.screen.left >= 0 && layout.screen.right <= layout.width &&
    Math.abs(layout.screen.width * 3 - layout.screen.height * 4) < 1, `${size}: the picture is shown ${JSON.stringify(layout.screen)}`);

  const folder = folderWith({});
  const ramps = path.join(folder, 'ramps.pcx');
  const made = spawnSync(path.join(nativeBin, 'make_test_picture'), ['ramps', ramps], { encoding: 'utf8' });
  check(made.status === 0, `make_test_picture ramps: ${made.stderr}`);
  await page.setInputFiles('#picture', ramps);
  await waitForState(page, 'waiting-key', `${size}: the table screen`, 30000);
  const key = await pointOnCanvas(page, 0.5, 0.4);
  if (touch) await page.touchscreen.tap(key.clientX, key.clientY);
  else await page.mouse.click(key.clientX, key.clientY);
  await waitForDemo(page, `${size}: the PCX after a tap on its table`);
  const pcxFiles = await offeredFiles(page);
  check(!pcxFiles['vf2bw.pcx'].equals(fs.readFileSync(data('vf2bw.pcx'))), `${size}: the PCX is lit with the default heights`);
  await expectLitAsNative(page, pcxFiles, touch, 0.3, 0.6, `${size}: the PCX lit with its own heights`);

  if (!touch) {
    /* A height picture chosen while it is lit: Quorvel starts again with it. */
    let job = await page.evaluate(() => Number(document.body.dataset.job));
    await page.setInputFiles('#height', data('vf2bw.pcx'));
    await waitForDemo(page, `${size}: a height picture chosen later`, job);
    const chosen = await offeredFiles(page);
    check(chosen['vf2bw.pcx'].equals(fs.readFileSync(data('vf2bw.pcx'))), `${size}: the height picture chosen is not the one offered`);
    await expectLitAsNative(page, chosen, touch, 0.7, 0.3, `${size}: the PCX lit with the height picture chosen later`);
    job = await page.evaluate(() => Number(document.body.dataset.job));
    await page.setInputFiles('#height', []);
    await waitForDemo(page, `${size}: the height picture chosen taken back`, job);
    const own = await offeredFiles(page);
    check(own['vf2bw.pcx'].equals(pcxFiles['vf2bw.pcx']), `${size}: the height picture taken back is not the picture's own again`);
    /* A height picture that is no PCX is refused in sight; the lit picture stays. */
    job = await page.evaluate(() => Number(document.body.dataset.job));
    await page.setInputFiles('#height', { name: 'relief.png', mimeType: 'image/png', buffer: Buffer.alloc(0) });
    const refusedHeight = await messageInSight(page, `${size}: an empty height picture`);
    check(/^relief\.png: an empty file, not a PCX height picture/.test(refusedHeight), `${size}: an empty height picture: ${JSON.stringify(refusedHeight)}`);
    check(await page.evaluate((j) => Number(document.body.dataset.job) === j && document.body.dataset.state === 'running', job),
      `${size}: an empty height picture stopped the lit picture`);
  }

  const photo = makeTestPhoto(folder, 'photo.png', 'png', '400', '300');
  await page.setInputFiles('#picture', photo);
  await waitForDemo(page, `${size}: the photo`);
  await expectLitAsNative(page, await offeredFiles(page), touch, 0.6, 0.5, `${size}: the photo lit`);

  await page.setInputFiles('#picture', { name: 'scan.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n') });
  await waitForState(page, 'refused', `${size}: a PDF`);
  const message = await messageInSight(page, `${size}: a PDF`);
  check(/^scan\.pdf: a PDF document, not a picture this page takes/.test(message), `${size}: a PDF: the message box says ${JSON.stringify(message)}`);
  await context.close();
}

/* Mean absolute difference of two same-sized pictures' RGBA bytes. */
function meanDifference(a, b) {
  let total = 0;
  for (let i = 0; i < a.length; ++i) total += Math.abs(a[i] - b[i]);
  return total / a.length;
}

/* A photo from make_test_photo (FORMAT, then WIDTH HEIGHT [ORIENTATION]) in `folder`. */
function makeTestPhoto(folder, name, format, ...rest) {
  const file = path.join(folder, name);
  const made = spawnSync(path.join(nativeBin, 'make_test_photo'), [format, file, ...rest], { encoding: 'utf8' });
  check(made.status === 0, `make_test_photo ${format}: ${made.stderr}`);
  return file;
}

/* Native quorvel-import on `file`: its three files' paths. */
function nativeImport(file) {
  const folder = folderWith({ [path.basename(file)]: file });
  const run = runNative('quorvel-import', [path.basename(file), 'out'], folder, {});
  check(run.status === 0, `native quorvel-import ${path.basename(file)} failed (${run.status}): ${run.stderr}`);
  const out = (name) => path.join(folder, 'out', name);
  return { 'vf2.pcx': out('vf2.pcx'), 'vf2bw.pcx': out('vf2bw.pcx'), 'FOG.TBL': out('FOG.TBL') };
}

/* Chooses `file` on the generator page and waits for its import to be lit. */
async function importOnPage(page, file, what) {
  await page.setInputFiles('#picture', file);
  await waitForDemo(page, what);
}

async function photoPage(browser, url) {
  /* 480 x 300 is wider than 4:3, so the default crop matters. */
  const photoFolder = folderWith({});
  const photo = makeTestPhoto(photoFolder, 'photo.png', 'png');
  const turned = makeTestPhoto(photoFolder, 'turned.jpg', 'jpeg', '480', '300', '6');
  const lossless = makeTestPhoto(photoFolder, 'lossless.webp', 'webp');
  const native = nativeImport(photo);

  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 1000 } });
  const page = watch(await context.newPage(), 'harnex.html (photo)');
  await page.goto(`${url}/harnex.html`);

  /* The step the page says it is at, as each animation frame (each
     paint) finds it. */
  await page.evaluate(() => {
    window.notesShown = [];
    const look = () => {
      const note = document.getElementById('step');
      if (note.textContent && !window.notesShown.includes(note.textContent)) window.notesShown.push(note.textContent);
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });

  /* A PNG decodes without loss, so the browser's pixels are libpng's and
     every byte the page's importer writes is the native importer's. */
  await importOnPage(page, photo, 'the photo');
  const notes = await page.evaluate(() => [window.notesShown, document.getElementById('step').textContent]);
  check(notes[0].includes('Importing photo.png…') && /^photo\.png lit by Quorvel/.test(notes[1]),
    `the steps said: ${JSON.stringify(notes[0])}, then ${JSON.stringify(notes[1])} once lit`);
  const lit = nativeDemoFrame(native, 320, 100);
  await expectCanvas(page, lit.rgba, 'the demo lighting the imported photo');
  const point = await pointOnCanvas(page, 0.8, 0.25);
  await page.mouse.move(point.clientX, point.clientY);
  await expectCanvas(page, nativeDemoFrame(native, point.x, point.y).rgba, 'the imported photo with the light moved');
  const made = await offeredFiles(page);
  for (const name of ['vf2.pcx', 'vf2bw.pcx', 'FOG.TBL']) {
    const expected = fs.readFileSync(native[name]);
    check(made[name].equals(expected), `${name} from the page (${made[name].length} bytes) differs from native quorvel-import's (${expected.length})`);
  }

  /* A photo larger than the fit needs reaches the page's importer reduced
     by the browser, at least twice the screen each way: the files come
     close to the native importer's from the whole photo, and the closing
     line names the file's own size. */
  const large = makeTestPhoto(photoFolder, 'large.png', 'png', '2560', '1920');
  const nativeLarge = nativeImport(large);
  await page.evaluate(() => {
    const original = window.createImageBitmap;
    window.bitmapSizes = [];
    window.createImageBitmap = async (...args) => {
      const bitmap = await original(...args);
      window.bitmapSizes.push([bitmap.width, bitmap.height]);
      return bitmap;
    };
  });
  await importOnPage(page, large, 'the large photo');
  const [[decoded]] = await page.evaluate(() => [window.bitmapSizes]);
  check(decoded && decoded[0] >= 640 && decoded[1] >= 400 && decoded[0] * decoded[1] <= 2560 * 1920 / 4,
    `the large photo: the browser decoded it at ${JSON.stringify(decoded)}, not reduced to at least 640 x 400`);
  const [, largeText] = await pageText(page);
  check(largeText.includes('quorvel-import: large.png (2560 x 1920) -> '), `the large photo: console ${JSON.stringify(largeText)}`);
  const largeMade = await offeredFiles(page);
  for (const [name, most] of [['vf2.pcx', 3], ['vf2bw.pcx', 2]]) {
    const difference = meanDifference(readPcxAsRgba(largeMade[name]), readPcxAsRgba(fs.readFileSync(nativeLarge[name])));
    check(difference < most, `the large photo: ${name} differs from native by ${difference.toFixed(2)} a byte`);
  }

  /* A JPEG's decoders differ in their last bits, but its orientation tag
     turns the picture the same way: the height pictures nearly agree,
     where the photo left lying on its side would differ by tens. */
  const nativeTurned = nativeImport(turned);
  await importOnPage(page, turned, 'the turned JPEG');
  const turnedHeight = readPcxAsRgba((await offeredFiles(page))['vf2bw.pcx']);
  const nativeHeight = readPcxAsRgba(fs.readFileSync(nativeTurned['vf2bw.pcx']));
  const sideways = readPcxAsRgba(fs.readFileSync(native['vf2bw.pcx']));
  const near = meanDifference(turnedHeight, nativeHeight), far = meanDifference(sideways, nativeHeight);
  check(near < 2 && far > 4 * near + 4,
    `turned JPEG: height pictures differ from native by ${near.toFixed(2)} a byte (unturned: ${far.toFixed(2)})`);

  /* Orientation records only some readers take: the native importer's
     reading decides for the page too.  Lossless pictures' files agree to
     the byte. */
  const jpeg = fs.readFileSync(turned), png = fs.readFileSync(photo);
  const recorded = [
    ['two-exif.jpg', 'two EXIF blocks, 1 then 6', jpegWithSegments(jpeg, exifSegment(1))],
    ['exif-ff.jpg', 'an EXIF block starting "Exif\\0\\xff"', jpegWithExifTail(jpeg, 0xff)],
    ['exif.png', "a PNG's eXIf chunk saying 6", pngWithOrientation(png, 6)],
    ['exif.webp', "a WebP's EXIF chunk saying 6", webpWithOrientation(fs.readFileSync(lossless), 6)],
  ];
  for (const [name, what, content] of recorded) {
    const file = path.join(photoFolder, name);
    fs.writeFileSync(file, content);
    const expected = nativeImport(file);
    await importOnPage(page, file, what);
    const made = await offeredFiles(page);
    if (!name.endsWith('.jpg')) {
      for (const picture of ['vf2.pcx', 'vf2bw.pcx', 'FOG.TBL'])
        check(made[picture].equals(fs.readFileSync(expected[picture])), `${what}: ${picture} differs from native quorvel-import's`);
    } else {
      const difference = meanDifference(readPcxAsRgba(made['vf2bw.pcx']), readPcxAsRgba(fs.readFileSync(expected['vf2bw.pcx'])));
      check(difference < 2, `${what}: the height picture differs from native by ${difference.toFixed(2)} a byte`);
    }
  }

  /* Anything else dropped is refused with a message naming the file. */
  const dropped = await page.evaluateHandle(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(['just some words, no picture\n'], 'notes.txt', { type: 'text/plain' }));
    return transfer;
  });
  await page.dispatchEvent('#drop', 'drop', { dataTransfer: dropped });
  await waitForState(page, 'refused', 'a dropped text file');
  const [, refusal] = await pageText(page);
  check(/^notes\.txt: a text file, not a picture this page takes/.test(refusal), `a dropped text file: console ${JSON.stringify(refusal)}`);
  check(await messageInSight(page, 'a dropped text file') === refusal.trimEnd(), 'a dropped text file: the message box differs from the console');
  check(await page.isHidden('#downloads') && await page.isHidden('#again'), 'a refused file still offers downloads or Run again');

  /* A photo cut short is one the browser cannot decode: said by name too. */
  await page.setInputFiles('#picture', { name: 'cut.png', mimeType: 'image/png', buffer: fs.readFileSync(photo).subarray(0, 3000) });
  await page.waitForFunction(() => document.getElementById('console').textContent.startsWith('cut.png'), null, { timeout: 15000 })
    .catch(async () => { throw new Error(`a truncated PNG: console ${JSON.stringify((await pageText(page))[1])}`); });
  const [, cut] = await pageText(page);
  check(/^cut\.png: the picture could not be decoded/.test(cut), `a truncated PNG: console ${JSON.stringify(cut)}`);
  check((await page.evaluate(() => document.body.dataset.state)) === 'refused', 'a truncated PNG is not refused');
  await context.close();
}

/* A photo whose header claims more pixels than the importer takes is
   refused by that size, in the native importer's words, before the browser
   is asked to decode it. */
async function photoRefusedBySize(browser, url) {
  const folder = folderWith({});
  const files = [
    makeTestPhoto(folder, 'big.png', 'png-header', '20000', '20000'),
    makeTestPhoto(folder, 'huge.png', 'png-header', '32000', '32000'),
  ];
  for (const [name, format, width, height] of [['big.jpg', 'jpeg', 20000, 20000], ['big.gif', 'gif', 20000, 20000],
    ['big8.webp', 'webp-vp8', 16383, 16383], ['bigl.webp', 'webp-vp8l', 16384, 16384], ['bigx.webp', 'webp-vp8x', 16384, 16384]]) {
    files.push(path.join(folder, name));
    fs.writeFileSync(files.at(-1), headerOnly(format, width, height));
  }
  const context = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
  await watchWork(context);
  const page = watch(await context.newPage(), 'harnex.html (sizes)');
  await page.goto(`${url}/harnex.html`);
  for (const file of files) {
    const name = path.basename(file);
    const native = runNative('quorvel-import', [name, 'out'], folderWith({ [name]: file }), {});
    check(native.status === 1 && /pixels, more than the/.test(native.stderr),
      `native quorvel-import did not refuse ${name} by its size (${native.status}): ${native.stderr}`);
    await page.setInputFiles('#picture', file);
    await page.waitForFunction((n) => document.body.dataset.state === 'ended' &&
      document.getElementById('console').textContent.startsWith(`quorvel-import: ${n}:`), name, { timeout: 15000 })
      .catch(async () => { throw new Error(`${name}: no refusal: ${JSON.stringify(await pageText(page))}`); });
    const [status, text] = await pageText(page);
    check(status === '1' && text.trimEnd() === native.stderr.trimEnd(),
      `${name}: status ${status}, console ${JSON.stringify(text)}; native said ${JSON.stringify(native.stderr)}`);
    check(await page.evaluate(() => window.decodes) === 0, `${name}: the browser was asked to decode it first`);
    check(await messageInSight(page, name) === native.stderr.trimEnd(), `${name}: the message box is not the importer's refusal`);
    check(!/Importing/.test(await page.textContent('#step')), `${name}: the step still says it is importing after the refusal`);
  }
  await context.close();
}

/* A second photo chosen while the first is still read, decoded or
   imported: the last one chosen is the one lit, by one program at a time. */
async function photoLastChoiceWins(browser, url) {
  const folder = folderWith({});
  const first = makeTestPhoto(folder, 'first.png', 'png', '1600', '1000');
  const second = makeTestPhoto(folder, 'second.png', 'png', '400', '300');
  const native = nativeImport(second);
  const lit = nativeDemoFrame(native, 320, 100);
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 1000 } });
  await watchWork(context);
  const page = watch(await context.newPage(), 'harnex.html (two photos)');
  await page.goto(`${url}/harnex.html`);
  const moments = [
    ['at once', async () => {}],
    ['while the first is imported', () => page.waitForFunction(() => document.body.dataset.programs === '1' &&
      document.getElementById('step').textContent === 'Importing first.png…', null, { timeout: 30000 })],
  ];
  for (const [when, wait] of moments) {
    await page.setInputFiles('#picture', first);
    await wait();
    await importOnPage(page, second, `the second photo chosen ${when}`);
    await expectCanvas(page, lit.rgba, `the second photo chosen ${when}: the demo lighting it`);
    const made = await offeredFiles(page);
    for (const name of ['vf2.pcx', 'vf2bw.pcx', 'FOG.TBL'])
      check(made[name].equals(fs.readFileSync(native[name])), `the second photo chosen ${when}: ${name} is not the second photo's`);
    const [live, most] = await programsNow(page);
    check(live === '1' && most === 1, `the second photo chosen ${when}: ${live} programs running, ${most} at once at most`);
    /* The first photo's late work must not come back and take the screen. */
    await animationFrames(page, 30);
    await expectCanvas(page, lit.rgba, `the second photo chosen ${when}: still lit after a while`);
  }
  await context.close();
}

runOnSite('site_test', options, [
  ['demo page: frames, pointer, right click, End, Run again', demoPage],
  ['demo page: Run again in bursts, one demo at a time, End', demoPageRestarts],
  ['demo page: touch', touchPage], ['both pages opened from disk say how to serve them', pagesFromDisk],
  ['generator page: table, key, its files, lit, refusal', generatorPage],
  ['generator page on a phone (390 x 844, touch): layout, a PCX and a photo lit, a refusal in sight',
    (b, u) => generatorAtSize(b, u, 390, 844, true)],
  ['generator page at 1280 x 800: layout, a PCX and a photo lit, a later height picture, a refusal in sight',
    (b, u) => generatorAtSize(b, u, 1280, 800, false)],
  ['generator page: a photo imported and lit, orientation as the native importer reads it, a non-picture refused', photoPage],
  ['generator page: a photo too large refused by its header before decoding', photoRefusedBySize],
  ['generator page: the last photo chosen wins', photoLastChoiceWins],
].map(([name, test]) => [name, async ({ browser, server }) => { await test(browser, server.url); }]));
