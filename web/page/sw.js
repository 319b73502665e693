// The offline cache: the page, the module and the island's data, kept on the
// first visit so the game starts without a network. The build writes the
// version and the file names in; a new build is a new version, whose cache
// replaces the old one once it is whole.
const VERSION = /*@version@*/"";
const FILES = /*@files@*/[];
const CACHE = `bramblewick-${VERSION}`;

self.addEventListener('install', (event) => {
  // From the browser's cache where the page has just fetched them: the
  // hashed files are the same bytes whatever their age, the page is checked.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((n) => n.startsWith('bramblewick-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The kept files again, all together, where some have gone (the player
// cleared the site's storage but kept its data): whole or not at all, so a
// page and files of two builds are never kept together.
function refill() {
  return caches.open(CACHE).then((cache) => Promise.all(FILES.map((f) => cache.match(f)))
    .then((kept) => kept.every(Boolean) || cache.addAll(FILES)))
    .catch(() => {});  // offline, or a newer build on the server: its own worker fills
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // The page itself: the network's when there is one (a new build shows at
    // once), the kept one offline.
    event.respondWith(fetch(request).catch(() =>
      caches.open(CACHE).then((cache) => cache.match('index.html'))));
    event.waitUntil(refill());
    return;
  }
  // Hashed files never change under their name: the kept copy serves.
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((kept) => kept || fetch(request))));
});
