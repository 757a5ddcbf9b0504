/* engine_test.mjs - harnex.html's engine panel in the system's Chromium,
   held to the native harnex.

   For one palette of a different form per format, the panel's downloads
   (the table, Doom's PWAD, the preview) must equal, byte for byte, what
   the native harnex writes for the same palette and options.  Two clicks
   at once build once at a time, the last settings winning; a file that is
   no palette shows harnex's own message.

   usage: node engine_test.mjs --site DIR --native-bin DIR --work DIR */
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { check, parseArguments, runOnSite, watch } from './page_checks.mjs';

const options = parseArguments(process.argv.slice(2), 'engine_test');
const site = options.site;
const nativeBin = options['native-bin'];
const work = options.work;

/* ---- the native program and the palettes ---- */

let runs = 0;

function native(program, args, files) {
  const folder = path.join(work, `native${++runs}`);
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), bytes);
  const result = spawnSync(path.join(nativeBin, program), args, { cwd: folder, input: '', encoding: 'latin1' });
  if (result.error) throw new Error(`native ${program}: ${result.error.message}`);
  return { status: result.status, stdout: result.stdout, stderr: result.stderr, folder };
}

/* The palettes: a PCX from the native tool, and its palette as raw bytes,
   JASC-PAL text and a GIMP palette; an indexed PNG (native harnex's own
   preview of a table, whose PLTE is the palette). */
function palettes() {
  const made = native('make_test_picture', ['ramps', 'ramps.pcx'], {});
  check(made.status === 0, `make_test_picture failed: ${made.stderr}`);
  const pcx = fs.readFileSync(path.join(made.folder, 'ramps.pcx'));
  const raw = pcx.subarray(pcx.length - 768);
  const colours = [];
  for (let i = 0; i < 256; ++i) colours.push([raw[i * 3], raw[i * 3 + 1], raw[i * 3 + 2]]);
  const jasc = `JASC-PAL\r\n0100\r\n256\r\n${colours.map((c) => c.join(' ')).join('\r\n')}\r\n`;
  const gpl = `GIMP Palette\nName: ramps\n# from ramps.pcx\n${colours.map((c, i) => `${c.join('\t')}\tcolour ${i}`).join('\n')}\n`;
  const preview = native('harnex', ['--format', 'doom-colormap', '--preview', 'p.png', 'ramps.pcx'], { 'ramps.pcx': pcx });
  check(preview.status === 0, `native harnex --preview failed: ${preview.stderr}`);
  /* Reversed, so the PNG's table differs from the PCX's. */
  const reversed = Buffer.alloc(768);
  for (let i = 0; i < 256; ++i) raw.copy(reversed, (255 - i) * 3, i * 3, i * 3 + 3);
  return {
    'ramps.pcx': pcx, 'palette.lmp': Buffer.from(raw), 'ramps.pal': Buffer.from(jasc, 'latin1'),
    'ramps.gpl': Buffer.from(gpl, 'latin1'), 'reversed.pal': reversed,
    'preview.png': fs.readFileSync(path.join(preview.folder, 'p.png')),
  };
}

/* ---- the page ---- */

async function openPanel(browser, url) {
  const page = watch(await browser.newPage(), 'harnex.html');
  await page.goto(`${url}/harnex.html`);
  await page.waitForFunction(() => document.getElementById('engine-panel').dataset.state === 'idle');
  /* Every harnex instance started, and the most alive at once. */
  await page.evaluate(() => {
    window.harnexLive = 0;
    window.harnexMost = 0;
    const create = window.createHarnex;
    window.createHarnex = (module) => {
      window.harnexMost = Math.max(window.harnexMost, ++window.harnexLive);
      const exit = module.onExit, abort = module.onAbort;
      module.onExit = (status) => { --window.harnexLive; exit(status); };
      module.onAbort = (what) => { --window.harnexLive; abort(what); };
      return create(module);
    };
  });
  return page;
}

/* The panel set to `c`: its palette chosen, its format, rules and options. */
async function choose(page, c, bytes) {
  await page.setInputFiles('#engine-palette', { name: c.palette, mimeType: 'application/octet-stream', buffer: bytes });
  await page.waitForFunction((name) => document.getElementById('engine-status').textContent.startsWith(name), c.palette);
  await page.selectOption('#engine-format', c.format);
  await page.selectOption('#engine-rules', c.rules);
  await page.selectOption('#engine-palette-format', c.paletteFormat || 'detect');
  for (const [name, value] of Object.entries(c.numbers || {})) await page.fill(`#engine-${name}`, String(value));
  await page.fill('#engine-reserve', c.reserve || '');
  if (c.format === 'doom-colormap') await page.setChecked('#engine-wad', !!c.wad);
  await page.setChecked('#engine-preview', !!c.preview);
}

async function builtOnce(page, builds, what) {
  try {
    await page.waitForFunction((n) => {
      const panel = document.getElementById('engine-panel');
      return Number(panel.dataset.builds) >= n && (panel.dataset.state === 'built' || panel.dataset.state === 'failed');
    }, builds, { timeout: 60000 });
  } catch {
    const now = await page.evaluate(() => [document.getElementById('engine-panel').dataset.state,
      document.getElementById('engine-status').textContent]);
    throw new Error(`${what}: the panel never finished (it is "${now[0]}": ${now[1]})`);
  }
}

async function download(page, id) {
  const base64 = await page.evaluate(async (anchorId) => {
    const anchor = document.getElementById(anchorId);
    if (anchor.hidden || !anchor.href) return null;
    const bytes = new Uint8Array(await (await fetch(anchor.href)).arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return [anchor.download, btoa(text)];
  }, id);
  return base64 && { name: base64[0], bytes: Buffer.from(base64[1], 'base64') };
}

/* The native command for case `c`, as the person would type it. */
function nativeArgs(c, output) {
  const args = ['--format', c.format, '--rules', c.rules];
  if (c.paletteFormat) args.push('--palette-format', c.paletteFormat);
  for (const [name, value] of Object.entries(c.numbers || {})) args.push(`--${name}`, String(value));
  if (c.reserve) args.push('--reserve', c.reserve);
  if (c.wad) args.push('--wad', 'out.wad');
  if (c.preview) args.push('--preview', 'out.png');
  args.push('-o', output, c.palette);
  return args;
}

const cases = [
  { palette: 'ramps.pcx', format: 'doom-colormap', rules: 'id', wad: true, preview: true, output: 'COLORMAP.lmp' },
  { palette: 'ramps.pal', format: 'doom-colormap', rules: 'freedoom', reserve: '0-3,250', output: 'COLORMAP.lmp' },
  { palette: 'palette.lmp', format: 'quake-colormap', rules: 'qlumpy', numbers: { levels: 32, fullbrights: 16 },
    preview: true, output: 'colormap.lmp' },
  { palette: 'ramps.gpl', format: 'quake-colormap', rules: 'overbright', output: 'colormap.lmp' },
  { palette: 'preview.png', format: 'build-palette', rules: 'build',
    numbers: { shades: 16, translucency: 128, weights: '1,1,1' }, output: 'PALETTE.DAT' },
  { palette: 'reversed.pal', format: 'fog', rules: 'demo', paletteFormat: 'raw', preview: true, output: 'FOG.TBL' },
];

async function everyFormat(browser, url, files) {
  const page = await openPanel(browser, url);
  let builds = 0;
  for (const c of cases) {
    const what = `${c.format} (${c.rules}) from ${c.palette}`;
    await choose(page, c, files[c.palette]);
    await page.click('#engine-build');
    await builtOnce(page, ++builds, what);
    const state = await page.evaluate(() => document.getElementById('engine-panel').dataset.state);
    const run = native('harnex', nativeArgs(c, c.output), { [c.palette]: files[c.palette] });
    check(run.status === 0, `${what}: native harnex failed: ${run.stderr}`);
    check(state === 'built', `${what}: the panel failed: ${await page.textContent('#engine-status')}`);
    const expected = [['engine-download-table', c.output, true], ['engine-download-wad', 'out.wad', c.wad],
      ['engine-download-preview', 'out.png', c.preview]];
    for (const [id, nativeName, wanted] of expected) {
      const got = await download(page, id);
      if (!wanted) {
        check(!got, `${what}: ${id} offered though not asked for`);
        continue;
      }
      check(got, `${what}: no ${id}`);
      const want = fs.readFileSync(path.join(run.folder, nativeName));
      check(got.bytes.equals(want), `${what}: ${got.name} (${got.bytes.length} bytes) differs from native harnex's ` +
        `${nativeName} (${want.length} bytes)`);
    }
    const line = await page.textContent('#engine-status');
    check(line.startsWith(`harnex: wrote ${c.output}, the ${c.format} table (rules ${c.rules}) of ${c.palette}`),
      `${what}: the panel said: ${line}`);
  }
  const most = await page.evaluate(() => window.harnexMost);
  check(most === 1, `${most} harnex instances ran at once`);
  await page.close();
}

async function twoClicksAtOnce(browser, url, files) {
  const page = await openPanel(browser, url);
  const first = cases[0], last = cases[2];
  await choose(page, first, files[first.palette]);
  /* Two clicks in one turn, the settings changed between them: only the
     later settings' files are offered, and never two builds at once. */
  await page.evaluate(() => document.getElementById('engine-build').click());
  await choose(page, last, files[last.palette]);
  await page.evaluate(() => {
    document.getElementById('engine-build').click();
    document.getElementById('engine-build').click();
  });
  await page.waitForFunction(() => document.getElementById('engine-panel').dataset.state === 'built' &&
    window.harnexLive === 0, null, { timeout: 60000 });
  const most = await page.evaluate(() => window.harnexMost);
  check(most === 1, `${most} harnex instances ran at once`);
  const table = await download(page, 'engine-download-table');
  const run = native('harnex', nativeArgs(last, last.output), { [last.palette]: files[last.palette] });
  check(table && table.bytes.equals(fs.readFileSync(path.join(run.folder, last.output))),
    'after clicks at once the table is not the last settings\'');
  check(!(await download(page, 'engine-download-wad')), 'after clicks at once the first settings\' PWAD is offered');
  await page.close();
}

async function refusal(browser, url) {
  const page = await openPanel(browser, url);
  const c = { palette: 'notes.txt', format: 'doom-colormap', rules: 'id' };
  const bytes = Buffer.from('just some words\n');
  await choose(page, c, bytes);
  await page.click('#engine-build');
  await builtOnce(page, 1, 'a text file');
  const run = native('harnex', nativeArgs(c, 'COLORMAP.lmp'), { 'notes.txt': bytes });
  const [state, text] = await page.evaluate(() => [document.getElementById('engine-panel').dataset.state,
    document.getElementById('engine-status').textContent]);
  check(run.status === 1 && state === 'failed', `a text file: state ${state}, native status ${run.status}`);
  check(text === run.stderr.trim(), `a text file: the panel said "${text}", native harnex "${run.stderr.trim()}"`);
  check(!(await download(page, 'engine-download-table')), 'a text file: a table is offered');
  await page.close();
}

runOnSite('engine_test', options, [
  ['engine panel: every format\'s files equal native harnex\'s', everyFormat],
  ['engine panel: two clicks at once, one build at a time, the last settings win', twoClicksAtOnce],
  ['engine panel: a file that is no palette shows harnex\'s message', refusal],
].map(([name, test]) => [name, ({ browser, server, files }) => test(browser, server.url, files)]),
() => ({ files: palettes() }));
