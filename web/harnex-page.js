/* harnex-page.js - harnex.html: the person's picture through Harnex, the
   table as a download, then Quorvel lit with that picture and table.  A
   photo (PNG, JPEG, GIF, WebP) goes through the importer instead: its size
   is checked from its header, the browser decodes it as stored, the
   importer turns it upright and makes the colour and height pictures and
   the table from its pixels, and Quorvel lights it at once.  The last file
   chosen wins. */
'use strict';

(() => {
  Programs.setUpScreen();
  const download = document.getElementById('download');
  const importDownloads = [document.getElementById('download-picture'), document.getElementById('download-height')];
  const demoButton = document.getElementById('demo');
  const againButton = document.getElementById('again');
  let picture = null;   /* { name, bytes } */
  let height = null;
  let madeHeight = null; /* the height picture an import made */
  let table = null;
  let last = null;      /* the run "Run again" repeats */
  /* The demo's files as demo/demo_files.h names them; the build writes the
     names in. */
  const demoFiles = {
    heightPicture: '@QUORVEL_HEIGHT_PICTURE_NAME@',
    colourPicture: '@QUORVEL_COLOUR_PICTURE_NAME@',
    shadeTable: '@QUORVEL_SHADE_TABLE_NAME@',
    shadeTableAsOpened: '@QUORVEL_SHADE_TABLE_NAME_AS_OPENED@',
  };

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

  function link(anchor, bytes) {
    if (anchor.href) URL.revokeObjectURL(anchor.href);
    anchor.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    anchor.hidden = false;
  }

  function forgetResults() {
    for (const anchor of [download, ...importDownloads]) {
      anchor.hidden = true;
      if (anchor.href) URL.revokeObjectURL(anchor.href);
      anchor.removeAttribute('href');
    }
    demoButton.disabled = true;
    table = null;
    madeHeight = null;
  }

  /* What the page is busy with, beside the text screen; empty when idle. */
  function note(text) {
    const element = document.getElementById('note');
    element.textContent = text;
    element.hidden = !text;
  }

  /* A file neither program can take, said on the text screen; the page's
     state then reads "refused". */
  async function refuse(message, job) {
    await Programs.stop();
    if (!Programs.isLatest(job)) return;
    forgetResults();
    picture = null;
    last = null;
    againButton.disabled = true;
    note('');
    document.getElementById('console').textContent = '';
    Programs.write(message);
    delete document.body.dataset.status;
    document.body.dataset.state = 'refused';
  }

  /* A file the program made; this file system starts with a umask of 0777,
     so it has no permission bits, and its bytes are what matter here. */
  function madeFile(module, name) {
    module.FS.chmod(name, 0o644);
    return module.FS.readFile(name);
  }

  async function runGenerator(job) {
    last = runGenerator;
    againButton.disabled = false;
    forgetResults();
    const { status, module } = await Programs.run('harnex', [picture.name], { [picture.name]: picture.bytes }, job);
    if (status !== 0) return;
    table = madeFile(module, demoFiles.shadeTable);
    link(download, table);
    demoButton.disabled = false;
  }

  /* The photo's pixels as the file stores them (not turned: the importer
     turns them by the orientation the file records), 8-bit RGBA rows.
     Null (after saying why) when the browser cannot decode it, or when the
     job went stale meanwhile. */
  async function decodePhoto(photo, job) {
    let bitmap;
    try {
      /* With the file's orientation records hidden the browser has nothing
         to turn it by (Chromium 156 takes imageOrientation 'none' for
         'from-image', so the option alone would not do). */
      bitmap = await createImageBitmap(new Blob([PhotoFile.withoutOrientation(photo.bytes)]),
        { imageOrientation: 'from-image', premultiplyAlpha: 'none' });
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

  /* The importer on the photo: its size checked from the file's header
     first (the importer's own bound and words, before the browser takes
     memory to decode it), then decoded and imported, and lit. */
  async function runImport(photo, job) {
    last = (again) => runImport(photo, again);
    againButton.disabled = false;
    forgetResults();
    note(`Importing ${photo.name}…`);
    try {
      const size = PhotoFile.storedSize(photo.bytes);
      if (size) {
        const checked = await Programs.run('quorvel-import', [photo.name, String(size.width), String(size.height)],
          { [photo.name]: photo.bytes }, job);
        if (checked.status !== 0) return;
        /* Not ended: the import goes on. */
        document.body.dataset.state = 'loading';
        delete document.body.dataset.status;
      }
      /* The note is on the screen before the heavy work starts. */
      await Programs.painted();
      if (!Programs.isLatest(job)) return;
      const pixels = await decodePhoto(photo, job);
      if (!pixels) return;
      const pixelFile = `${photo.name}.rgba`;
      const { status, module } = await Programs.run('quorvel-import',
        [photo.name, String(pixels.width), String(pixels.height), pixelFile],
        { [photo.name]: photo.bytes, [pixelFile]: pixels.rgba }, job);
      if (status !== 0) return;
      picture = { name: demoFiles.colourPicture, bytes: madeFile(module, demoFiles.colourPicture) };
      madeHeight = madeFile(module, demoFiles.heightPicture);
      table = madeFile(module, demoFiles.shadeTable);
    } finally {
      if (Programs.isLatest(job)) note('');
    }
    link(download, table);
    link(importDownloads[0], picture.bytes);
    link(importDownloads[1], madeHeight);
    demoButton.disabled = false;
    await runDemo(job);
  }

  async function runDemo(job) {
    last = runDemo;
    const heightBytes = height ? height.bytes
      : madeHeight || await Programs.fetchBytes(`data/${demoFiles.heightPicture}`);
    if (!Programs.isLatest(job)) return;
    await Programs.run('quorvel', [], {
      [demoFiles.colourPicture]: picture.bytes,
      [demoFiles.heightPicture]: heightBytes,
      [demoFiles.shadeTableAsOpened]: table,
    }, job);
  }

  /* The last file chosen wins: each choice is a job of its own, and an
     earlier one still reading, decoding or importing is dropped. */
  async function choose(file) {
    if (!file) return;
    const job = Programs.begin();
    note('');
    let chosen;
    try {
      chosen = await readFile(file);
    } catch (error) {
      await refuse(`${plainName(file.name)}: the file cannot be read: ${error.message}`, job);
      return;
    }
    if (!Programs.isLatest(job)) return;
    const kind = kindOf(chosen.bytes);
    if (kind === 'photo') {
      await runImport(chosen, job);
    } else if (kind === 'pcx') {
      picture = chosen;
      await runGenerator(job);
    } else {
      await refuse(`${chosen.name}: not a picture this page takes (a 256-colour PCX, or a PNG, JPEG, GIF or WebP photo)`, job);
    }
  }

  document.getElementById('picture').addEventListener('change', (e) => choose(e.target.files[0]));
  document.getElementById('height').addEventListener('change', async (e) => {
    height = e.target.files[0] ? await readFile(e.target.files[0]) : null;
  });
  const drop = document.getElementById('drop');
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    choose(e.dataTransfer.files[0]);
  });
  document.getElementById('key').addEventListener('click', () => Programs.pressKey('Enter'));
  document.getElementById('end').addEventListener('click', Programs.pressRightButton);
  demoButton.addEventListener('click', () => runDemo(Programs.begin()));
  againButton.addEventListener('click', () => last && last(Programs.begin()));
})();
