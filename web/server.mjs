// Serves the published web build (web/page/publish.mjs): the precompressed
// copy the browser accepts (brotli, else gzip, else the file itself), the
// hashed files for a year, everything else checked on every visit (an ETag,
// answered 304 when unchanged). Only files inside the build folder are served.
//
//   node web/server.mjs BUILD_DIR [--port N] [--bind ADDRESS]
// The browser test uses `fileAnswer` for the game's files beside its own.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.json': 'application/json', '.png': 'image/png',
};
const hashed = /\.[0-9a-f]{12}\.(js|wasm|data)$/;

// The encodings a request accepts, from its Accept-Encoding (a q of 0 refuses).
function accepted(header) {
  const out = new Set();
  for (const part of (header ?? '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}

// Answers a GET or HEAD for a file of root; false when the path names no
// file there (the caller answers 404 or serves something of its own).
export function fileAnswer(root, request, response) {
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
  } catch {
    return false;
  }
  if (name === '' || name.endsWith('/')) name += 'index.html';
  const file = path.resolve(root, name);
  if (!file.startsWith(path.resolve(root) + path.sep) || name.endsWith('.br') ||
      name.endsWith('.gz')) {
    return false;
  }
  let stat;
  try {
    stat = fs.statSync(file);
  } catch {
    return false;
  }
  if (!stat.isFile()) return false;
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { allow: 'GET, HEAD' }).end();
    return true;
  }
  const wants = accepted(request.headers['accept-encoding']);
  let body = file, encoding = null;
  for (const [coding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (wants.has(coding) && fs.existsSync(file + suffix)) {
      body = file + suffix;
      encoding = coding;
      break;
    }
  }
  const bodyStat = body === file ? stat : fs.statSync(body);
  const tag = `"${stat.size.toString(36)}-${Math.floor(stat.mtimeMs).toString(36)}${encoding ? '-' + encoding : ''}"`;
  const headers = {
    'content-type': types[path.extname(file)] ?? 'application/octet-stream',
    'cache-control': hashed.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache',
    'vary': 'Accept-Encoding',
    'etag': tag,
  };
  if (request.headers['if-none-match'] !== tag) {
    if (encoding) headers['content-encoding'] = encoding;
    headers['content-length'] = bodyStat.size;
  }
  // Set one by one so that a caller can read them back (the test counts bytes).
  for (const [header, value] of Object.entries(headers)) response.setHeader(header, value);
  if (request.headers['if-none-match'] === tag) {
    response.writeHead(304).end();
    return true;
  }
  response.writeHead(200);
  if (request.method === 'HEAD') {
    response.end();
  } else {
    fs.createReadStream(body).pipe(response);
  }
  return true;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const args = process.argv.slice(2);
  const root = args[0];
  const option = (flag, fallback) => {
    const at = args.indexOf(flag);
    return at > 0 && args[at + 1] ? args[at + 1] : fallback;
  };
  if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`server: no web build in ${root ?? '(no folder given)'}: run scripts/build-web.sh`);
    process.exit(1);
  }
  const port = Number(option('--port', '8080'));
  const bind = option('--bind', '127.0.0.1');
  http.createServer((request, response) => {
    if (!fileAnswer(root, request, response)) response.writeHead(404).end();
  }).listen(port, bind, () => console.log(`Bramblewick at http://${bind}:${port}/`));
}
