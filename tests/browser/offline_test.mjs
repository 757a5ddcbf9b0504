/* offline_test.mjs - the site installable and kept for use offline, in the
   system's Chromium.

   Serves a copy of the built site with a server of its own, which it can
   take down: offline is both the browser's (context.setOffline) and the
   server's (every connection dropped).  Held to the native programs as
   site_test.mjs holds the pages: the demo's frames are native quorvel's,
   the table native harnex's.

   usage: node offline_test.mjs --site DIR --native-bin DIR --work DIR */
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  check, expectCanvas, launchChromium, nativePrograms, parseArguments, pointOnCanvas, runTests, startServer,
  waitFor, waitForDemo, watch,
} from './page_checks.mjs';

const options = parseArguments(process.argv.slice(2), 'offline_test');
const native = nativePrograms(options['native-bin'], options.work);
const template = fileURLToPath(new URL('../../web/service-worker.js', import.meta.url));

/* A copy of the site of its own for each test that changes or serves it. */
let copies = 0;
function siteCopy() {
  const folder = path.join(options.work, `site${++copies}`);
  fs.rmSync(folder, { recursive: true, force: true });
  fs.cpSync(options.site, folder, { recursive: true });
  return folder;
}

function filesUnder(folder, from = folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    return entry.isDirectory() ? filesUnder(full, from) : [path.relative(from, full)];
  });
}

/* The requests the server had, but the browser's own checks for a new worker. */
const pageRequests = (server) => JSON.stringify(Object.entries(server.requests).filter(([f]) => f !== 'service-worker.js'));

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const byteOrder = (a, b) => (Buffer.from(a) < Buffer.from(b) ? -1 : Buffer.from(a) > Buffer.from(b) ? 1 : 0);

/* The worker's version and files as the build must write them: every
   file of the site but the worker, and the version from their hashes and
   the template's (site_version.cmake's rule). */
function expectedWorker(site) {
  const files = filesUnder(site).filter((f) => f !== 'service-worker.js').sort(byteOrder);
  const text = files.map((f) => `${sha256(fs.readFileSync(path.join(site, f)))} ${f}\n`).join('') +
    `${sha256(fs.readFileSync(template))} service-worker.js\n`;
  return { files, version: sha256(Buffer.from(text)).slice(0, 16) };
}

/* The worker's version and files as it states them. */
function workerStates(site) {
  const text = fs.readFileSync(path.join(site, 'service-worker.js'), 'utf8');
  const version = /^const version = '([^']*)';$/m.exec(text)[1];
  const files = [...text.match(/^const files = \[\n([\s\S]*?)\];$/m)[1].matchAll(/'([^']*)'/g)].map((m) => m[1]);
  return { version, files };
}

async function keptForOffline(page, what) {
  await waitFor(page, () => typeof Offline === 'object', null, `${what}: offline.js loaded`);
  await page.evaluate(() => Offline.ready);
  check(await page.evaluate(() => navigator.serviceWorker.controller !== null), `${what}: no worker controls the page`);
}

async function cacheNames(page) {
  return page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith('quorvel-site-')));
}

const defaults = (site) => Object.fromEntries(['vf2.pcx', 'vf2bw.pcx', 'FOG.TBL'].map((n) => [n, path.join(site, 'data', n)]));

/* The demo lit as native quorvel lights it, the light centred and then
   where the pointer goes. */
async function demoAsNative(page, site, what) {
  await waitForDemo(page, what);
  await expectCanvas(page, native.demoFrame(defaults(site), 320, 100), `${what}: the demo at start`);
  for (const [fx, fy] of [[0.25, 0.7], [0.8, 0.3]]) {
    const point = await pointOnCanvas(page, fx, fy);
    await page.mouse.move(point.clientX, point.clientY);
    await expectCanvas(page, native.demoFrame(defaults(site), point.x, point.y), `${what}: the light at (${point.x}, ${point.y})`);
  }
}

/* The manifest, its icons and the worker: what the build wrote, and what
   Chromium needs to install the site. */
async function installable() {
  const site = siteCopy();
  const written = workerStates(site), expected = expectedWorker(site);
  check(written.version === expected.version, `the worker's version is ${written.version}, the site's files give ${expected.version}`);
  check(JSON.stringify(written.files) === JSON.stringify(expected.files),
    `the worker keeps ${JSON.stringify(written.files)}, the site holds ${JSON.stringify(expected.files)}`);
  for (const needed of ['index.html', 'harnex.html', 'quorvel.wasm', 'harnex.wasm', 'quorvel-import.wasm', 'data/FOG.TBL', 'manifest.webmanifest'])
    check(written.files.includes(needed), `the worker does not keep ${needed}`);

  const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
  check(manifest.name === 'Quorvel' && manifest.display === 'standalone' && /^#[0-9a-f]{6}$/.test(manifest.theme_color) &&
    written.files.includes(manifest.start_url.replace(/^\.\//, '')), `the manifest: ${JSON.stringify(manifest)}`);
  for (const icon of manifest.icons) {
    const png = fs.readFileSync(path.join(site, icon.src));
    const [width, height] = [png.readUInt32BE(16), png.readUInt32BE(20)];
    check(png.toString('latin1', 1, 4) === 'PNG' && icon.sizes === `${width}x${height}` && icon.type === 'image/png',
      `the icon ${icon.src} is ${width} x ${height}, the manifest says ${icon.sizes}`);
  }
  check(manifest.icons.some((i) => i.sizes === '192x192') && manifest.icons.some((i) => i.sizes === '512x512'),
    'the manifest lacks a 192 or 512 pixel icon');

  const server = await startServer(site);
  /* A private window's context can install nothing: a profile of its own. */
  const profile = path.join(options.work, 'profile');
  fs.rmSync(profile, { recursive: true, force: true });
  const context = await launchChromium(profile);
  try {
    for (const name of ['index.html', 'harnex.html']) {
      const page = watch(await context.newPage(), `${name} (installable)`);
      await page.goto(`${server.url}/${name}`);
      await keptForOffline(page, name);
      const head = await page.evaluate(() => ({ manifest: document.querySelector('link[rel=manifest]')?.getAttribute('href'),
        theme: document.querySelector('meta[name=theme-color]')?.content }));
      check(head.manifest === 'manifest.webmanifest' && head.theme === manifest.theme_color, `${name}: its head names ${JSON.stringify(head)}`);
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      check(installabilityErrors.length === 0, `${name}: Chromium would not install it: ${JSON.stringify(installabilityErrors)}`);
      await cdp.detach();
      await page.close();
    }
    /* One cache, holding every file of the site as the server has it. */
    const page = await context.newPage();
    await page.goto(`${server.url}/index.html`);
    check(JSON.stringify(await cacheNames(page)) === JSON.stringify([`quorvel-site-${written.version}`]),
      `the caches are ${JSON.stringify(await cacheNames(page))}`);
    const kept = await page.evaluate(async (name) => {
      const cache = await caches.open(name);
      const hashes = {};
      for (const request of await cache.keys()) {
        const bytes = await (await cache.match(request)).arrayBuffer();
        const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
        hashes[new URL(request.url).pathname.slice(1)] = [...digest].map((b) => b.toString(16).padStart(2, '0')).join('');
      }
      return hashes;
    }, `quorvel-site-${written.version}`);
    for (const file of written.files)
      check(kept[file] === sha256(fs.readFileSync(path.join(site, file))), `the cache holds ${file} ${kept[file] ? 'changed' : 'not at all'}`);
  } finally {
    await context.close();
    await server.close();
  }
}

/* Loaded once, then offline: both pages, the demo, the generator and the importer run. */
async function runsOffline({ browser }) {
  const site = siteCopy();
  const server = await startServer(site);
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 1000 } });
  try {
    const page = watch(await context.newPage(), 'index.html (offline)');
    await page.goto(`${server.url}/index.html`);
    await keptForOffline(page, 'the first visit');
    const asked = pageRequests(server);
    await context.setOffline(true);
    server.down = true;
    await page.reload();
    await demoAsNative(page, site, 'the demo offline');
    check(pageRequests(server) === asked, 'offline, the page still asked the server for files');

    /* The generator, on a page never opened before: a table built, shown, its key, lit, FOG.TBL downloaded. */
    const ramps = native.testFile('make_test_picture', 'ramps', 'ramps.pcx');
    const nativeFolder = native.folderWith({ 'ramps.pcx': ramps });
    const harnex = native.run('harnex', ['ramps.pcx'], nativeFolder, {}, '\x1b');
    check(harnex.status === 0, `native harnex failed (${harnex.status}): ${harnex.stderr}`);
    await page.goto(`${server.url}/harnex.html`);
    await page.setInputFiles('#picture', ramps);
    await waitFor(page, () => document.body.dataset.state === 'waiting-key', null, 'offline: the table screen');
    await page.keyboard.press('Control+BracketLeft');
    await waitForDemo(page, 'offline: the picture lit after its key');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    check(download.suggestedFilename() === 'FOG.TBL', `offline: the download is named ${download.suggestedFilename()}`);
    check(fs.readFileSync(await download.path()).equals(fs.readFileSync(path.join(nativeFolder, 'FOG.TBL'))),
      'offline: the FOG.TBL downloaded is not native harnex\'s');
    /* A photo imported and its relief changed, offline too. */
    const photo = native.testFile('make_test_photo', 'png', 'photo.png', '480', '300');
    await page.setInputFiles('#picture', photo);
    await waitForDemo(page, 'offline: the photo imported');
    const since = await page.evaluate(() => {
      const relief = document.getElementById('relief-amount');
      relief.value = '3';
      relief.dispatchEvent(new Event('input', { bubbles: true }));
      return Number(document.body.dataset.job) - 1;
    });
    await waitForDemo(page, 'offline: relief 3', since);
    const heights = Buffer.from(await page.evaluate(async () => {
      const bytes = new Uint8Array(await (await fetch(document.getElementById('download-height').href)).arrayBuffer());
      return [...bytes];
    }));
    check(heights.equals(native.importWith(photo, ['--relief', '3'])['vf2bw.pcx']), 'offline: the height picture for relief 3 is not native\'s');
    check(pageRequests(server) === asked, 'offline, the generator asked the server for files');
  } finally {
    await context.close();
    await server.close();
  }
}

/* A first visit cut short (offline before the worker has every file), and
   a storage quota too small for the site: the page says the site could not
   be kept, keeps no part of it, and runs while online; a later visit
   online keeps it. */
async function notKept({ browser }) {
  const site = siteCopy();
  const server = await startServer(site);
  const expected = /^This site could not be kept for use offline \(.+\); it still runs while online\.$/;
  try {
    /* harnex.wasm is fetched by the worker alone on the demo page. */
    const context = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
    const held = server.hold('harnex.wasm');
    const page = watch(await context.newPage(), 'index.html (cut short)');
    await page.goto(`${server.url}/index.html`);
    await Promise.all([held.came, waitForDemo(page, 'cut short: the demo')]);
    await context.setOffline(true);
    server.down = true;
    held.release();
    await waitFor(page, () => document.documentElement.dataset.offline === 'failed', null, 'cut short: the failure said');
    const said = await page.textContent('#offline');
    check(expected.test(said) && await page.isVisible('#offline'), `cut short: the page says ${JSON.stringify(said)}`);
    check((await cacheNames(page)).length === 0, `cut short: caches left: ${JSON.stringify(await cacheNames(page))}`);
    await context.setOffline(false);
    server.down = false;
    await page.reload();
    await keptForOffline(page, 'the visit after the one cut short');
    await demoAsNative(page, site, 'the demo kept at the second visit');
    await context.close();

    /* A quota of 100 kB: the worker cannot store the site. */
    const small = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
    const quota = watch(await small.newPage(), 'index.html (quota)');
    const cdp = await small.newCDPSession(quota);
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: server.url, quotaSize: 100000 });
    await quota.goto(`${server.url}/index.html`);
    await waitFor(quota, () => document.documentElement.dataset.offline === 'failed', null, 'quota: the failure said');
    const quotaSaid = await quota.textContent('#offline');
    check(expected.test(quotaSaid) && /quota/i.test(quotaSaid), `quota: the page says ${JSON.stringify(quotaSaid)}`);
    check((await cacheNames(quota)).length === 0, `quota: caches left: ${JSON.stringify(await cacheNames(quota))}`);
    await demoAsNative(quota, site, 'the demo online with no room to keep the site');
    await small.close();
  } finally {
    await server.close();
  }
}

/* The site changed on the server: the open page goes on with the set it
   was loaded from (its programs too) until it takes the new version, which
   it does only as the site's one window, or until the site's last page is
   closed; then the old cache is gone. */
async function updated({ browser }) {
  const site = siteCopy();
  const server = await startServer(site);
  const context = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
  try {
    const page = watch(await context.newPage(), 'index.html (update)');
    await page.goto(`${server.url}/index.html`);
    await keptForOffline(page, 'before the change');
    const old = workerStates(site).version;
    const css = () => page.evaluate(async () => (await fetch('site.css')).text());
    const before = await css();
    /* As a new build writes it: a file changed, and a new version. */
    fs.appendFileSync(path.join(site, 'site.css'), '/* a newer build */\n');
    const worker = path.join(site, 'service-worker.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(`const version = '${old}';`, "const version = 'newer-build';"));

    /* Held until the page has loaded, so the new version is offered to a page in use. */
    const held = server.hold('harnex.wasm');
    await page.reload();
    await Promise.all([held.came, keptForOffline(page, 'loaded again after the change')]);
    held.release();
    await waitFor(page, () => document.documentElement.dataset.offline === 'update-ready', null, 'the new version offered');
    check(await css() === before, 'before taking the new version, the page was served a file of it');
    check(JSON.stringify((await cacheNames(page)).sort()) === JSON.stringify([`quorvel-site-${old}`, 'quorvel-site-newer-build'].sort()),
      `while the new version waits: caches ${JSON.stringify(await cacheNames(page))}`);

    /* Asked by one of two windows, it waits on. */
    const other = await context.newPage();
    await other.goto(`${server.url}/harnex.html`);
    await page.click('#offline button');
    await waitFor(page, () => /close its other tab or window first/.test(document.getElementById('offline').textContent),
      null, 'the new version refused while two windows are open');
    check(await css() === before, 'asked by one of two windows, the new version was taken');
    await other.close();

    const job = await page.evaluate(() => performance.timeOrigin);
    await page.click('#offline button');
    await waitFor(page, (t) => performance.timeOrigin !== t && document.documentElement.dataset.offline === 'ready', job,
      'the page loaded again from the new version');
    check((await css()).endsWith('/* a newer build */\n'), 'after the update, site.css is still the old one');
    check(JSON.stringify(await cacheNames(page)) === JSON.stringify(['quorvel-site-newer-build']),
      `after the update: caches ${JSON.stringify(await cacheNames(page))}`);
    await demoAsNative(page, site, 'the demo after the update');

    /* A page loaded while a newer version waits offers it; once the
       site's last page is closed, the next one opened is the newest set's. */
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace("const version = 'newer-build';", "const version = 'newest-build';"));
    const waiting = server.hold('harnex.wasm');
    await page.reload();
    await Promise.all([waiting.came, keptForOffline(page, 'loaded again after the second change')]);
    waiting.release();
    await waitFor(page, () => document.documentElement.dataset.offline === 'update-ready', null, 'the newest version offered');
    await page.reload();
    await waitFor(page, () => document.documentElement.dataset.offline === 'update-ready', null,
      'the newest version offered at load');
    await page.close();
    const next = watch(await context.newPage(), 'index.html (after the update)');
    await next.goto(`${server.url}/index.html`);
    await keptForOffline(next, 'the first page opened after the last was closed');
    check(JSON.stringify(await cacheNames(next)) === JSON.stringify(['quorvel-site-newest-build']),
      `the first page opened after the last was closed: caches ${JSON.stringify(await cacheNames(next))}`);
    check(await next.evaluate(() => document.getElementById('offline') === null || document.getElementById('offline').hidden),
      'the first page opened after the last was closed still offers a new version');
    await demoAsNative(next, site, 'the demo from the newest version');
  } finally {
    await context.close();
    await server.close();
  }
}

runTests([
  ['the manifest, its icons and the worker: installable, every file kept under the build\'s version', installable],
  ['loaded once, then offline: the demo lit, a table built and downloaded, a photo imported and its relief changed', runsOffline],
  ['a first visit cut short, and a quota too small: said in the page, nothing kept, the site runs online', notKept],
  ['a new version: the open page keeps its own set until it takes the new one as the one window, or is closed', updated],
], async () => {
  fs.mkdirSync(options.work, { recursive: true });
  return { browser: await launchChromium() };
}, async ({ browser }) => browser.close());
