/* service-worker.js - the whole site kept in the browser, so both pages,
   their programs and the demo's pictures run offline.

   The build writes in the site's version (a hash of every file in it, see
   site_version.cmake) and the list of its files.  Each version is one
   cache, "quorvel-site-VERSION", filled whole from the network on install
   or not at all: a file that cannot be fetched or stored (offline, a
   quota) fails the install, the partial cache is deleted, and the pages
   hear why ({ type: 'offline-failed', reason }); the older worker, if
   any, goes on serving its own complete set.

   A page is served by one version from its load to its end: a new worker
   waits while a page of the old one is open (the old one keeps serving
   that page's programs from its own cache), and takes over once none is,
   or when asked ({ type: 'take-over' }) by the one window of the site
   left, which then loads again from the new set; asked by one of several,
   it answers { type: 'other-windows' } and waits on.  On taking over it
   deletes every older version's cache.  On a first visit nothing older is
   there to mix with, so it takes over the open pages at once.

   Every GET of this origin is answered from the cache when the file is in
   the set (a folder's address by its index.html), else from the network. */
'use strict';

const version = '@SITE_VERSION@';
const files = [
@SITE_FILES@];
const prefix = 'quorvel-site-';
const cacheName = prefix + version;

/* To every window of the site, controlled or not. */
async function tell(message) {
  for (const client of await self.clients.matchAll({ type: 'window', includeUncontrolled: true }))
    client.postMessage(message);
}

function describe(error) {
  return error && error.name ? `${error.name}: ${error.message}` : String(error);
}

async function install() {
  try {
    const cache = await caches.open(cacheName);
    /* Past the browser's HTTP cache, so every file is this build's. */
    await cache.addAll(files.map((file) => new Request(file, { cache: 'reload' })));
  } catch (error) {
    await caches.delete(cacheName).catch(() => {});
    await tell({ type: 'offline-failed', version, reason: describe(error) });
    throw error;
  }
  if (!self.registration.active) await self.skipWaiting();
}

async function activate() {
  for (const name of await caches.keys())
    if (name.startsWith(prefix) && name !== cacheName) await caches.delete(name);
  await self.clients.claim();
  await tell({ type: 'offline-ready', version });
}

self.addEventListener('install', (event) => event.waitUntil(install()));
self.addEventListener('activate', (event) => event.waitUntil(activate()));

self.addEventListener('message', (event) => {
  if (!event.data || event.data.type !== 'take-over') return;
  /* Not awaited: the activation it starts may wait for this very event
     to end. */
  event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((windows) => {
    if (windows.length <= 1) self.skipWaiting();
    else if (event.source) event.source.postMessage({ type: 'other-windows', count: windows.length });
  }));
});

/* The file of the set `url` names, as a path from the worker's folder;
   null for anything else. */
function fileOf(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  let path;
  try {
    path = decodeURIComponent(url.pathname.slice(scope.pathname.length));
  } catch {
    return null;
  }
  if (path === '' || path.endsWith('/')) path += 'index.html';
  return files.includes(path) ? path : null;
}

async function answer(request, file) {
  const cache = await caches.open(cacheName);
  const kept = await cache.match(file);
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const file = fileOf(new URL(event.request.url));
  if (file) event.respondWith(answer(event.request, file));
});
