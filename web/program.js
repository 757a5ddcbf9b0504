/* program.js - runs Quorvel, Harnex or the photo importer on the page, one run at a time.

   Each run is a fresh instance of the program's module, so it starts with
   zeroed globals like a program loaded by DOS.  The run's files are written
   into the module's file system (its current folder) before main; what the
   program prints goes to the page's text screen, <pre id="console">.

   Everything the page does for the person (a run, a file chosen and
   imported, a refusal) is one job, numbered by begin(); a newer job makes
   every older one stale, and an older one that finishes late must do
   nothing more (isLatest after every await).  A run never overlaps
   another: it asks the program on the screen to quit (the host layer's
   quit request, taken at the program's next service point) and waits for
   its end before its own instance starts, so a burst of requests ends with
   the last one running alone.  document.body.dataset.state tells where
   the latest job is: loading, running, waiting-key (the program waits for
   a key), ended (with data-status), failed, or a page's own (refused);
   data-job is the latest job's number, data-program names the program
   of its latest run, and data-programs counts the instances started and
   not yet ended.

   A job's runs write one after another into the text screen, cleared when
   the next job begins.  A run that fails (a status other than 0, or an
   abort) also says what it printed on standard error in the message box
   (<div id="message" role="alert">, over the picture), and the picture is
   cleared so its last frame does not pass for a result. */
'use strict';

const Programs = (() => {
  const factories = {
    quorvel: () => createQuorvel, harnex: () => createHarnex, 'quorvel-import': () => createQuorvelImport,
  };
  const wasm = {};
  let latest = 0;       /* the newest job's number */
  let current = null;   /* the run on the screen: { finished, display, quitAsked, endAsked } */
  let live = 0;         /* instances started and not yet ended */
  const shown = {};     /* each program's files in its latest run: filesOf(name) */

  function screen() { return document.getElementById('console'); }
  function write(text) { screen().textContent += text + '\n'; }

  /* The message box over the picture: `text` shown (and scrolled into
     sight), or hidden when empty. */
  function showMessage(text) {
    const box = document.getElementById('message');
    if (!box) return;
    box.textContent = text;
    box.hidden = !text;
    if (text) box.scrollIntoView({ block: 'nearest' });
  }

  /* The picture blanked, so a stale frame never looks like a result. */
  function clearScreen() {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
  }

  /* False, after saying how to serve it, when the page was opened as a
     file: the browser fetches the programs and pictures only over http. */
  function served() {
    if (window.location.protocol !== 'file:') return true;
    showMessage('This page must be served by a web server, not opened as a file: the browser loads its ' +
      'programs (.wasm) and pictures only over http. In the source folder run "make web-serve" and open ' +
      'the address it prints, or start any static web server in the site folder (for example ' +
      '"python3 -m http.server" there) and open http://127.0.0.1:8000/ in the browser.');
    document.body.dataset.state = 'failed';
    return false;
  }

  function countLive(change) {
    live += change;
    document.body.dataset.programs = String(live);
  }

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`cannot load ${url}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  /* The display's stop, waking a program resting for input. */
  function stopDisplay(display) {
    display.stop = true;
    display.rouse();
  }

  /* Asks the program on the screen to quit, as a signal would; a display
     not yet open takes the request when it opens. */
  function askToQuit() {
    if (!current) return;
    current.quitAsked = true;
    if (current.display) stopDisplay(current.display);
  }

  /* A new job: every earlier one is stale from now on, and the program on
     the screen is asked to quit.  Returns the job's number. */
  function begin() {
    ++latest;
    askToQuit();
    document.body.dataset.job = String(latest);
    document.body.dataset.state = 'loading';
    delete document.body.dataset.status;
    screen().textContent = '';
    showMessage('');
    return latest;
  }

  function isLatest(job) { return job === latest; }

  /* Resolves once no program is on the screen (each asked to quit). */
  async function stop() {
    while (current) {
      askToQuit();
      await current.finished;
    }
  }

  const stale = Object.freeze({ status: null, module: null, stale: true });

  /* Runs `name` with `args` after writing `files` ({ name: Uint8Array })
     into its folder and setting the environment variables `env`
     ({ NAME: value }) when given, for job `job` (a new one when not given).  Resolves
     when it ends: { status, module, errors }, where module.FS still holds
     the folder and errors are the lines it printed on standard error;
     status is null if it failed to run.  A failed run's lines are in the
     message box.  A job that went stale before its program started
     resolves with { stale: true } and starts nothing.  With keepScreen
     the picture is left as it is until the program draws (a relight
     replacing a lit frame by the next one); a failed run still blanks it. */
  async function run(name, args, files, job = begin(), { env = {}, keepScreen = false } = {}) {
    shown[name] = files;
    await stop();
    if (!isLatest(job)) return stale;
    let settle;
    const record = { display: null, quitAsked: false, endAsked: false };
    record.finished = new Promise((resolve) => {
      settle = (result) => {
        if (current === record) current = null;
        resolve(result);
      };
    });
    current = record;
    if (!keepScreen) clearScreen();
    try {
      if (!wasm[name]) wasm[name] = await fetchBytes(`${name}.wasm`);
    } catch (error) {
      settle({ status: null, module: null });
      if (!isLatest(job)) return stale;
      write(error.message);
      showMessage(error.message);
      document.body.dataset.state = 'failed';
      return { status: null, module: null, errors: [error.message] };
    }
    if (!isLatest(job)) {
      settle(stale);
      return stale;
    }
    const errors = [];
    let ended = false;
    const end = (result) => {
      if (ended) return;
      ended = true;
      countLive(-1);
      settle(result);
    };
    const module = {
      canvas: document.getElementById('screen'),
      arguments: args,
      wasmBinary: wasm[name],
      /* A program asked to quit for a newer job says its last words to
         nobody. */
      print: (text) => { if (isLatest(job)) write(text); },
      printErr: (text) => {
        errors.push(text);
        if (isLatest(job)) write(text);
      },
      preRun: [(m) => {
        for (const [file, bytes] of Object.entries(files)) m.FS.writeFile(file, bytes);
        /* A program that reads no environment (the importer) has no ENV. */
        if (Object.keys(env).length) Object.assign(m.ENV, env);
        if (!isLatest(job)) return;
        document.body.dataset.state = 'running';
        document.body.dataset.program = name;
      }],
      /* The display (display_web.cpp) says when the program starts and
         stops waiting for a key. */
      onKeyWait: (waiting) => {
        if (isLatest(job) && !record.quitAsked) document.body.dataset.state = waiting ? 'waiting-key' : 'running';
      },
      onExit: (status) => end({ status, module, errors }),
      onAbort: (what) => {
        errors.push(`${name} stopped: ${what}`);
        if (isLatest(job)) write(errors.at(-1));
        end({ status: null, module, errors });
      },
    };
    /* The display (display_web.cpp) keeps its record here; a quit or End
       asked for before it opened reaches it as it opens. */
    Object.defineProperty(module, 'webDisplay', {
      configurable: true,
      get: () => record.display,
      set: (display) => {
        record.display = display;
        if (!display) return;
        if (record.quitAsked) stopDisplay(display);
        if (record.endAsked) clickRight(display);
      },
    });
    countLive(1);
    factories[name]()(module).catch((error) => {
      errors.push(`${name} could not start: ${error}`);
      write(errors.at(-1));
      end({ status: null, module, errors });
    });
    const result = await record.finished;
    if (!isLatest(job)) return stale;
    if (result.status !== 0) {
      clearScreen();
      showMessage(result.errors.join('\n') || `${name} ended with status ${result.status}`);
    }
    if (result.status === null) {
      document.body.dataset.state = 'failed';
    } else {
      document.body.dataset.state = 'ended';
      document.body.dataset.status = String(result.status);
    }
    return result;
  }

  /* A right click as the canvas queues one (display_web.cpp): DOM button
     2 pressed and released. */
  function clickRight(display) {
    display.post([2, 2, 0, '', '']);
    display.post([3, 2, 0, '', '']);
  }

  /* What the right mouse button does, for pages without one: to the
     program on the screen, as soon as it shows its display. */
  function pressRightButton() {
    if (!current) return;
    if (current.display) clickRight(current.display);
    else current.endAsked = true;
  }

  /* A key press, for pages without a keyboard: queued as the keyboard's
     are, a KeyboardEvent's key with no place, location or modifiers; the
     program applies the PC's rules to it. */
  function pressKey(key) {
    const display = current && current.display;
    if (display) display.post([4, 0, 0, key, '']);
  }

  /* Resolves after the browser has painted what the page shows now: the
     second animation frame from here comes after one paint. */
  function painted() {
    return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));
  }

  /* The largest whole scale of 320 x 240 that fits the stage's width (the
     page's, less its margins) and
     the window's height below the stage's top (leaving room for the
     controls under it), else the largest 4:3 box that does. */
  function fitScreen() {
    const canvas = document.getElementById('screen');
    const stage = document.getElementById('stage');
    const full = document.fullscreenElement === stage;
    const width = full ? window.innerWidth : stage.clientWidth;
    const height = full ? window.innerHeight : Math.max(240, window.innerHeight - stage.offsetTop - 60);
    const scale = Math.floor(Math.min(width / 320, height / 240));
    const boxWidth = scale >= 1 ? 320 * scale : Math.min(width, (height * 4) / 3);
    canvas.style.width = `${boxWidth}px`;
    canvas.style.height = `${(boxWidth * 3) / 4}px`;
  }

  /* Shows each of the page's controls only while it can act: End while a
     program runs, Run again when canRepeat() says there is something to
     repeat and nothing runs; refresh() is also called on every change of
     the page's state. */
  function setUpControls(canRepeat, refresh = () => {}) {
    const end = document.getElementById('end');
    const again = document.getElementById('again');
    const update = () => {
      const state = document.body.dataset.state;
      const busy = state === 'running' || state === 'waiting-key';
      end.hidden = !busy;
      again.hidden = busy || state === 'loading' || !canRepeat();
      refresh(state);
    };
    new MutationObserver(update).observe(document.body, { attributes: true,
      attributeFilter: ['data-state', 'data-status', 'data-program'] });
    update();
    return update;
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

  countLive(0);
  /* The display's count of its turns and of the program frames drawn by
     then, and whether the program rests for input (display_web.cpp), for
     the page's tests: { turns, frames, resting }. */
  function displayCounts() {
    const display = current && current.display;
    return display ? { turns: display.turns || 0, frames: display.programFrames || 0, resting: !!display.resting } : null;
  }

  /* The files `name`'s latest run was given ({ name: Uint8Array }), or null. */
  const filesOf = (name) => shown[name] || null;

  return { begin, isLatest, run, stop, filesOf, write, showMessage, clearScreen, served, fetchBytes, pressRightButton, pressKey,
    painted, setUpScreen, setUpControls, displayCounts };
})();
