/* program.js - runs Quorvel, Harnex or the photo importer on the page, one run at a time.

   Each run is a fresh instance of the program's module, so it starts with
   zeroed globals like a program loaded by DOS.  The run's files are written
   into the module's file system (its current folder) before main; what the
   program prints goes to the page's text screen, <pre id="console">.  A
   new run first stops the one before it.  document.body.dataset.state
   tells where the page is: loading, running, ended (with data-status) or
   failed. */
'use strict';

const Programs = (() => {
  const factories = {
    quorvel: () => createQuorvel, harnex: () => createHarnex, 'quorvel-import': () => createQuorvelImport,
  };
  const wasm = {};
  let current = null;   /* { module, finished } */

  function screen() { return document.getElementById('console'); }
  function write(text) { screen().textContent += text + '\n'; }

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`cannot load ${url}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  /* Asks a running program to stop (as a signal would) and waits for it. */
  async function stop() {
    if (!current) return;
    const { module, finished } = current;
    if (module.webDisplay) module.webDisplay.stop = true;
    await finished;
  }

  /* Runs `name` with `args` after writing `files` ({ name: Uint8Array })
     into its folder.  Resolves when it ends: { status, module }, where
     module.FS still holds the folder; status is null if it failed. */
  async function run(name, args, files) {
    await stop();
    document.body.dataset.state = 'loading';
    delete document.body.dataset.status;
    screen().textContent = '';
    try {
      if (!wasm[name]) wasm[name] = await fetchBytes(`${name}.wasm`);
    } catch (error) {
      write(error.message);
      document.body.dataset.state = 'failed';
      return { status: null, module: null };
    }
    let settle;
    const finished = new Promise((resolve) => { settle = resolve; });
    const module = {
      canvas: document.getElementById('screen'),
      arguments: args,
      wasmBinary: wasm[name],
      print: write,
      printErr: write,
      preRun: [(m) => {
        for (const [file, bytes] of Object.entries(files)) m.FS.writeFile(file, bytes);
        document.body.dataset.state = 'running';
      }],
      onExit: (status) => settle({ status, module }),
      onAbort: (what) => {
        write(`${name} stopped: ${what}`);
        settle({ status: null, module });
      },
    };
    current = { module, finished };
    factories[name]()(module).catch((error) => {
      write(`${name} could not start: ${error}`);
      settle({ status: null, module });
    });
    const result = await finished;
    if (current && current.module === module) current = null;
    if (result.status === null) {
      document.body.dataset.state = 'failed';
    } else {
      document.body.dataset.state = 'ended';
      document.body.dataset.status = String(result.status);
    }
    return result;
  }

  /* What the right mouse button does, for pages without one. */
  function pressRightButton() {
    if (current && current.module.webDisplay) current.module.webDisplay.clicked |= 2;
  }

  /* A key press, for pages without a keyboard. */
  function pressKey(code) {
    const display = current && current.module.webDisplay;
    if (display && display.keys.length < 15) display.keys.push(code);
  }

  /* The largest whole scale of 320 x 240 that fits the stage's width and
     the window's height below the stage's top (leaving room for the
     controls under it), else the largest 4:3 box that does. */
  function fitScreen() {
    const canvas = document.getElementById('screen');
    const stage = document.getElementById('stage');
    const full = document.fullscreenElement === stage;
    const width = full ? window.innerWidth : stage.parentElement.clientWidth;
    const height = full ? window.innerHeight : Math.max(240, window.innerHeight - stage.offsetTop - 60);
    const scale = Math.floor(Math.min(width / 320, height / 240));
    const boxWidth = scale >= 1 ? 320 * scale : Math.min(width, (height * 4) / 3);
    canvas.style.width = `${boxWidth}px`;
    canvas.style.height = `${(boxWidth * 3) / 4}px`;
  }

  function setUpScreen() {
    const stage = document.getElementById('stage');
    window.addEventListener('resize', fitScreen);
    document.addEventListener('fullscreenchange', fitScreen);
    document.getElementById('fullscreen').addEventListener('click', () => {
      if (document.fullscreenElement) document.exitFullscreen();
      else if (stage.requestFullscreen) stage.requestFullscreen().catch((e) => write(`fullscreen: ${e.message}`));
    });
    fitScreen();
  }

  return { run, stop, write, fetchBytes, pressRightButton, pressKey, setUpScreen };
})();
