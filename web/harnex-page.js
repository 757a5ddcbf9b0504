/* harnex-page.js - harnex.html: the person's picture lit by Quorvel with
   its own table and relief, one step at a time.

   A PCX picture goes through Harnex (the table screen, then the key that
   writes the table) and through the importer, which makes its height
   picture from its brightness and keeps its pixels and palette; a photo
   (PNG, JPEG, GIF, WebP) goes through the importer alone: its size is
   checked from its header, the browser decodes it as stored, the importer
   turns it upright and makes the colour and height pictures and the
   table.  Either way Quorvel then lights it at once, and the three files
   are offered as downloads.  A height picture the person chooses replaces
   the made one, at once if the picture is lit.  The last file chosen
   wins.  The step the page is at is said in words above the picture
   (#step), and the key wait on it.  Once a photo is lit, the relief
   controls (relief-controls.js) change its relief, smoothing, fit and
   dithering. */
'use strict';

(() => {
  Programs.setUpScreen();
  const downloads = {
    table: document.getElementById('download'),
    picture: document.getElementById('download-picture'),
    height: document.getElementById('download-height'),
  };
  const keyOverlay = document.getElementById('key');
  let picture = null;       /* the colour picture lit: { name, bytes } */
  let chosenHeight = null;  /* the height picture the person chose: { name, bytes } */
  let madeHeight = null;    /* the height picture made for the picture */
  let table = null;
  let lit = false;          /* Quorvel has been started on the picture */
  let defaultPicture = null;
  let importedPhoto = null; /* the photo the relief controls import again */
  /* The demo's files as demo/demo_files.h names them; the build writes the
     names in. */
  const demoFiles = {
    heightPicture: '@QUORVEL_HEIGHT_PICTURE_NAME@',
    colourPicture: '@QUORVEL_COLOUR_PICTURE_NAME@',
    shadeTable: '@QUORVEL_SHADE_TABLE_NAME@',
    shadeTableAsOpened: '@QUORVEL_SHADE_TABLE_NAME_AS_OPENED@',
  };
  const takes = 'it takes a 256-colour PCX, or a PNG, JPEG, GIF or WebP photo';

  function step(text) { document.getElementById('step').textContent = text; }

  /* Only a plain file name reaches the program's folder. */
  function plainName(name) {
    const base = name.replace(/^.*[\\/]/, '').replace(/[^A-Za-z0-9._-]/g, '_');
    return base && base !== '.' && base !== '..' ? base : 'picture.pcx';
  }

  async function readFile(file) {
    return { name: plainName(file.name), bytes: new Uint8Array(await file.arrayBuffer()) };
  }

  /* 'pcx', 'photo' or null, by the file's first bytes as the programs
     tell them apart; the name's ending says nothing. */
  function kindOf(bytes) {
    if (bytes.length > 0 && bytes[0] === 0x0a) return 'pcx';
    return PhotoFile.isPhoto(bytes) ? 'photo' : null;
  }

  /* What a file no program takes seems to be, by its first bytes, in
     words for the person ("a PDF document"); null when nothing known. */
  function seemsToBe(bytes) {
    const text = (at, s) => at + s.length <= bytes.length && [...s].every((c, i) => bytes[at + i] === c.charCodeAt(0));
    const signatures = [
      ['%PDF', 0, 'a PDF document'], ['PK\x03\x04', 0, 'a ZIP archive (or an office document)'],
      ['BM', 0, 'a BMP picture'], ['II*\x00', 0, 'a TIFF picture'], ['MM\x00*', 0, 'a TIFF picture'],
      ['8BPS', 0, 'a Photoshop document'], ['qoif', 0, 'a QOI picture'], ['\x00\x00\x01\x00', 0, 'a Windows icon'],
      ['\x1f\x8b', 0, 'a gzip-compressed file'], ['\x7fELF', 0, 'a program'], ['OggS', 0, 'an Ogg sound or video'],
      ['ID3', 0, 'an MP3 sound'], ['WAVE', 8, 'a WAV sound'], ['AVI ', 8, 'an AVI video'],
      ['ftypheic', 4, 'a HEIC photo (as phones save them)'], ['ftypheix', 4, 'a HEIC photo (as phones save them)'],
      ['ftypmif1', 4, 'a HEIF photo'], ['ftypavif', 4, 'an AVIF picture'], ['ftyp', 4, 'an MP4 or QuickTime video'],
    ];
    const known = signatures.find(([s, at]) => text(at, s));
    if (known) return known[2];
    const head = bytes.subarray(0, 512);
    if (head.length === 0) return 'an empty file';
    const trimmed = String.fromCharCode(...head.subarray(0, 64)).trimStart();
    if (trimmed.startsWith('<svg') || trimmed.startsWith('<?xml')) return 'an SVG drawing or other XML';
    if (head.every((b) => b === 9 || b === 10 || b === 13 || (b >= 32 && b !== 127))) return 'a text file';
    return null;
  }

  function refusalOf(name, bytes) {
    const what = seemsToBe(bytes);
    if (what) return `${name}: ${what}, not a picture this page takes (${takes})`;
    const first = [...bytes.subarray(0, 4)].map((b) => b.toString(16).padStart(2, '0')).join(' ');
    return `${name}: not a picture this page takes: no known picture starts with the bytes ${first} (${takes})`;
  }

  function link(anchor, bytes) {
    if (anchor.href) URL.revokeObjectURL(anchor.href);
    anchor.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    anchor.hidden = false;
    document.getElementById('downloads').hidden = false;
  }

  function forgetResults() {
    for (const anchor of Object.values(downloads)) {
      anchor.hidden = true;
      if (anchor.href) URL.revokeObjectURL(anchor.href);
      anchor.removeAttribute('href');
    }
    document.getElementById('downloads').hidden = true;
    picture = null;
    table = null;
    madeHeight = null;
    lit = false;
  }

  /* A file no program can take: said in the message box and on the text
     screen, the picture blanked; the page's state then reads "refused". */
  async function refuse(message, job) {
    await Programs.stop();
    if (!Programs.isLatest(job)) return;
    forgetResults();
    Programs.clearScreen();
    Programs.write(message);
    Programs.showMessage(message);
    step('Choose another picture: a 256-colour PCX, or a photo.');
    delete document.body.dataset.status;
    document.body.dataset.state = 'refused';
  }

  /* After a run of job `job` that did not end well: the step says so (the
     message box says why). */
  function failed(name, job) {
    if (Programs.isLatest(job)) step(`${name} could not be used: see the message. Choose another picture.`);
  }

  /* A file the program made; this file system starts with a umask of 0777,
     so it has no permission bits, and its bytes are what matter here. */
  function madeFile(module, name) {
    module.FS.chmod(name, 0o644);
    return module.FS.readFile(name);
  }

  function sameBytes(a, b) { return a.length === b.length && a.every((x, i) => x === b[i]); }

  /* The default height picture belongs to the default colour picture
     alone; any other picture's relief is made from its own brightness. */
  async function isDefaultPicture(bytes) {
    if (!defaultPicture) defaultPicture = await Programs.fetchBytes(`data/${demoFiles.colourPicture}`);
    return sameBytes(bytes, defaultPicture);
  }

  /* A PCX picture: Harnex builds its table (its screen, then the key that
     writes the table), the importer makes its height picture, and it is
     lit. */
  async function runPicture(chosen, job) {
    forgetResults();
    step(`Building the shade table for ${chosen.name}…`);
    const built = await Programs.run('harnex', [chosen.name], { [chosen.name]: chosen.bytes }, job);
    if (built.status !== 0) return failed(chosen.name, job);
    let files = { colour: chosen.bytes, table: madeFile(built.module, demoFiles.shadeTable), height: null };
    const isDefault = await isDefaultPicture(chosen.bytes);
    if (!Programs.isLatest(job)) return;
    if (isDefault) {
      files.height = await Programs.fetchBytes(`data/${demoFiles.heightPicture}`);
    } else {
      step(`Making the height picture from the brightness of ${chosen.name}…`);
      const made = await Programs.run('quorvel-import', [chosen.name], { [chosen.name]: chosen.bytes }, job);
      if (made.status !== 0) return failed(chosen.name, job);
      /* A 320 x 200 picture comes back as it went, with Harnex's table; one
         of another size comes back made to fit, with the table of its own
         palette. */
      files = { colour: madeFile(made.module, demoFiles.colourPicture), table: madeFile(made.module, demoFiles.shadeTable),
        height: madeFile(made.module, demoFiles.heightPicture) };
    }
    if (!Programs.isLatest(job)) return;
    picture = { name: chosen.name, bytes: files.colour };
    table = files.table;
    madeHeight = files.height;
    link(downloads.table, table);
    link(downloads.picture, picture.bytes);
    await runDemo(job);
  }

  /* The photo's pixels as the file stores them (not turned: the importer
     turns them by the orientation the file records), 8-bit RGBA rows, at
     `size` ({ width, height }, as stored) when given: the reduced size the
     importer asked for, so a large photo never arrives whole.  Null (after
     saying why) when the browser cannot decode it, or when the job went
     stale meanwhile. */
  async function decodePhoto(photo, job, size) {
    let bitmap;
    try {
      /* With the file's orientation records hidden the browser has nothing
         to turn it by (Chromium 156 takes imageOrientation 'none' for
         'from-image', so the option alone would not do). */
      const reduced = size ? { resizeWidth: size.width, resizeHeight: size.height, resizeQuality: 'high' } : {};
      bitmap = await createImageBitmap(new Blob([PhotoFile.withoutOrientation(photo.bytes)]),
        { imageOrientation: 'from-image', premultiplyAlpha: 'none', ...reduced });
    } catch (error) {
      await refuse(`${photo.name}: the picture could not be decoded (damaged or truncated?): ${error.message}`, job);
      return null;
    }
    if (!Programs.isLatest(job)) {
      bitmap.close();
      return null;
    }
    const { width, height: rows } = bitmap;
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = rows;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    const rgba = new Uint8Array(context.getImageData(0, 0, width, rows).data.buffer);
    canvas.width = canvas.height = 0;
    return { width, height: rows, rgba };
  }

  /* The importer on the photo, with the relief controls' options: its
     size checked from the file's header first (the importer's own bound
     and words, before the browser takes memory to decode it), then decoded
     and imported, and lit; the fitted picture is kept for the controls. */
  async function runImport(photo, job) {
    forgetResults();
    importedPhoto = photo;
    const options = ReliefControls.options();
    step(`Importing ${photo.name}…`);
    const size = PhotoFile.storedSize(photo.bytes);
    let decodeSize = null;
    if (size) {
      const checked = await Programs.run('quorvel-import', [...options, photo.name, String(size.width), String(size.height)],
        { [photo.name]: photo.bytes }, job);
      if (checked.status !== 0) return failed(photo.name, job);
      /* The size the importer's fit needs, no smaller than twice its target. */
      const [width, height] = new TextDecoder().decode(madeFile(checked.module, 'decode_size')).split(' ').map(Number);
      if (width < size.width || height < size.height) decodeSize = { width, height };
      /* Not ended: the import goes on. */
      document.body.dataset.state = 'loading';
      delete document.body.dataset.status;
    }
    /* The step is on the screen before the heavy work starts. */
    await Programs.painted();
    if (!Programs.isLatest(job)) return;
    const pixels = await decodePhoto(photo, job, decodeSize);
    if (!pixels) return;
    const pixelFile = `${photo.name}.rgba`;
    /* Reduced, the file's size stays for the bound and the messages and
       the pixels' own follows. */
    const pixelSize = [String(pixels.width), String(pixels.height)];
    const args = decodeSize ? [photo.name, String(size.width), String(size.height), pixelFile, ...pixelSize]
      : [photo.name, ...pixelSize, pixelFile];
    const { status, module } = await Programs.run('quorvel-import', [...options, ...args],
      { [photo.name]: photo.bytes, [pixelFile]: pixels.rgba }, job);
    if (status !== 0) return failed(photo.name, job);
    picture = { name: photo.name, bytes: madeFile(module, demoFiles.colourPicture) };
    madeHeight = madeFile(module, demoFiles.heightPicture);
    table = madeFile(module, demoFiles.shadeTable);
    ReliefControls.imported(madeFile(module, 'fitted.rgb'), options, photo.name);
    link(downloads.table, table);
    link(downloads.picture, picture.bytes);
    await runDemo(job);
  }

  /* Quorvel on the picture, its table and the height picture: the one
     chosen, else the one made for it; runOptions go to Programs.run (a
     relight keeps the lit frame until the new one is drawn). */
  async function runDemo(job, runOptions = {}) {
    const height = chosenHeight ? chosenHeight.bytes : madeHeight;
    link(downloads.height, height);
    lit = true;
    step(`${picture.name} lit by Quorvel: move the pointer, or a finger, over the picture. End stops it.`);
    const { status } = await Programs.run('quorvel', [], {
      [demoFiles.colourPicture]: picture.bytes,
      [demoFiles.heightPicture]: height,
      [demoFiles.shadeTableAsOpened]: table,
    }, job, runOptions);
    if (!Programs.isLatest(job)) return;
    if (status === 0) step(`Quorvel has stopped. Run again lights ${picture.name} again.`);
    else failed(picture.name, job);
  }

  /* The last file chosen wins: each choice is a job of its own, and an
     earlier one still reading, decoding or importing is dropped. */
  async function choose(file) {
    if (!file) return;
    const job = Programs.begin();
    ReliefControls.forget();
    step(`Reading ${plainName(file.name)}…`);
    let chosen;
    try {
      chosen = await readFile(file);
    } catch (error) {
      await refuse(`${plainName(file.name)}: the file cannot be read: ${error.message}`, job);
      return;
    }
    if (!Programs.isLatest(job)) return;
    const kind = kindOf(chosen.bytes);
    try {
      if (kind === 'photo') await runImport(chosen, job);
      else if (kind === 'pcx') await runPicture(chosen, job);
      else await refuse(refusalOf(chosen.name, chosen.bytes), job);
    } catch (error) {
      /* The site's own files could not be fetched (the server went away). */
      await refuse(`${chosen.name}: ${error.message}`, job);
    }
  }

  /* A height picture replaces the made one: at once when the picture is
     lit (Quorvel starts again with it), else when it is. */
  async function chooseHeight(file) {
    let chosen = null;
    if (file) {
      try {
        chosen = await readFile(file);
      } catch (error) {
        Programs.showMessage(`${plainName(file.name)}: the file cannot be read: ${error.message}`);
        return;
      }
      if (kindOf(chosen.bytes) !== 'pcx') {
        const what = seemsToBe(chosen.bytes) || (PhotoFile.isPhoto(chosen.bytes) ? 'a photo' : 'no picture');
        Programs.showMessage(`${chosen.name}: ${what}, not a PCX height picture; the height picture stays as it was`);
        return;
      }
    }
    chosenHeight = chosen;
    ReliefControls.refresh();
    if (lit && picture) {
      await runDemo(Programs.begin());
    } else if (chosen && document.body.dataset.state === 'idle') {
      step(`Height picture ${chosen.name} chosen: now choose the picture it lights.`);
    }
  }

  if (!Programs.served()) {
    step('This page must be served by a web server (see the message).');
    return;
  }
  Programs.setUpControls(() => lit && picture !== null, (state) => {
    keyOverlay.hidden = state !== 'waiting-key';
    /* A key typed into the file chooser just used would be the chooser's
       (it would open again), not the one Harnex waits for. */
    if (state === 'waiting-key' && document.activeElement && document.activeElement.tagName === 'INPUT')
      document.activeElement.blur();
  });
  let keyWaited = false;
  const stateWords = () => {
    const { state, program } = document.body.dataset;
    if (state === 'waiting-key') {
      keyWaited = true;
      step(`The shade table is on the screen: press any key, or tap the picture, to write ${demoFiles.shadeTable}.`);
    } else if (keyWaited && program === 'harnex' && state === 'running') {
      step(`Writing ${demoFiles.shadeTable}…`);
    }
    if (state !== 'waiting-key' && state !== 'running') keyWaited = false;
  };
  new MutationObserver(stateWords).observe(document.body, { attributes: true, attributeFilter: ['data-state'] });

  /* The relief controls (relief-controls.js) import the photo again, or
     light it with a height picture remade from it. */
  ReliefControls.setUp({
    reimport: (job) => runImport(importedPhoto, job).catch((error) => refuse(`${importedPhoto.name}: ${error.message}`, job)),
    relit: (heights, job) => { madeHeight = heights; return runDemo(job, { keepScreen: true }); },
    failed: (job) => failed(importedPhoto.name, job),
    heightChosen: () => chosenHeight !== null,
  });
  document.getElementById('picture').addEventListener('change', (e) => choose(e.target.files[0]));
  document.getElementById('height').addEventListener('change', (e) => chooseHeight(e.target.files[0]));
  const drop = document.getElementById('drop');
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    choose(e.dataTransfer.files[0]);
  });
  /* A tap or click on the picture is the key Harnex waits for. */
  keyOverlay.addEventListener('click', () => Programs.pressKey('Enter'));
  document.getElementById('end').addEventListener('click', Programs.pressRightButton);
  document.getElementById('again').addEventListener('click', () => {
    if (lit && picture) runDemo(Programs.begin());
  });
})();
