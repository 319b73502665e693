// The web server (web/server.mjs) given what browsers, caches and curious
// visitors send: encodings with weights, validators in lists, paths that
// try to leave the build folder, and a file that goes while it is sent.
//
//   node --test server.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileAnswer } from '../server.mjs';

let root, server, origin;
// Removed as soon as it is answered: a new build taking an old file away.
const going = 'bramblewick.0123456789ab.data';

before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'bramblewick-server-'));
  const page = Buffer.from('<!doctype html><title>Bramblewick</title>'.repeat(20));
  fs.writeFileSync(path.join(root, 'index.html'), page);
  fs.writeFileSync(path.join(root, 'index.html.br'), zlib.brotliCompressSync(page));
  fs.writeFileSync(path.join(root, 'index.html.gz'), zlib.gzipSync(page));
  fs.mkdirSync(path.join(root, 'folder'));
  // What the build leaves beside the published files.
  fs.writeFileSync(path.join(root, 'cmake_install.cmake'), '# /home/someone/bramblewick');
  fs.writeFileSync(path.join(root, 'bramblewick.wasm'), 'unhashed');
  fs.writeFileSync(path.join(path.dirname(root), 'outside.txt'), 'not for visitors');
  server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.slice(1);
    if (name === going) fs.writeFileSync(path.join(root, going), Buffer.alloc(1 << 20));
    if (!fileAnswer(root, request, response)) response.writeHead(404).end();
    if (name === going) fs.rmSync(path.join(root, going));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  origin = `http://127.0.0.1:${server.address().port}`;
});

after(() => {
  server.closeAllConnections();
  server.close();
  fs.rmSync(root, { recursive: true, force: true });
});

// A raw request, so that paths reach the server as written.
function ask(target, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request(`${origin}/`, { method, headers, path: target }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(chunks) }));
      response.on('aborted', () => resolve({ status: response.statusCode, aborted: true }));
      response.on('error', () => resolve({ status: response.statusCode, aborted: true }));
    });
    request.on('error', reject);
    request.end();
  });
}

test('the encoding follows Accept-Encoding, weights and refusals included', async () => {
  for (const [accept, expected] of [
    ['br, gzip', 'br'],
    ['gzip, br;q=0', 'gzip'],
    ['gzip;q=1, br;q=0.5', 'gzip'],
    ['gzip ;q=0.8', 'gzip'],
    ['BR', 'br'],
    ['*', 'br'],
    ['*;q=0.5, br;q=0', 'gzip'],
    ['identity', undefined],
    ['br;q=0.000, gzip;q=0', undefined],
    ['', undefined],
  ]) {
    const answer = await ask('/', { 'accept-encoding': accept });
    assert.equal(answer.status, 200, accept);
    assert.equal(answer.headers['content-encoding'], expected, `Accept-Encoding: ${accept}`);
    assert.equal(Number(answer.headers['content-length']), answer.body.length, accept);
  }
});

test('an unchanged page is answered 304 to any tag of a list, weak or not, and to *', async () => {
  const first = await ask('/', { 'accept-encoding': 'br' });
  const tag = first.headers.etag;
  for (const [matching, expected] of [
    [tag, 304],
    [`"other", ${tag}`, 304],
    [`W/${tag}`, 304],
    ['*', 304],
    ['"other", "else"', 200],
  ]) {
    const answer = await ask('/', { 'accept-encoding': 'br', 'if-none-match': matching });
    assert.equal(answer.status, expected, `If-None-Match: ${matching}`);
    if (expected === 304) assert.equal(answer.body.length, 0);
  }
  // The tag names the encoding: a gzip copy is not the brotli one.
  const gzip = await ask('/', { 'accept-encoding': 'gzip', 'if-none-match': tag });
  assert.equal(gzip.status, 200);
  const head = await ask('/', { 'accept-encoding': 'br' }, 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.body.length, 0);
  assert.equal(head.headers['content-length'], first.headers['content-length']);
});

test('nothing outside the build folder, no folder, no stored copy and nothing unpublished is served', async () => {
  for (const target of ['/cmake_install.cmake', '/bramblewick.wasm', '/../outside.txt', '/%2e%2e/outside.txt', '/..%2foutside.txt',
                        '/..%5coutside.txt', '/\\..\\outside.txt', '/folder', '/folder/',
                        '/index.html.br', '/%00', '/%E0%A4%A']) {
    assert.equal((await ask(target)).status, 404, target);
  }
  assert.equal((await ask('/', {}, 'POST')).status, 405);
  // A range is not offered: the whole file, as the headers say.
  const ranged = await ask('/index.html', { range: 'bytes=0-9' });
  assert.equal(ranged.status, 200);
  assert.equal(ranged.body.length, Number(ranged.headers['content-length']));
});

test('a file taken away while it is sent ends that answer, not the server', async () => {
  const answer = await ask(`/${going}`).catch(() => ({ aborted: true }));
  assert.ok(answer.aborted || answer.status >= 500 || answer.body.length < 1 << 20,
            'the whole of a removed file was sent');
  assert.equal((await ask('/')).status, 200, 'the server stopped answering');
});
