/* offline.js - both pages: the site kept for use offline by its service
   worker (service-worker.js), and what became of that said in the page.

   The worker is registered once the page has loaded.  A line under the
   controls (#offline, a status) says when the site could not be kept (the
   worker's reason: offline before the first visit was kept, a storage
   quota, ...; the site still runs while online) and when a new version is
   ready, with a button that takes it (the page loads again from the new
   set); the new version also takes over by itself once no page of the
   old one is left open.  A page opened as a file, or from an address the
   browser gives no service worker (plain http other than this computer),
   says nothing: the page's own messages cover it.

   document.documentElement.dataset.offline tells where it is: saving (the
   first set is being fetched), ready (this page is served by a complete
   set), failed, update-ready (a newer set waits), unavailable (no worker
   here).  Offline.ready resolves once a worker with a complete set is
   active for the site (and controls the page, unless it was loaded past
   the worker by a forced reload), for the tests; it never rejects. */
'use strict';

const Offline = (() => {
  let resolveReady;
  const ready = new Promise((resolve) => { resolveReady = resolve; });

  function state(name) { document.documentElement.dataset.offline = name; }

  /* The line under the controls: `text`, with a button when `action` is
     given ({ label, run }); hidden when text is empty. */
  function say(text, action) {
    let line = document.getElementById('offline');
    if (!line) {
      line = document.createElement('p');
      line.id = 'offline';
      line.className = 'hint';
      line.setAttribute('role', 'status');
      const controls = document.querySelector('.controls');
      if (controls) controls.after(line);
      else document.body.append(line);
    }
    line.textContent = text;
    line.hidden = !text;
    if (action) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = action.label;
      button.addEventListener('click', action.run);
      line.append(' ', button);
    }
  }

  let hadController = false;   /* the page was loaded from a kept set */
  let lastRegistration = null;

  function failed(reason) {
    state('failed');
    if (hadController) say(`The new version of this site could not be kept for use offline (${reason}); this one stays.`);
    else say(`This site could not be kept for use offline (${reason}); it still runs while online.`);
  }

  let asked = false;   /* this page asked the new version to take over */

  /* Asks the waiting worker to take over; the page loads again when it has. */
  function takeOver(registration) {
    if (!registration.waiting) return;
    asked = true;
    registration.waiting.postMessage({ type: 'take-over' });
  }

  function offerUpdate(registration) {
    state('update-ready');
    say('A new version of this site is ready.', { label: 'Use it now', run: () => takeOver(registration) });
  }

  /* Follows a worker being installed to its end. */
  function follow(worker, registration) {
    worker.addEventListener('statechange', () => {
      if (worker.state === 'installed' && hadController) offerUpdate(registration);
      if (worker.state === 'redundant' && ['saving', 'ready'].includes(document.documentElement.dataset.offline))
        failed('its files could not all be fetched and stored');
    });
  }

  async function start() {
    const container = navigator.serviceWorker;
    if (!container || window.location.protocol === 'file:') {
      state('unavailable');
      return;
    }
    hadController = container.controller !== null;
    state(hadController ? 'ready' : 'saving');
    container.addEventListener('message', (event) => {
      const message = event.data || {};
      if (message.type === 'offline-failed') failed(message.reason);
      else if (message.type === 'other-windows') {
        const others = message.count - 1;
        say(`A new version of this site is ready: close ${others === 1 ? 'its other tab or window' : `its ${others} other tabs or windows`} first.`,
          { label: 'Use it now', run: () => takeOver(lastRegistration) });
      }
    });
    container.startMessages();
    /* From one version to the next: the page's files are the new set's. */
    container.addEventListener('controllerchange', () => {
      if (hadController && asked) window.location.reload();
      else if (hadController) say('This page was loaded from an older version of this site: load it again.');
      else if (container.controller) {
        state('ready');
        resolveReady();
      }
    });
    let registration;
    try {
      registration = await container.register('service-worker.js');
      lastRegistration = registration;
    } catch (error) {
      failed(error.message);
      return;
    }
    if (registration.installing) follow(registration.installing, registration);
    registration.addEventListener('updatefound', () => follow(registration.installing, registration));
    /* Loaded past the worker (a forced reload): the set is kept all the same. */
    if (hadController || (registration.active && !registration.installing && !registration.waiting)) {
      state('ready');
      resolveReady();
    }
    if (registration.waiting && hadController) offerUpdate(registration);
  }

  if (document.readyState === 'complete') start();
  else window.addEventListener('load', () => start());
  return { ready };
})();
