/* engine-panel.js - harnex.html's panel for game engines' shade tables.

   The person chooses a palette file of any kind harnex reads, a format and
   its options; the panel runs harnex's batch command on them in an
   instance of its own (no display, no key, so the demo on the page goes
   on) and offers the table, the PWAD for Doom and the preview as
   downloads.  Builds never overlap: a click while one runs is taken once
   it ends, and only the latest settings are built then.
   <section id="engine-panel"> holds it; data-state on it says where it is
   (idle, building, built, failed), data-builds counts the builds started. */
'use strict';

(() => {
  const panel = document.getElementById('engine-panel');
  if (!panel) return;

  /* The formats, their rules (the first the default), and the options
     that apply to them, as harnex --help names them. */
  const formats = {
    'doom-colormap': { rules: ['id', 'freedoom'], output: 'COLORMAP.lmp', options: ['wad'] },
    'quake-colormap': { rules: ['qlumpy', 'overbright'], output: 'colormap.lmp', options: ['levels', 'fullbrights'] },
    'build-palette': { rules: ['build'], output: 'PALETTE.DAT', options: ['shades', 'translucency', 'weights'] },
    fog: { rules: ['demo'], output: 'FOG.TBL', options: [] },
  };
  const numbers = {
    levels: ['Light rows', 64, 2, 256], fullbrights: ['Fullbright colours', 32, 0, 256],
    shades: ['Shade tables', 32, 1, 256], translucency: ['Translucency (/256)', 170, 0, 256],
  };

  panel.innerHTML = `
    <h2>Shade tables for game engines</h2>
    <div class="files">
      <label class="file" for="engine-palette">Palette: PCX, raw 768-byte or PLAYPAL, WAD, Build PALETTE.DAT,
        JASC-PAL, GIMP .gpl, Adobe .act or indexed PNG
        <input type="file" id="engine-palette"></label>
    </div>
    <div class="controls">
      <label>Format <select id="engine-format">${Object.keys(formats).map((f) => `<option>${f}</option>`).join('')}</select></label>
      <label>Rules <select id="engine-rules"></select></label>
      <label>Palette form <select id="engine-palette-format">${['detect', 'pcx', 'raw', 'vga6', 'wad', 'build', 'jasc',
        'gpl', 'act', 'png'].map((f) => `<option>${f}</option>`).join('')}</select></label>
      ${Object.entries(numbers).map(([name, [label, value, min, max]]) => `<label data-option="${name}">${label}
        <input type="number" id="engine-${name}" value="${value}" min="${min}" max="${max}"></label>`).join('')}
      <label data-option="weights">Weights R,G,B <input id="engine-weights" value="30,59,11" size="9"></label>
      <label>Reserved entries <input id="engine-reserve" placeholder="e.g. 240-255" size="10"></label>
      <label data-option="wad"><input type="checkbox" id="engine-wad" checked> PWAD</label>
      <label><input type="checkbox" id="engine-preview" checked> Preview</label>
      <button id="engine-build" type="button">Build the table</button>
    </div>
    <p id="engine-status" role="status">Choose a palette file.</p>
    <span id="engine-downloads" hidden>Download:
      <a id="engine-download-table" class="button" hidden></a>
      <a id="engine-download-wad" class="button" download="COLORMAP.WAD" hidden>COLORMAP.WAD</a>
      <a id="engine-download-preview" class="button" download="preview.png" hidden>preview.png</a>
    </span>
    <img id="engine-preview-picture" alt="The table's rows, each entry its palette colour" hidden
      style="max-width: 100%; image-rendering: pixelated">`;

  const element = (id) => document.getElementById(id);
  let palette = null;   /* { name, bytes } */
  let latest = 0;       /* the newest build asked for */
  let running = null;   /* the build under way, a promise */
  let builds = 0;
  let wasmBinary = null;

  function status(text) { element('engine-status').textContent = text; }
  function state(value) { panel.dataset.state = value; }
  state('idle');
  panel.dataset.builds = '0';

  function showOptions() {
    const format = formats[element('engine-format').value];
    element('engine-rules').innerHTML = format.rules.map((r) => `<option>${r}</option>`).join('');
    for (const label of panel.querySelectorAll('[data-option]')) label.hidden = !format.options.includes(label.dataset.option);
  }
  element('engine-format').addEventListener('change', showOptions);
  showOptions();

  /* Only a plain name reaches the program's folder, never one that reads
     as an option. */
  function plainName(name) {
    const base = name.replace(/^.*[\\/]/, '').replace(/[^A-Za-z0-9._-]/g, '_').replace(/^-+/, '');
    return base && base !== '.' && base !== '..' ? base : 'palette';
  }

  element('engine-palette').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    if (!file) return;
    palette = { name: plainName(file.name), bytes: new Uint8Array(await file.arrayBuffer()) };
    status(`${palette.name}: ${palette.bytes.length} bytes. Choose a format and build.`);
  });

  /* harnex's arguments for the panel's settings, and the files it writes. */
  function command() {
    const format = element('engine-format').value;
    const output = formats[format].output === palette.name ? `table-${formats[format].output}` : formats[format].output;
    const args = ['--format', format, '--rules', element('engine-rules').value];
    const paletteFormat = element('engine-palette-format').value;
    if (paletteFormat !== 'detect') args.push('--palette-format', paletteFormat);
    for (const name of formats[format].options) {
      if (name === 'wad') continue;
      args.push(`--${name}`, element(`engine-${name}`).value.trim());
    }
    const reserve = element('engine-reserve').value.trim();
    if (reserve) args.push('--reserve', reserve);
    const files = { table: output };
    if (formats[format].options.includes('wad') && element('engine-wad').checked) files.wad = 'COLORMAP.WAD';
    if (element('engine-preview').checked) files.preview = 'preview.png';
    if (files.wad) args.push('--wad', files.wad);
    if (files.preview) args.push('--preview', files.preview);
    args.push('-o', output, '--', palette.name);
    return { args, files };
  }

  function offer(anchor, name, bytes, type) {
    if (anchor.href) URL.revokeObjectURL(anchor.href);
    if (!bytes) {
      anchor.hidden = true;
      anchor.removeAttribute('href');
      return;
    }
    anchor.href = URL.createObjectURL(new Blob([bytes], { type }));
    anchor.download = name;
    anchor.textContent = name;
    anchor.hidden = false;
  }

  function clearDownloads() {
    element('engine-downloads').hidden = true;
    for (const id of ['engine-download-table', 'engine-download-wad', 'engine-download-preview'])
      offer(element(id), '', null);
    element('engine-preview-picture').hidden = true;
  }

  /* One run of harnex in its own instance: { status, files, errors, lines }.
     The module object is the instance's own record (as program.js uses
     it), so its file system is there when it exits, even at once. */
  async function runHarnex(args, input, outputs) {
    if (!wasmBinary) wasmBinary = await Programs.fetchBytes('harnex.wasm');
    const lines = [], errors = [];
    return new Promise((resolve) => {
      let ended = false;
      const module = {
        arguments: args, wasmBinary,
        print: (text) => lines.push(text), printErr: (text) => errors.push(text),
        preRun: [(m) => { m.FS.writeFile(input.name, input.bytes); }],
        onExit: (status) => end(status),
        onAbort: (what) => { errors.push(`harnex stopped: ${what}`); end(null); },
      };
      const end = (status) => {
        if (ended) return;
        ended = true;
        const files = {};
        if (status === 0) {
          for (const [what, name] of Object.entries(outputs)) {
            try {
              /* This file system starts with a umask of 0777: what the
                 program made has no permission bits. */
              module.FS.chmod(name, 0o644);
              files[what] = module.FS.readFile(name);
            } catch (error) {
              errors.push(`harnex wrote no ${name} (${error.message || error})`);
              status = null;
            }
          }
        }
        resolve({ status, files, errors, lines });
      };
      createHarnex(module).catch((error) => { errors.push(`harnex could not start: ${error}`); end(null); });
    });
  }

  async function build(job) {
    if (running) await running.catch(() => {});
    if (job !== latest) return;   /* a newer click builds instead */
    const { args, files } = command();
    ++builds;
    panel.dataset.builds = String(builds);
    state('building');
    status(`Building ${files.table} from ${palette.name}...`);
    clearDownloads();
    let result;
    try {
      result = await runHarnex(args, palette, files);
    } catch (error) {
      result = { status: null, files: {}, errors: [String(error.message || error)], lines: [] };
    }
    if (job !== latest) return;
    if (result.status !== 0) {
      status(result.errors.join('\n') || `harnex ended with status ${result.status}`);
      state('failed');
      return;
    }
    offer(element('engine-download-table'), files.table, result.files.table, 'application/octet-stream');
    if (files.wad) offer(element('engine-download-wad'), files.wad, result.files.wad, 'application/octet-stream');
    if (files.preview) {
      const anchor = element('engine-download-preview');
      offer(anchor, files.preview, result.files.preview, 'image/png');
      element('engine-preview-picture').src = anchor.href;
      element('engine-preview-picture').hidden = false;
    }
    element('engine-downloads').hidden = false;
    status(result.lines.join('\n'));
    state('built');
  }

  element('engine-build').addEventListener('click', () => {
    if (!palette) {
      status('Choose a palette file first.');
      state('failed');
      return;
    }
    const job = ++latest;
    const next = build(job);
    running = next;
    next.finally(() => { if (running === next) running = null; });
  });
})();
