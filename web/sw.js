// Offline play: the build's files are cached on the first visit and served from the cache after.
// Installing caches what every visit needs; the art pages of a density and the build of the code
// (with wasm SIMD or without) are cached once a page has used them (the page asks, after its first
// frame), so a visit never fetches the other density's pages or the other build.
// The cache's name carries the build's hash, so a new build installs beside the old one and
// replaces it when it activates.
'use strict';
const CACHE = 'drubble-@BUILD_HASH@';
const FILES = @BUILD_FILES@;
const DENSITY_FILES = @DENSITY_FILES@;
const path = (f) => new URL(f, self.location).pathname;
const BUILD = new Set([...FILES, ...DENSITY_FILES].map(path));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('drubble-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// { cache: [names] } from a page: keep those of this build's files kept on use; answers on the port.
self.addEventListener('message', (event) => {
  const names = (event.data && Array.isArray(event.data.cache) ? event.data.cache : []).filter((n) => DENSITY_FILES.includes(n));
  const reply = (ok) => { if (event.ports[0]) event.ports[0].postMessage({ ok }); };
  event.waitUntil(caches.open(CACHE).then(async (c) => {
    for (const n of names) if (!(await c.match(n))) await c.add(n);
  }).then(() => reply(names.length > 0), () => reply(false)));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  // Other sites (house ads and their pictures) always go to the network.
  if (url.origin !== self.location.origin) return;
  if (url.pathname.endsWith('/settings.json') || !BUILD.has(url.pathname)) {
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
  // The build's own files: the cached copy, else the network's, kept.
  event.respondWith(caches.open(CACHE).then((c) => c.match(request, { ignoreSearch: true }).then((hit) => hit ||
    fetch(request).then((res) => {
      if (res.ok) c.put(request, res.clone());
      return res;
    }))));
});
