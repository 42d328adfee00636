// Serves the web build (build-web/) on this machine alone, compressed as a static host would,
// and prints the address to open. usage: node tools/serve_web.mjs [SITE_DIR] [PORT]
// The browser tests start it too (startServer).
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {gzipSync} from 'node:zlib';
import {fileURLToPath} from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Gives the server once it listens; its address is server.url.
export function startServer(root, port = 0) {
  const base = resolve(root);
  const server = createServer(async (request, response) => {
    // A target that is no URL path (`//`, `http:`) or holds a broken escape (`%E0%A4%A`) is the
    // client's fault: 400, and the server goes on.
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    const file = normalize(join(base, path.endsWith('/') ? path + 'index.html' : path));
    const type = TYPES[extname(file)];
    if ((request.method !== 'GET' && request.method !== 'HEAD') || !file.startsWith(base + sep) ||
        !type) {
      response.writeHead(404).end();
      return;
    }
    let body;
    try {
      body = await readFile(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    const headers = {'Content-Type': type, 'Cache-Control': 'no-cache'};
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = gzipSync(body, {level: 9});
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  return new Promise((ready, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      server.url = `http://127.0.0.1:${server.address().port}/`;
      ready(server);
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || 'build-web';
  const wanted = Number(process.argv[3] || 8000);
  let server;
  try {
    server = await startServer(root, wanted);
  } catch (e) {
    if (e.code !== 'EADDRINUSE') throw e;
    server = await startServer(root, 0);  // the usual port is taken: any free one
  }
  console.log(`Kudlen is served at ${server.url} (Ctrl+C stops)`);
}
