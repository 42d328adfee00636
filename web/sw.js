// Kudlen's service worker: keeps the page's few files, so that the game starts without a network
// once it has been loaded. Each build has a cache of its own, filled whole before it is used: every
// file is fetched past the browser's HTTP cache (a static host that sends no cache headers lets
// the browser keep old copies for days) and must have the content this build was made with, so
// that the cache never holds the files of two builds (a program and a wasm that do not match). A
// new build waits until the page asks it to take over, when a game next starts; a page open
// before it keeps getting its own build's files.
const CACHE = 'kudlen-@VERSION@';
// Each file with the SHA-256 of its content in this build.
const FILES = [
@FILES@];

const hexOf = (buffer) => Array.from(new Uint8Array(buffer),
    (b) => b.toString(16).padStart(2, '0')).join('');

async function fill() {
  const fetched = await Promise.all(FILES.map(async ([name, digest]) => {
    const response = await fetch(new Request(name, {cache: 'reload'}));
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    const bytes = await response.clone().arrayBuffer();
    if (hexOf(await crypto.subtle.digest('SHA-256', bytes)) !== digest) {
      throw new Error(`${name} is not of this build`);
    }
    return [name, response];
  }));
  const cache = await caches.open(CACHE);
  await Promise.all(fetched.map(([name, response]) => cache.put(name, response)));
}

self.addEventListener('install', (event) => {
  // A failed filling leaves no part of a cache; the browser tries the update again later.
  event.waitUntil(fill().catch(async (e) => {
    await caches.delete(CACHE);
    throw e;
  }));
});

self.addEventListener('message', (event) => {
  // Held open until done: a worker idle after its event may be stopped before it takes over.
  if (event.data === 'kudlen-take-over') event.waitUntil(self.skipWaiting());
});

// Which build's cache each page was loaded from, by its client id: a page keeps the build it was
// loaded as, even under a newer worker (a browser may let a new build take over while a page of
// the old one is open), and an old build's cache stays until no page of it is left.
const PAGES = 'kudlen-pages';
const pageKey = (id) => `kudlen-page/${encodeURIComponent(id)}`;

async function cacheOfPage(id) {
  const hit = id && await (await caches.open(PAGES)).match(pageKey(id));
  const name = hit ? await hit.text() : CACHE;
  return name !== CACHE && await caches.has(name) ? name : CACHE;
}

// Deletes the caches of builds no open page was loaded from, and the records of closed pages;
// never while a newer build is installing or waiting (its cache is no page's yet).
async function sweep() {
  if (self.registration.installing || self.registration.waiting) return;
  const pages = await caches.open(PAGES);
  const open = new Set((await self.clients.matchAll({includeUncontrolled: true, type: 'all'}))
      .map((c) => c.id));
  const kept = new Set([CACHE, PAGES]);
  for (const request of await pages.keys()) {
    const id = decodeURIComponent(new URL(request.url).pathname.split('/').pop());
    if (open.has(id)) kept.add(await (await pages.match(request)).text());
    else await pages.delete(request);
  }
  await Promise.all((await caches.keys()).filter((name) => name.startsWith('kudlen-') &&
      !kept.has(name)).map((name) => caches.delete(name)));
}

self.addEventListener('activate', (event) => event.waitUntil(sweep()));
const seen = new Set();

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const navigation = request.mode === 'navigate';
  event.respondWith((async () => {
    const cache = await caches.open(navigation ? CACHE : await cacheOfPage(event.clientId));
    return (await cache.match(request, {ignoreSearch: true})) || fetch(request);
  })());
  if (navigation && event.resultingClientId) {
    event.waitUntil(caches.open(PAGES).then((pages) =>
      pages.put(pageKey(event.resultingClientId), new Response(CACHE))));
  } else if (event.clientId && !seen.has(event.clientId)) {
    // A page's first request comes once the page it replaced (a reload's) is gone.
    seen.add(event.clientId);
    event.waitUntil(sweep());
  }
});
