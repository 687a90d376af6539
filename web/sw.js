// Offline play: the build's files are cached on the first visit and served from the cache after.
// The cache's name carries the build's hash, so a new build installs beside the old one and
// replaces it when it activates.
'use strict';
const CACHE = 'drubble-@BUILD_HASH@';
const FILES = @BUILD_FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('drubble-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  // Other sites (house ads and their pictures) always go to the network.
  if (url.origin !== self.location.origin) return;
  if (url.pathname.endsWith('/settings.json') || !FILES.some((f) => new URL(f, self.location).pathname === url.pathname)) {
    // Not part of the build (settings, recordings): the network first, the last copy when offline.
    event.respondWith(fetch(request).then((res) => {
      if (res.ok) {
        const copy = res.clone();
        caches.open(CACHE).then((c) => c.put(request, copy));
      }
      return res;
    }).catch(() => caches.open(CACHE).then((c) => c.match(request, { ignoreSearch: true }))
      .then((hit) => hit || new Response('', { status: 404, statusText: 'offline' }))));
    return;
  }
  event.respondWith(caches.open(CACHE)
    .then((c) => c.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
