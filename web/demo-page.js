/* demo-page.js - index.html: Quorvel on the default pictures. */
'use strict';

(async () => {
  Programs.setUpScreen();
  /* There is always the demo to run again once it stops. */
  Programs.setUpControls(() => true);
  if (!Programs.served()) return;
  /* The demo's files as demo/demo_files.h names them (the build writes the
     names in), and the toolkit's font. */
  const names = ['@QUORVEL_HEIGHT_PICTURE_NAME@', '@QUORVEL_COLOUR_PICTURE_NAME@', '@QUORVEL_SHADE_TABLE_NAME@',
    'font.pcx'];
  let files;
  try {
    const bytes = await Promise.all(names.map((n) => Programs.fetchBytes(`data/${n}`)));
    files = Object.fromEntries(names.map((n, i) => [n, bytes[i]]));
  } catch (error) {
    Programs.write(String(error.message));
    Programs.showMessage(`The demo's pictures could not be loaded: ${error.message}`);
    document.body.dataset.state = 'failed';
    return;
  }
  /* The light moves by itself until the pointer moves over the picture;
     ?light=pointer gives the command line's default, the pointer alone. */
  const light = new URLSearchParams(window.location.search).get('light') === 'pointer' ? {} : { QUORVEL_LIGHT: 'path' };
  const start = () => Programs.run('quorvel', [], files, undefined, { env: light });
  document.getElementById('end').addEventListener('click', Programs.pressRightButton);
  document.getElementById('again').addEventListener('click', start);
  start();
})();
