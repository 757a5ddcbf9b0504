/* page_checks.mjs - what the browser tests share: their
   command line, a static server they can take down, the native programs
   the pages are held to, and the checks of what a page shows and offers.

   usage of a test: node TEST.mjs --site DIR --native-bin DIR --work DIR */
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { readPcxAsRgba } from './pcx.mjs';

/* `more` names the options a test takes besides the three, for its usage line. */
export function parseArguments(args, test, more = '') {
  const result = {};
  const usage = (problem) => {
    console.error(`${test}: ${problem}\nusage: node ${test}.mjs --site DIR --native-bin DIR --work DIR${more}`);
    process.exit(2);
  };
  for (let i = 0; i < args.length; i += 2) {
    if (!args[i].startsWith('--') || i + 1 >= args.length) usage(`bad argument ${args[i]}`);
    result[args[i].slice(2)] = args[i + 1];
  }
  for (const required of ['site', 'native-bin', 'work']) if (!result[required]) usage(`--${required} is missing`);
  for (const name of ['site', 'native-bin', 'work']) result[name] = path.resolve(result[name]);
  return result;
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

/* ---- the static server ---- */

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

/* Serves the files of `root` on a port of its own.  server.down = true
   makes every request fail as with no network (the connection dropped);
   server.hold(file) keeps the requests for that file (a path from root)
   waiting: it resolves with the first such request once it has come, and
   release() then lets them all go on (failing if down meanwhile).
   server.requests counts the requests for each file. */
export function startServer(root) {
  return new Promise((resolve) => {
    const held = new Map();
    const server = http.createServer(async (request, response) => {
      const file = decodeURIComponent(new URL(request.url, 'http://x').pathname).slice(1) || 'index.html';
      state.requests[file] = (state.requests[file] || 0) + 1;
      const hold = held.get(file);
      if (hold) {
        hold.arrived();
        await hold.released;
      }
      if (state.down) {
        request.socket.destroy();
        return;
      }
      const full = path.join(root, file);
      if (!full.startsWith(root + path.sep) || !fs.existsSync(full) || !fs.statSync(full).isFile()) {
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end('not found');
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(full)] || 'application/octet-stream',
        'Cache-Control': 'no-cache' });
      response.end(fs.readFileSync(full));
    });
    const state = {
      down: false,
      requests: {},
      hold(file) {
        let arrived, release;
        const came = new Promise((r) => { arrived = r; });
        const released = new Promise((r) => { release = r; });
        held.set(file, { arrived, released });
        return { came, release: () => { held.delete(file); release(); } };
      },
      close: () => new Promise((r) => { server.closeAllConnections(); server.close(() => r()); }),
    };
    server.listen(0, '127.0.0.1', () => {
      state.url = `http://127.0.0.1:${server.address().port}`;
      resolve(state);
    });
  });
}

/* ---- the native programs ---- */

export function nativePrograms(nativeBin, work) {
  let runs = 0;
  /* A fresh folder holding `files` ({ name: source path or bytes }). */
  function folderWith(files) {
    const folder = path.join(work, `run${++runs}`);
    fs.rmSync(folder, { recursive: true, force: true });
    fs.mkdirSync(folder, { recursive: true });
    for (const [name, source] of Object.entries(files)) {
      if (typeof source === 'string') fs.copyFileSync(source, path.join(folder, name));
      else fs.writeFileSync(path.join(folder, name), source);
    }
    return folder;
  }
  function run(program, args, folder, env = {}, input = '') {
    const result = spawnSync(path.join(nativeBin, program), args, {
      cwd: folder, input, encoding: 'latin1', env: { ...process.env, QUORVEL_VIDEO: 'headless', ...env },
    });
    if (result.error) throw new Error(`native ${program}: ${result.error.message}`);
    return { status: result.status, stdout: result.stdout, stderr: result.stderr };
  }
  /* The demo's frame as RGBA with the light at driver (x, y), on
     `pictures` ({ name: path or bytes }). */
  function demoFrame(pictures, x, y) {
    const folder = folderWith(pictures);
    fs.writeFileSync(path.join(folder, 'mouse.txt'), `${x} ${y} 2\n`);
    const ran = run('quorvel', [], folder, {
      QUORVEL_MOUSE: path.join(folder, 'mouse.txt'), QUORVEL_SNAPSHOT: path.join(folder, 'frame.pcx'),
    });
    check(ran.status === 0, `native quorvel failed (${ran.status}): ${ran.stderr}`);
    return readPcxAsRgba(fs.readFileSync(path.join(folder, 'frame.pcx')));
  }
  /* quorvel-import OPTIONS... FILE: its three files' bytes. */
  function importWith(file, options = []) {
    const folder = folderWith({ [path.basename(file)]: file });
    const ran = run('quorvel-import', [...options, path.basename(file), 'out'], folder);
    check(ran.status === 0, `native quorvel-import ${options.join(' ')} ${path.basename(file)} failed (${ran.status}): ${ran.stderr}`);
    return Object.fromEntries(['vf2.pcx', 'vf2bw.pcx', 'FOG.TBL'].map((n) => [n, fs.readFileSync(path.join(folder, 'out', n))]));
  }
  /* A picture from make_test_photo or make_test_picture in the work folder. */
  function testFile(tool, kind, name, ...rest) {
    const file = path.join(work, name);
    const made = spawnSync(path.join(nativeBin, tool), [kind, file, ...rest], { encoding: 'utf8' });
    check(made.status === 0, `${tool} ${kind}: ${made.stderr}`);
    return file;
  }
  return { folderWith, run, demoFrame, importWith, testFile };
}

/* ---- the page ---- */

/* Console errors and uncaught exceptions of every page watched. */
export const pageProblems = [];
export function watch(page, name) {
  page.on('console', (m) => { if (m.type() === 'error') pageProblems.push(`${name}: console: ${m.text()}`); });
  page.on('pageerror', (e) => pageProblems.push(`${name}: ${e.message}`));
  return page;
}

export async function canvasRgba(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

function pixelsDiffering(actual, expected) {
  if (actual.length !== expected.length) return `${actual.length} bytes, expected ${expected.length}`;
  let differing = 0;
  for (let i = 0; i < actual.length; i += 4) if (actual.compare(expected, i, i + 4, i, i + 4) !== 0) ++differing;
  return `${differing} pixels differ`;
}

/* Waits (on each animation frame, up to a generous guard) until the
   canvas shows `expected` exactly. */
export async function expectCanvas(page, expected, what, timeout = 30000) {
  const deadline = Date.now() + timeout;
  let actual;
  do {
    actual = await canvasRgba(page);
    if (actual.equals(expected)) return;
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  } while (Date.now() < deadline);
  throw new Error(`${what}: the canvas never showed the native frame: ${pixelsDiffering(actual, expected)}`);
}

/* A point inside the canvas in whole client pixels, and the driver
   position the mouse driver reports for it. */
export async function pointOnCanvas(page, fx, fy) {
  const box = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
  const at = (start, size, f) => (f >= 1 ? Math.ceil(start + size) - 1 : Math.ceil(start + f * size));
  const clientX = at(box.left, box.width, fx), clientY = at(box.top, box.height, fy);
  const x = Math.min(639, Math.floor(((clientX - box.left) * 640) / box.width));
  const y = Math.min(199, Math.floor(((clientY - box.top) * 200) / box.height));
  return { clientX, clientY, x, y };
}

export async function waitFor(page, predicate, argument, what, timeout = 60000) {
  try {
    await page.waitForFunction(predicate, argument, { timeout });
  } catch {
    const now = await page.evaluate(() => ({ state: document.body.dataset.state, program: document.body.dataset.program,
      offline: document.documentElement.dataset.offline, message: document.getElementById('message').textContent,
      console: document.getElementById('console').textContent }));
    throw new Error(`${what}: never happened; the page is at ${JSON.stringify(now)}`);
  }
}

/* Waits until Quorvel runs for a job begun after job `since`. */
export function waitForDemo(page, what, since = 0) {
  return waitFor(page, (after) => document.body.dataset.state === 'running' && document.body.dataset.program === 'quorvel' &&
    Number(document.body.dataset.job) > after, since, `${what}: Quorvel lighting it`);
}

export function currentJob(page) {
  return page.evaluate(() => Number(document.body.dataset.job));
}

/* The three files the generator page offers once a picture is lit: each
   link shown, naming its file, and the bytes it holds, read from the link
   (Chromium may drop one of a page's many downloads clicked one after
   another, so a test clicks one for real only where it must). */
export async function offeredFiles(page) {
  const files = {};
  for (const [id, name] of [['#download-picture', 'vf2.pcx'], ['#download-height', 'vf2bw.pcx'], ['#download', 'FOG.TBL']]) {
    const link = await page.evaluate(async (i) => {
      const a = document.querySelector(i);
      if (!a.href || !a.checkVisibility()) return { shown: false };
      const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
      let text = '';
      for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
      return { shown: true, name: a.getAttribute('download'), bytes: btoa(text) };
    }, id);
    check(link.shown, `${id} is not offered`);
    check(link.name === name, `${id} downloads ${link.name}, not ${name}`);
    files[name] = Buffer.from(link.bytes, 'base64');
  }
  return files;
}

/* Playwright and the system's Chromium, or a message saying what to
   install: a browser whose contexts keep nothing (as a private window),
   or with `profile`, a context of its own keeping its profile in that
   folder (as a person's browser, which can install a site). */
export async function launchChromium(profile) {
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch (error) {
    if (error.code !== 'ERR_MODULE_NOT_FOUND') throw error;
    throw new Error('playwright-core is not installed: run npm ci --prefix tests/browser (make browser-deps does)');
  }
  const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
  if (!fs.existsSync(executablePath))
    throw new Error(`no Chromium at ${executablePath}: install Debian's chromium (make deps), or name another in CHROMIUM`);
  if (profile) return chromium.launchPersistentContext(profile, { executablePath });
  return chromium.launch({ executablePath });
}

/* Runs each [name, test] in turn with `context` ({ browser, ... }); a
   test may return a note for its ok line.  The process's status says
   whether all passed and no page reported an error. */
export async function runTests(tests, setUp, tearDown) {
  let failed = 0;
  const context = await setUp();
  try {
    for (const [name, test] of tests) {
      const started = Date.now();
      try {
        const note = await test(context);
        console.log(`ok   ${name} (${Date.now() - started} ms)${note ? `: ${note}` : ''}`);
      } catch (error) {
        ++failed;
        console.log(`FAIL ${name}: ${error.message}`);
      }
    }
    if (pageProblems.length) {
      ++failed;
      console.log(`FAIL the pages reported errors:\n  ${pageProblems.join('\n  ')}`);
    }
  } finally {
    await tearDown(context);
  }
  process.exit(failed ? 1 : 0);
}

/* runTests with a browser and the site served ({ browser, server } and
   what `more` adds), the work folder made first; a set-up that fails ends
   the process with status 1, saying so as `test`. */
export function runOnSite(test, options, tests, more = () => ({})) {
  runTests(tests, async () => {
    fs.mkdirSync(options.work, { recursive: true });
    return { browser: await launchChromium(), server: await startServer(options.site), ...more() };
  }, async ({ browser, server }) => {
    await browser.close();
    await server.close();
  }).catch((error) => {
    console.error(`${test}: ${error.message || error}`);
    process.exit(1);
  });
}
