/* relief-controls.js - harnex.html: the relief of an imported photo,
   changed while it is lit.

   Under the picture, once a photo is imported: the relief (height = 64 +
   relief x luminance) and its smoothing (a Gaussian of so many pixels) as
   sliders, the fit to the screen and the dithering, with the importer's
   own ranges and defaults (importer/relief_limits.cmake writes them in).
   The next photo chosen is imported with them too, with the options of
   the native command line (options()).

   The import keeps the photo fitted to the screen (fitted.rgb).  A change
   of relief or smoothing remakes the height picture alone from it
   (quorvel-import --heights-only) and lights the photo again with it: the
   colour picture and the table stay, their palette the one made for the
   heights of the photo's import, as the page then says; its "Remake the
   palette" button imports the photo again with the settings shown.  A
   change of the fit or the dithering changes the colour picture and its
   palette: the photo is imported again.  While the palette was made for
   the settings shown, the page shows the native command line that
   imports the photo with them (for a PNG small enough to reach the
   importer whole, it makes the same files byte for byte).

   Each change is a job (Programs.begin): a change made while an older one
   is still being made wins, and the older one's late result is dropped,
   so what is shown, and downloaded, is always the last change's.  The
   time from a change of relief or smoothing to the photo's first frame
   lit with it is kept in the fieldset's data-relit-ms. */
'use strict';

const ReliefControls = (() => {
  /* The importer's ranges and defaults, as the build finds them. */
  const relief = { least: @QUORVEL_RELIEF_LEAST@, most: @QUORVEL_RELIEF_MOST@, initial: @QUORVEL_DEFAULT_RELIEF@, step: 0.05 };
  const smoothing = { least: @QUORVEL_SMOOTHING_LEAST@, most: @QUORVEL_SMOOTHING_MOST@, initial: @QUORVEL_DEFAULT_SMOOTHING@, step: 0.1 };
  const fits = [@QUORVEL_FIT_MODES@];
  const fittedName = 'fitted.rgb';

  let hooks = null;   /* the page's: { reimport(job), relit(heights, job), failed(job), heightChosen() } */
  let kept = null;    /* the import lit: { fitted, settings } */

  const box = document.createElement('fieldset');
  box.id = 'relief';
  box.className = 'relief';
  box.hidden = true;
  box.innerHTML = '<legend>Relief of the photo</legend>' +
    '<label>Relief <input type="range" id="relief-amount"> <output id="relief-amount-value"></output></label>' +
    '<label>Smoothing <input type="range" id="relief-smoothing"> <output id="relief-smoothing-value"></output></label>' +
    '<label>Fit <select id="relief-fit"></select></label>' +
    '<label><input type="checkbox" id="relief-dither"> Dithering</label>' +
    '<span id="relief-palette" hidden>The palette was made for relief <span></span>: ' +
    '<button type="button" id="relief-remake">Remake the palette</button></span>' +
    '<span id="relief-native" hidden>On the command line: <code id="relief-command"></code></span>';
  const control = (id) => box.querySelector(`#${id}`);
  const amount = control('relief-amount'), smooth = control('relief-smoothing');
  const fit = control('relief-fit'), dither = control('relief-dither');
  for (const [input, range] of [[amount, relief], [smooth, smoothing]]) {
    Object.assign(input, { min: range.least, max: range.most, step: range.step });
    input.value = String(range.initial);
  }
  for (const mode of fits) fit.add(new Option(mode, mode));
  const place = document.querySelector('.controls');
  if (place) place.after(box);
  else document.body.append(box);

  /* The settings shown, as the importer's options take them. */
  function settings() {
    return { relief: amount.value, smoothing: smooth.value, fit: fit.value, dither: dither.checked };
  }

  function optionsOf(s) {
    return ['--fit', s.fit, ...(s.dither ? ['--dither'] : []), '--relief', s.relief, '--smooth', s.smoothing];
  }

  function refresh() {
    control('relief-amount-value').textContent = amount.value;
    control('relief-smoothing-value').textContent = `${smooth.value} px`;
    const chosen = hooks && hooks.heightChosen();
    for (const input of [amount, smooth]) {
      input.disabled = chosen;
      input.title = chosen ? 'The height picture you chose is lit, not one made from the photo' : '';
    }
    const now = settings();
    const madeFor = kept && (kept.settings.relief !== now.relief || kept.settings.smoothing !== now.smoothing);
    control('relief-palette').hidden = !madeFor;
    control('relief-native').hidden = !kept || madeFor;
    if (kept) control('relief-command').textContent = ['quorvel-import', ...optionsOf(kept.settings), kept.name].join(' ');
    if (madeFor) control('relief-palette').firstElementChild.textContent =
      `${kept.settings.relief}, smoothing ${kept.settings.smoothing}`;
  }

  /* The last change made wins (see above). */
  async function changed() {
    refresh();
    if (!kept || !hooks) return;
    const job = Programs.begin();
    const now = settings();
    if (now.fit !== kept.settings.fit || now.dither !== kept.settings.dither) {
      await hooks.reimport(job);
      return;
    }
    const started = performance.now();
    const { status, module } = await Programs.run('quorvel-import',
      ['--heights-only', '--relief', now.relief, '--smooth', now.smoothing, fittedName], { [fittedName]: kept.fitted }, job,
      { keepScreen: true });
    if (!Programs.isLatest(job)) return;
    if (status !== 0) {
      hooks.failed(job);
      return;
    }
    module.FS.chmod('vf2bw.pcx', 0o644);
    const heights = module.FS.readFile('vf2bw.pcx');
    timeFirstFrame(job, started);
    await hooks.relit(heights, job);
  }

  /* data-relit-ms once Quorvel has drawn its first frame for `job`. */
  function timeFirstFrame(job, started) {
    const canvas = document.getElementById('screen');
    const observer = new MutationObserver(() => {
      if (!Programs.isLatest(job)) {
        observer.disconnect();
        return;
      }
      const counts = Programs.displayCounts();
      if (document.body.dataset.program !== 'quorvel' || !counts || counts.frames < 1) return;
      observer.disconnect();
      box.dataset.relitMs = (performance.now() - started).toFixed(1);
      box.dataset.relitJob = String(job);
    });
    observer.observe(canvas, { attributes: true, attributeFilter: ['data-frames'] });
  }

  for (const input of [amount, smooth, fit, dither]) input.addEventListener(input === fit || input === dither ? 'change' : 'input', changed);
  control('relief-remake').addEventListener('click', () => {
    if (kept && hooks) hooks.reimport(Programs.begin());
  });
  refresh();

  return {
    /* Takes the page's hooks: reimport(job) imports the photo lit again
       with options(), relit(heights, job) lights it with the height
       picture `heights`, failed(job) says a run failed, heightChosen()
       tells whether a height picture the person chose is lit instead. */
    setUp(pageHooks) {
      hooks = pageHooks;
      refresh();
    },
    /* The importer's options for the settings shown. */
    options() { return optionsOf(settings()); },
    /* After the import of the photo named `name` (a plain file name) with
       `options` (as options() gave them): its fitted picture kept, the
       controls shown. */
    imported(fitted, options, name) {
      const at = (option) => options[options.indexOf(option) + 1];
      kept = { fitted, name, settings: { relief: at('--relief'), smoothing: at('--smooth'), fit: at('--fit'),
        dither: options.includes('--dither') } };
      box.hidden = false;
      refresh();
    },
    /* Another picture chosen: nothing kept, the controls hidden. */
    forget() {
      kept = null;
      box.hidden = true;
    },
    refresh,
  };
})();
