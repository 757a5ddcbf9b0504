/* harnex-page.js - harnex.html: the person's picture through Harnex, the
   table as a download, then Quorvel lit with that picture and table.  A
   photo (PNG, JPEG, GIF, WebP) goes through the importer instead: the
   browser decodes it, the importer makes the colour and height pictures
   and the table from its pixels, and Quorvel lights it at once. */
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

  /* The importer's bound; it refuses larger pictures itself, by their size,
     so the page need not draw one to hand it over. */
  const photoMaxPixels = 50000000;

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
    const starts = (magic, at = 0) => magic.length + at <= bytes.length &&
      [...magic].every((c, i) => bytes[at + i] === (typeof c === 'number' ? c : c.charCodeAt(0)));
    if (bytes.length > 0 && bytes[0] === 0x0a) return 'pcx';
    if (starts([0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a]) || starts([0xff, 0xd8, 0xff]) ||
        starts('GIF87a') || starts('GIF89a') || (starts('RIFF') && starts('WEBP', 8))) return 'photo';
    return null;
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

  /* A file neither program can take, said on the text screen; the page's
     state then reads "refused". */
  async function refuse(message) {
    await Programs.stop();
    forgetResults();
    picture = null;
    last = null;
    againButton.disabled = true;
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

  async function runGenerator() {
    last = runGenerator;
    againButton.disabled = false;
    forgetResults();
    const { status, module } = await Programs.run('harnex', [picture.name], { [picture.name]: picture.bytes });
    if (status !== 0) return;
    table = madeFile(module, 'FOG.TBL');
    link(download, table);
    demoButton.disabled = false;
  }

  /* The photo's pixels as the browser shows it: turned upright by its
     orientation tag, 8-bit RGBA rows; none for a picture above the
     importer's bound, which it then refuses by its size.  Null (after
     saying why) when the browser cannot decode it. */
  async function decodePhoto(photo) {
    let bitmap;
    try {
      bitmap = await createImageBitmap(new Blob([photo.bytes]), { imageOrientation: 'from-image', premultiplyAlpha: 'none' });
    } catch (error) {
      await refuse(`${photo.name}: the picture could not be decoded (damaged or truncated?): ${error.message}`);
      return null;
    }
    const { width, height: rows } = bitmap;
    if (width * rows > photoMaxPixels) {
      bitmap.close();
      return { width, height: rows, rgba: new Uint8Array(0) };
    }
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = rows;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    const rgba = new Uint8Array(context.getImageData(0, 0, width, rows).data.buffer);
    return { width, height: rows, rgba };
  }

  async function runImport(photo) {
    last = () => runImport(photo);
    againButton.disabled = false;
    forgetResults();
    const pixels = await decodePhoto(photo);
    if (!pixels) return;
    const { status, module } = await Programs.run('quorvel-import',
      [photo.name, String(pixels.width), String(pixels.height)], { [photo.name]: pixels.rgba });
    if (status !== 0) return;
    picture = { name: 'vf2.pcx', bytes: madeFile(module, 'vf2.pcx') };
    madeHeight = madeFile(module, 'vf2bw.pcx');
    table = madeFile(module, 'FOG.TBL');
    link(download, table);
    link(importDownloads[0], picture.bytes);
    link(importDownloads[1], madeHeight);
    demoButton.disabled = false;
    await runDemo();
  }

  async function runDemo() {
    last = runDemo;
    const heightBytes = height ? height.bytes : madeHeight || await Programs.fetchBytes('data/vf2bw.pcx');
    await Programs.run('quorvel', [], { 'vf2.pcx': picture.bytes, 'vf2bw.pcx': heightBytes, 'fog.tbl': table });
  }

  async function choose(file) {
    if (!file) return;
    const chosen = await readFile(file);
    const kind = kindOf(chosen.bytes);
    if (kind === 'photo') {
      await runImport(chosen);
    } else if (kind === 'pcx') {
      picture = chosen;
      await runGenerator();
    } else {
      await refuse(`${chosen.name}: not a picture this page takes (a 256-colour PCX, or a PNG, JPEG, GIF or WebP photo)`);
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
  document.getElementById('key').addEventListener('click', () => Programs.pressKey(13));
  document.getElementById('end').addEventListener('click', Programs.pressRightButton);
  demoButton.addEventListener('click', runDemo);
  againButton.addEventListener('click', () => last && last());
})();
