/* gif-button.js - "Save a loop as GIF" on both pages.

   Records one loop of the light path over the picture the demo last showed
   (its files as Programs.filesOf('quorvel') has them: the default pictures,
   a PCX with its table, an imported photo) and offers it as quorvel.gif.
   The GIF is made by the demo's own recorder, as the command line makes
   it: a second instance of the demo's module, apart from the one on the
   screen, run headless with QUORVEL_LIGHT=path, QUORVEL_RECORD=/quorvel.gif
   and QUORVEL_RECORD_LOOP=1, which ends by itself once the loop is drawn
   (the loop's 4 seconds, as the path is paced by the clock).  The one on
   the screen runs on meanwhile.

   One recording at a time: a click while one is under way does nothing.
   document.body.dataset.gif says where it is (recording, saved, failed)
   and data-gif-runs counts the recordings started, for the page's tests;
   <span id="gif-status"> says it to the person.  The button shows once the
   demo has run. */
'use strict';

(() => {
  const button = document.getElementById('save-gif');
  const status = document.getElementById('gif-status');
  if (!button) return;
  let recording = false;
  let runs = 0;

  const say = (text) => { if (status) status.textContent = text; };

  /* Shown from the demo's first run on; greyed while a recording is made. */
  const update = () => {
    button.hidden = !Programs.filesOf('quorvel');
    button.disabled = recording;
  };
  new MutationObserver(update).observe(document.body, { attributes: true,
    attributeFilter: ['data-state', 'data-program'] });
  update();

  /* The demo's module run headless on `files`; resolves with the GIF's
     bytes, or rejects with what it said on standard error. */
  function recordLoop(files) {
    return new Promise((resolve, reject) => {
      const errors = [];
      let module = null;
      createQuorvel({
        arguments: [],
        print: () => {},
        printErr: (text) => errors.push(text),
        preRun: [(m) => {
          module = m;
          for (const [name, bytes] of Object.entries(files)) m.FS.writeFile(name, bytes);
          Object.assign(m.ENV, { QUORVEL_VIDEO: 'headless', QUORVEL_LIGHT: 'path', QUORVEL_RECORD: '/quorvel.gif',
            QUORVEL_RECORD_LOOP: '1' });
        }],
        onExit: (code) => {
          if (code !== 0) {
            reject(new Error(errors.join('\n') || `the recording ended with status ${code}`));
            return;
          }
          try {
            /* The page's file system honours the durable write's mode bits, which give the page none. */
            module.FS.chmod('/quorvel.gif', 0o644);
            resolve(module.FS.readFile('/quorvel.gif'));
          } catch (error) {
            reject(new Error(`the recording wrote no GIF (${error.message}) ${errors.join('\n')}`));
          }
        },
        onAbort: (what) => reject(new Error(`the recording stopped: ${what}`)),
      }).catch(reject);
    });
  }

  /* The bytes offered as the download quorvel.gif; the link stays for a
     second save. */
  function offer(bytes) {
    const link = document.getElementById('gif-download') || document.createElement('a');
    if (link.href) URL.revokeObjectURL(link.href);
    link.id = 'gif-download';
    link.className = 'button';
    link.download = 'quorvel.gif';
    link.textContent = 'quorvel.gif';
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/gif' }));
    if (!link.parentNode) button.parentNode.insertBefore(link, status ? status.nextSibling : button.nextSibling);
    link.click();
  }

  button.addEventListener('click', async () => {
    const files = Programs.filesOf('quorvel');
    if (recording || !files) return;
    recording = true;
    document.body.dataset.gifRuns = String(++runs);
    document.body.dataset.gif = 'recording';
    update();
    say('Recording one loop of the light (4 seconds)…');
    try {
      const bytes = await recordLoop(files);
      offer(bytes);
      say(`quorvel.gif: one loop, ${Math.round(bytes.length / 1024)} KB`);
      document.body.dataset.gif = 'saved';
    } catch (error) {
      say(`No GIF: ${error.message}`);
      document.body.dataset.gif = 'failed';
    } finally {
      recording = false;
      update();
    }
  });
})();
