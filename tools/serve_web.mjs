// Serves the web build (build-web/) on this machine alone as a static host would, and prints the
// address to open. usage: node tools/serve_web.mjs [SITE_DIR] [PORT]
// The browser tests start it too (startServer).
//
// `make web` writes each file of the site compressed beside it (NAME.br, NAME.gz); a request that
// accepts one of them gets it, with its Content-Encoding, and the file itself otherwise. Nothing
// is compressed as it is served. Every answer carries an ETag of the file it sends, and a request
// that names it (If-None-Match) is answered 304 without a body.
import {createServer} from 'node:http';
import {open} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {fileURLToPath} from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The encodings a request accepts, of those the site is written in, best first.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];
function accepted(header = '') {
  const refused = new Set(), named = new Set();
  for (const part of header.toLowerCase().split(',')) {
    const [name, ...params] = part.trim().split(';').map((p) => p.trim());
    if (!name) continue;
    const q = params.find((p) => p.startsWith('q='));
    (q && Number(q.slice(2)) === 0 ? refused : named).add(name);
  }
  return ENCODINGS.filter(([name]) => !refused.has(name) && (named.has(name) || named.has('*')));
}

// The file, or its best precompressed copy of those accepted: {body, encoding, etag}; null when
// there is no such file. A regular file only (a folder or a device is no page).
async function readBest(file, encodings) {
  for (const [encoding, suffix] of [...encodings, [null, '']]) {
    let handle;
    try {
      handle = await open(file + suffix, 'r');
      const info = await handle.stat();
      if (!info.isFile()) continue;
      const body = await handle.readFile();
      const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}` +
          `${encoding ? '-' + encoding : ''}"`;
      return {body, encoding, etag};
    } catch {
      // not there, or unreadable: the next choice
    } finally {
      await handle?.close();
    }
  }
  return null;
}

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
    const found = await readBest(file, accepted(request.headers['accept-encoding']));
    if (!found) {
      response.writeHead(404).end();
      return;
    }
    // The file's name stays as it is (no content hash in it): a browser asks again every time,
    // and the ETag lets it keep what it has.
    const headers = {'Content-Type': type, 'Cache-Control': 'no-cache', 'ETag': found.etag,
      'Vary': 'Accept-Encoding'};
    if (found.encoding) headers['Content-Encoding'] = found.encoding;
    if (request.headers['if-none-match'] === found.etag) {
      response.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = found.body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : found.body);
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
