/* harnex-page.js - harnex.html: the person's picture through Harnex, the
   table as a download, then Quorvel lit with that picture and table. */
'use strict';

(() => {
  Programs.setUpScreen();
  const download = document.getElementById('download');
  const demoButton = document.getElementById('demo');
  const againButton = document.getElementById('again');
  let picture = null;   /* { name, bytes } */
  let height = null;
  let table = null;
  let last = null;      /* the run "Run again" repeats */

  /* Only a plain file name reaches the program's folder. */
  function plainName(name) {
    const base = name.replace(/^.*[\\/]/, '').replace(/[^A-Za-z0-9._-]/g, '_');
    return base && base !== '.' && base !== '..' ? base : 'picture.pcx';
  }

  async function readFile(file) {
    return { name: plainName(file.name), bytes: new Uint8Array(await file.arrayBuffer()) };
  }

  async function runGenerator() {
    last = runGenerator;
    againButton.disabled = false;
    download.hidden = true;
    demoButton.disabled = true;
    if (download.href) URL.revokeObjectURL(download.href);
    table = null;
    const { status, module } = await Programs.run('harnex', [picture.name], { [picture.name]: picture.bytes });
    if (status !== 0) return;
    /* This file system starts with a umask of 0777, so the program's new
       file has no permission bits; its bytes are what matter here. */
    module.FS.chmod('FOG.TBL', 0o644);
    table = module.FS.readFile('FOG.TBL');
    download.href = URL.createObjectURL(new Blob([table], { type: 'application/octet-stream' }));
    download.hidden = false;
    demoButton.disabled = false;
  }

  async function runDemo() {
    last = runDemo;
    const heightBytes = height ? height.bytes : await Programs.fetchBytes('data/vf2bw.pcx');
    await Programs.run('quorvel', [], { 'vf2.pcx': picture.bytes, 'vf2bw.pcx': heightBytes, 'fog.tbl': table });
  }

  async function choose(file) {
    if (!file) return;
    picture = await readFile(file);
    await runGenerator();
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
