// Kudlen's service worker: keeps the page's few files, so that the game starts without a network
// once it has been loaded. Each build has a cache of its own, filled whole before it is used: every
// file is fetched past the browser's HTTP cache (a static host that sends no cache headers lets
// the browser keep old copies for days) and must have the content this build was made with, so
// that the cache never holds the files of two builds (a program and a wasm that do not match). A
// new build waits until the page asks it to take over, when a game next starts.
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

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
      names.filter((name) => name.startsWith('kudlen-') && name !== CACHE)
          .map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE).then((cache) =>
      cache.match(event.request, {ignoreSearch: true}).then((hit) => hit || fetch(event.request))));
});
