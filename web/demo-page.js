/* demo-page.js - index.html: Quorvel on the default pictures. */
'use strict';

(async () => {
  Programs.setUpScreen();
  const names = ['vf2bw.pcx', 'vf2.pcx', 'FOG.TBL', 'font.pcx'];
  let files;
  try {
    const bytes = await Promise.all(names.map((n) => Programs.fetchBytes(`data/${n}`)));
    files = Object.fromEntries(names.map((n, i) => [n, bytes[i]]));
  } catch (error) {
    Programs.write(String(error.message));
    document.body.dataset.state = 'failed';
    return;
  }
  const start = () => Programs.run('quorvel', [], files);
  document.getElementById('end').addEventListener('click', Programs.pressRightButton);
  document.getElementById('again').addEventListener('click', start);
  start();
})();
