/* relief_controls_test.mjs - the relief controls of harnex.html, in the
   system's Chromium, held to native quorvel-import with the same options.

   A PNG of 480 x 300 reaches the page's importer whole (no reduction: it
   is under twice the screen), and decodes without loss, so every file the
   page offers must be native quorvel-import's byte for byte: after a fit
   or dithering change (the photo imported again) all three, after a
   relief or smoothing change the height picture, with the colour picture
   and the table as they were.  The relight time for a 12-megapixel photo
   is printed, never asserted.

   usage: node relief_controls_test.mjs --site DIR --native-bin DIR --work DIR */
import {
  check, currentJob, expectCanvas, nativePrograms, offeredFiles, parseArguments, pointOnCanvas, runOnSite, waitFor,
  waitForDemo, watch,
} from './page_checks.mjs';

const options = parseArguments(process.argv.slice(2), 'relief_controls_test');
const native = nativePrograms(options['native-bin'], options.work);

/* The ranges, defaults and fit modes native quorvel-import's --help states. */
function nativeRanges() {
  const help = native.run('quorvel-import', ['--help'], options.work).stdout;
  const relief = /--relief A .*A from (\S+) to (\S+)\n\s+\(default ([^)]+)\)/.exec(help);
  const smooth = /--smooth S .*\n\s+(\S+) to (\S+) \(default ([^;]+);/.exec(help);
  const fits = /^\s+--fit (\S+)/m.exec(help)[1].split('|');
  check(relief && smooth, `the ranges are not where --help used to state them: ${help}`);
  return { relief: relief.slice(1).map(String), smooth: smooth.slice(1).map(String), fits };
}

/* Counts the photo decodes asked of the browser and the programs alive at
   once, from the page's first script on. */
async function newPage(browser, server, name) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
  await context.addInitScript(() => {
    window.decodes = 0;
    const decode = window.createImageBitmap;
    window.createImageBitmap = function (...args) {
      ++window.decodes;
      return decode.apply(this, args);
    };
    window.mostPrograms = 0;
    new MutationObserver(() => {
      window.mostPrograms = Math.max(window.mostPrograms, Number(document.body.dataset.programs || 0));
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-programs'] });
  });
  const page = watch(await context.newPage(), name);
  await page.goto(`${server.url}/harnex.html`);
  return { context, page };
}

/* Sets controls in one turn of the page, each with the event a person's
   change gives: [[id, value], ...]. */
async function setControls(page, changes) {
  const before = await currentJob(page);
  await page.evaluate((list) => {
    for (const [id, value] of list) {
      const input = document.getElementById(id);
      if (input.type === 'checkbox') input.checked = value;
      else input.value = String(value);
      input.dispatchEvent(new Event(input.type === 'range' ? 'input' : 'change', { bubbles: true }));
    }
  }, changes);
  return before;
}

/* The options the page's controls show, as native quorvel-import takes them. */
function optionsOf({ fit = 'crop', dither = false, relief = '0.5', smooth = '1.5' }) {
  return ['--fit', fit, ...(dither ? ['--dither'] : []), '--relief', String(relief), '--smooth', String(smooth)];
}

async function expectLitAsNative(page, files, what) {
  const point = await pointOnCanvas(page, 0.7, 0.35);
  await page.mouse.move(point.clientX, point.clientY);
  await expectCanvas(page, native.demoFrame(files, point.x, point.y), what);
}

function expectFiles(made, expected, names, what) {
  for (const name of names) check(made[name].equals(expected[name]), `${what}: ${name} is not the one expected`);
}

const all = ['vf2.pcx', 'vf2bw.pcx', 'FOG.TBL'];

async function importPhoto(page, photo, what) {
  await page.setInputFiles('#picture', photo);
  await waitForDemo(page, what);
}

/* The controls' ranges, and each kind of change against native files. */
async function changes({ browser, server }) {
  const ranges = nativeRanges();
  const photo = native.testFile('make_test_photo', 'png', 'photo.png', '480', '300');
  const { context, page } = await newPage(browser, server, 'harnex.html (relief)');
  try {
    check(await page.isHidden('#relief'), 'the relief controls are shown before any photo');
    await importPhoto(page, photo, 'the photo');
    check(await page.isVisible('#relief'), 'the relief controls are not shown once the photo is lit');
    const shown = await page.evaluate(() => {
      const range = (id) => { const i = document.getElementById(id); return [i.min, i.max, i.value]; };
      const fit = document.getElementById('relief-fit');
      return { relief: range('relief-amount'), smooth: range('relief-smoothing'), fits: [...fit.options].map((o) => o.value),
        fit: fit.value, dither: document.getElementById('relief-dither').checked };
    });
    check(JSON.stringify([shown.relief, shown.smooth, shown.fits]) === JSON.stringify([ranges.relief, ranges.smooth, ranges.fits]) &&
      shown.fit === ranges.fits[0] && !shown.dither,
    `the controls show ${JSON.stringify(shown)}, native quorvel-import takes ${JSON.stringify(ranges)}`);
    const first = await offeredFiles(page);
    expectFiles(first, native.importWith(photo), all, 'the photo imported');

    /* Relief: the height picture alone is made again. */
    let since = await setControls(page, [['relief-amount', 2]]);
    await waitForDemo(page, 'relief 2', since);
    let made = await offeredFiles(page);
    expectFiles(made, native.importWith(photo, optionsOf({ relief: 2 })), ['vf2bw.pcx'], 'relief 2');
    expectFiles(made, first, ['vf2.pcx', 'FOG.TBL'], 'relief 2 (the palette kept)');
    check((await page.textContent('#console')).includes('quorvel-import: fitted.rgb -> vf2bw.pcx'),
      'relief 2: the importer did not remake the heights alone');
    check(await page.isVisible('#relief-palette') && await page.isHidden('#relief-command'),
      'relief 2: the page does not say the palette was made for another relief, or still shows a native command');
    await expectLitAsNative(page, made, 'relief 2: lit');

    /* Smoothing, fit and dithering at once: the photo imported again, all three native's. */
    const settings = { relief: 2, smooth: 4, fit: 'pad', dither: true };
    since = await setControls(page, [['relief-smoothing', 4], ['relief-fit', 'pad'], ['relief-dither', true]]);
    await waitForDemo(page, 'smoothing 4, pad, dithered', since);
    made = await offeredFiles(page);
    expectFiles(made, native.importWith(photo, optionsOf(settings)), all, 'smoothing 4, pad, dithered');
    check(await page.isHidden('#relief-palette'), 'imported again, the page still says the palette was made for another relief');
    /* The native command the page shows makes the files it offers. */
    const command = (await page.textContent('#relief-command')).split(' ');
    check(await page.isVisible('#relief-command') && command[0] === 'quorvel-import' && command.at(-1) === 'photo.png',
      `the native command shown: ${JSON.stringify(command.join(' '))}`);
    expectFiles(made, native.importWith(photo, command.slice(1, -1)), all, `${command.join(' ')} natively`);
    await expectLitAsNative(page, made, 'smoothing 4, pad, dithered: lit');

    /* A relief change, then the palette remade for it. */
    since = await setControls(page, [['relief-amount', 3]]);
    await waitForDemo(page, 'relief 3', since);
    const heightsOnly = await offeredFiles(page);
    expectFiles(heightsOnly, made, ['vf2.pcx', 'FOG.TBL'], 'relief 3 (the palette kept)');
    since = await currentJob(page);
    await page.click('#relief-remake');
    await waitForDemo(page, 'the palette remade', since);
    const remade = await offeredFiles(page);
    expectFiles(remade, native.importWith(photo, optionsOf({ ...settings, relief: 3 })), all, 'the palette remade for relief 3');
    check(remade['vf2bw.pcx'].equals(heightsOnly['vf2bw.pcx']), 'the palette remade: the height picture changed');
    check(await page.evaluate(() => window.decodes) === 3, `${await page.evaluate(() => window.decodes)} decodes for three imports`);
  } finally {
    await context.close();
  }
}

/* Changes made faster than they are lit: the last one is what is shown
   and offered, by one program at a time. */
async function lastChangeWins({ browser, server }) {
  const photo = native.testFile('make_test_photo', 'png', 'photo.png', '480', '300');
  const { context, page } = await newPage(browser, server, 'harnex.html (quick changes)');
  try {
    await importPhoto(page, photo, 'the photo');
    const first = await offeredFiles(page);
    const cases = [
      ['two relief changes at once', async () => setControls(page, [['relief-amount', 3], ['relief-amount', 1]]),
        { relief: 1 }, ['vf2bw.pcx']],
      ['a drag of 25 steps', async () => {
        const since = await currentJob(page);
        for (let i = 0; i <= 24; ++i) await setControls(page, [['relief-smoothing', (i * 0.5).toFixed(1)]]);
        return since;
      }, { relief: 1, smooth: 12 }, ['vf2bw.pcx']],
      ['a relief drag while the photo is imported again for a new fit', async () => {
        /* The drag as soon as the importer runs for the new fit, before its result is taken. */
        const since = await currentJob(page);
        const dragged = page.evaluate((job) => new Promise((resolve) => {
          const observer = new MutationObserver(() => {
            const now = document.body.dataset;
            if (Number(now.job) !== job || now.program !== 'quorvel-import' || now.state !== 'running') return;
            observer.disconnect();
            for (const [id, value] of [['relief-amount', '2.5'], ['relief-smoothing', '10']]) {
              const input = document.getElementById(id);
              input.value = value;
              input.dispatchEvent(new Event('input', { bubbles: true }));
            }
            resolve(Number(document.body.dataset.job));
          });
          observer.observe(document.body, { attributes: true, attributeFilter: ['data-state', 'data-program'] });
        }), since + 1);
        await setControls(page, [['relief-fit', 'stretch']]);
        check(await dragged === since + 3, 'the drag did not come during the import for the new fit');
        return since;
      }, { relief: 2.5, smooth: 10, fit: 'stretch' }, all],
    ];
    for (const [what, change, settings, remade] of cases) {
      const since = await change();
      await waitForDemo(page, what, since);
      const made = await offeredFiles(page);
      const expected = native.importWith(photo, optionsOf(settings));
      expectFiles(made, expected, remade, what);
      if (remade.length === 1) expectFiles(made, first, ['vf2.pcx', 'FOG.TBL'], `${what} (the palette kept)`);
      await expectLitAsNative(page, made, `${what}: lit`);
      /* Nothing older comes back over it. */
      await page.evaluate(() => new Promise((r) => { let n = 30; const t = () => (--n ? requestAnimationFrame(t) : r()); t(); }));
      await expectLitAsNative(page, made, `${what}: still lit so a while later`);
      const [live, most] = await page.evaluate(() => [document.body.dataset.programs, window.mostPrograms]);
      check(live === '1' && most === 1, `${what}: ${live} programs running, ${most} at once at most`);
    }
  } finally {
    await context.close();
  }
}

/* A 12-megapixel photo: a relief change relights it without decoding or
   fitting it again; the time from the change to the first frame lit with
   the new heights is printed. */
async function relightTime({ browser, server }) {
  const photo = native.testFile('make_test_photo', 'png', 'large.png', '4000', '3000');
  const { context, page } = await newPage(browser, server, 'harnex.html (12 MP)');
  try {
    await importPhoto(page, photo, 'the 12-megapixel photo');
    const first = await offeredFiles(page);
    const decodes = await page.evaluate(() => window.decodes);
    const times = [];
    for (const [relief, smooth] of [[1, 1.5], [2, 1.5], [2, 6], [3.5, 6], [0.5, 1.5], [4, 50]]) {
      const since = await setControls(page, [['relief-amount', relief], ['relief-smoothing', smooth]]);
      await waitFor(page, (job) => document.getElementById('relief').dataset.relitJob === String(job), since + 2,
        `relief ${relief}, smoothing ${smooth}: relit`);
      times.push(Number(await page.evaluate(() => document.getElementById('relief').dataset.relitMs)));
      const made = await offeredFiles(page);
      expectFiles(made, first, ['vf2.pcx', 'FOG.TBL'], `12 MP, relief ${relief} (the palette kept)`);
    }
    check(await page.evaluate(() => window.decodes) === decodes, 'a relief change decoded the photo again');
    const sorted = [...times].sort((a, b) => a - b);
    console.log(`     relight of a 12-megapixel photo, change to first frame: ${times.map((t) => t.toFixed(0)).join(', ')} ms ` +
      `(median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms; the last at smoothing 50)`);
  } finally {
    await context.close();
  }
}

runOnSite('relief_controls_test', options, [
  ['the controls take the importer\'s ranges; each change as native quorvel-import makes it', changes],
  ['changes faster than they are lit: the last one shown and offered', lastChangeWins],
  ['a 12-megapixel photo relit by a relief change, timed', relightTime],
]);
