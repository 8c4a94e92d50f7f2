// Keeps the whole game, so it plays with no network. A new build has a new version: its files are
// fetched as a whole before it takes over, and the old ones go.
const VERSION = '__VERSION__';
const FILES = __FILES__;
const CACHE = 'pebblewick-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('pebblewick-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((c) => c.match(req, {ignoreSearch: true}).then((hit) => hit || fetch(req))));
});
