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
// What a visit fetches, and nothing else of the build folder (its CMake
// files name the machine's paths): the page, the offline cache, the
// manifest and its icons, the module's hashed files.
const published = /^(index\.html|sw\.js|manifest\.json|icon-[a-z0-9-]+\.png|bramblewick\.[0-9a-f]{12}\.(js|wasm|data))$/;

// The encoding to send of those stored (best first on a tie), by the
// request's Accept-Encoding: the highest weight wins, a weight of 0 refuses,
// "*" stands for any coding not named.
function chosen(header, stored) {
  const weights = new Map();
  for (const part of (header ?? '').split(',')) {
    const [name, ...params] = part.split(';').map((p) => p.trim().toLowerCase());
    if (!name) continue;
    const q = params.find((p) => p.startsWith('q='));
    const weight = q ? Number(q.slice(2)) : 1;
    weights.set(name, Number.isFinite(weight) ? weight : 0);
  }
  let best = null, bestWeight = 0;
  for (const coding of stored) {
    const weight = weights.get(coding) ?? weights.get('*') ?? 0;
    if (weight > bestWeight) [best, bestWeight] = [coding, weight];
  }
  return best;
}

// Whether an If-None-Match names the tag: any of a list, weak or strong, or *.
function matches(header, tag) {
  if (!header) return false;
  return header.split(',').some((t) => {
    t = t.trim();
    return t === '*' || t.replace(/^W\//, '') === tag;
  });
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
  if (!published.test(name) || !file.startsWith(path.resolve(root) + path.sep)) {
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
  const suffixes = { br: '.br', gzip: '.gz' };
  const encoding = chosen(request.headers['accept-encoding'],
                          Object.keys(suffixes).filter((c) => fs.existsSync(file + suffixes[c])));
  const body = encoding ? file + suffixes[encoding] : file;
  let bodyStat;
  try {
    bodyStat = body === file ? stat : fs.statSync(body);
  } catch {
    return false;  // taken away by a build since it was looked for
  }
  const tag = `"${stat.size.toString(36)}-${Math.floor(stat.mtimeMs).toString(36)}${encoding ? '-' + encoding : ''}"`;
  const headers = {
    'content-type': types[path.extname(file)] ?? 'application/octet-stream',
    'cache-control': hashed.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache',
    'vary': 'Accept-Encoding',
    'etag': tag,
  };
  const unchanged = matches(request.headers['if-none-match'], tag);
  if (!unchanged) {
    if (encoding) headers['content-encoding'] = encoding;
    headers['content-length'] = bodyStat.size;
  }
  // Set one by one so that a caller can read them back (the test counts bytes).
  for (const [header, value] of Object.entries(headers)) response.setHeader(header, value);
  if (unchanged) {
    response.writeHead(304).end();
    return true;
  }
  response.writeHead(200);
  if (request.method === 'HEAD') {
    response.end();
  } else {
    // A file a new build takes away while it is sent ends this answer only.
    fs.createReadStream(body).on('error', () => response.destroy()).pipe(response);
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
