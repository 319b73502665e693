// The web build in headless Chromium, as a phone held upright: the page
// loads and draws the island, a drag walks the character, a tap on the cog
// opens the settings popup, the balances survive a reload, a spoilt save
// is told in a popup, and walkers on Detour pass each other. Writes its screenshots and figures (download size,
// time to first frame) to output/.
//
//   node --test browser.test.mjs        (after scripts/build-web.sh)
// BRAMBLEWICK_WEB_DIR points at another build; CHROMIUM at another browser.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { fileAnswer } from '../server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const buildDir = process.env.BRAMBLEWICK_WEB_DIR ?? path.resolve(here, '../../build/web/app/web');
const outputDir = path.join(here, 'output');
const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';
const phone = { width: 390, height: 844, scale: 2 };  // CSS pixels, device pixel ratio
const waitLimit = 60_000;  // ms for anything the game does on its own

let server, origin, browser, context, page;
// What the game's answers moved since the last reset: body bytes and answers.
const moved = { bytes: 0, answers: [] };
const resetMoved = () => { moved.bytes = 0; moved.answers = []; };
const webglErrors = [];  // what the browser says of wrong GL calls
const navigationWarnings = [];  // a bake that does not fit, a walker off the mesh
const figures = {};

// The build's own files, on the loopback address, and for the checks that
// run beside the game their page and programs, an echo of what a request
// sent, and an answer that is not found.
const checkDir = path.resolve(buildDir, '../../tests/web');
function serve(root) {
  const files = { 'check.html': path.join(here, 'check.html') };
  for (const check of ['web_request_check', 'navigation_check']) {
    for (const kind of ['js', 'wasm']) files[`${check}.${kind}`] = path.join(checkDir, `${check}.${kind}`);
  }
  return new Promise((resolve) => {
    const s = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
      if (name === 'echo') {
        const chunks = [];
        request.on('data', (c) => chunks.push(c));
        request.on('end', () => {
          response.writeHead(200, { 'content-type': 'application/json' });
          response.end(JSON.stringify({
            verb: request.method,
            type: request.headers['content-type'] ?? null,
            check: request.headers['x-check'] ?? null,
            body: Buffer.concat(chunks).toString(),
          }));
        });
        return;
      }
      if (name === 'redirect') {
        response.writeHead(302, { location: '/echo' }).end();
        return;
      }
      if (name === 'missing') {
        response.writeHead(404, { 'content-type': 'text/plain' }).end('no such berry');
        return;
      }
      if (name in files) {
        response.writeHead(200, { 'content-type': name.endsWith('.wasm') ? 'application/wasm' :
                                    name.endsWith('.js') ? 'text/javascript' : 'text/html' });
        fs.createReadStream(files[name]).pipe(response);
        return;
      }
      // The game's files as scripts/serve-web.sh serves them; the bytes each
      // answer moves are counted for the figures.
      response.on('finish', () => {
        moved.bytes += Number(response.getHeader('content-length') ?? 0);
        moved.answers.push(`${response.statusCode} ${name}`);
      });
      if (!fileAnswer(root, request, response)) response.writeHead(404).end();
    });
    s.listen(0, '127.0.0.1', () => resolve(s));
  });
}

// The canvas's pixels, read back from WebGL, shrunk by `step` a side.
async function canvasPixels(step = 4) {
  return page.evaluate((step) => {
    const canvas = document.getElementById('canvas');
    const w = Math.floor(canvas.width / step), h = Math.floor(canvas.height / step);
    const copy = document.createElement('canvas');
    copy.width = w;
    copy.height = h;
    const g = copy.getContext('2d');
    g.drawImage(canvas, 0, 0, w, h);
    return { w, h, data: Array.from(g.getImageData(0, 0, w, h).data) };
  }, step);
}

// The share of pixels whose colour differs clearly between two readings.
function differingShare(a, b) {
  assert.equal(a.data.length, b.data.length);
  let differing = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) +
              Math.abs(a.data[i + 2] - b.data[i + 2]);
    differing += d > 48;
  }
  return differing / (a.data.length / 4);
}

function distinctColours(pixels) {
  const seen = new Set();
  for (let i = 0; i < pixels.data.length; i += 4) {
    seen.add((pixels.data[i] >> 3) << 10 | (pixels.data[i + 1] >> 3) << 5 | pixels.data[i + 2] >> 3);
  }
  return seen.size;
}

function balances(text) {
  const out = {};
  for (const line of text.split('\n').filter(Boolean)) {
    const [name, amount] = line.split('=');
    out[path.basename(name, '.json')] = Number(amount);
  }
  return out;
}

const readBalances = async () => balances(await page.evaluate(() => window.bramblewick.balances()));

// Until two readings of the canvas in a row agree (an opening popup has
// finished its animation), or the limit passes.
async function settle() {
  const end = Date.now() + waitLimit;
  let last = await canvasPixels(8);
  while (Date.now() < end) {
    const now = await canvasPixels(8);
    if (differingShare(last, now) < 0.002) return;
    last = now;
  }
}

async function shot(name) {
  await page.screenshot({ path: path.join(outputDir, name) });
}

// A finger on the screen through the browser's own touch events.
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map(([x, y]) => ({ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

// Opens the page (by `go`, a navigation or a reload) and waits until it has
// drawn a frame, the game's profile is there and the island's scene runs.
// The page goes to the background as on a phone: the game pauses and
// saves, and the data folder is copied to IndexedDB; waits until it is.
async function hideAndFlush() {
  const flushes = await page.evaluate(() => window.bramblewick.flushes());
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForFunction((n) => window.bramblewick.flushes() > n &&
                                    !window.bramblewick.flushing(), flushes,
                             { timeout: waitLimit });
}

async function openGame(go) {
  const shown = page.waitForEvent('console', {
    predicate: (m) => m.text().includes('shows its first frame'), timeout: waitLimit,
  });
  shown.then((m) => {
    figures.mainToFirstFrameMs ??= Number(/(\d+) ms after start/.exec(m.text())[1]);
  }, () => {});
  const ready = page.waitForEvent('console', {
    predicate: (m) => m.text().includes('renderer are ready'), timeout: waitLimit,
  });
  ready.then((m) => {
    figures.mainToRendererMs ??= Number(/(\d+) ms after start/.exec(m.text())[1]);
  }, () => {});
  const island = page.waitForEvent('console', {
    predicate: (m) => m.text().includes('the main scene is running'), timeout: waitLimit,
  });
  island.catch(() => {});  // awaited below; a failure shows there
  await go();
  await page.waitForFunction(() => window.bramblewick.firstFrameMs !== null ||
                                   window.bramblewick.failure, null, { timeout: waitLimit });
  const failure = await page.evaluate(() => window.bramblewick.failure);
  assert.equal(failure, null, `the page shows a failure: ${failure}`);
  await island;
  await page.waitForFunction(() => window.bramblewick.balances().includes('Juice'), null,
                             { timeout: waitLimit });
}

// Runs a check beside the game (tests/web) in a page of its own: what it
// printed, by the name of each line.
async function runCheck(name) {
  const other = await context.newPage();
  await other.goto(`${origin}/check.html?${name}`);
  await other.waitForFunction(() => window.lines.includes('done'), null, { timeout: waitLimit });
  const lines = await other.evaluate(() => window.lines);
  await other.close();
  return Object.fromEntries(lines.filter((l) => l.startsWith('{')).map((l) => JSON.parse(l))
    .map((r) => [r.name, r]));
}

function compressedSizes() {
  const sizes = {};
  let gzip = 0, brotli = 0, raw = 0;
  for (const name of ['index.html', 'bramblewick.js', 'bramblewick.wasm', 'bramblewick.data']) {
    const bytes = fs.readFileSync(path.join(buildDir, name));
    const g = zlib.gzipSync(bytes, { level: 9 }).length;
    const b = zlib.brotliCompressSync(bytes, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 },
    }).length;
    sizes[name] = { raw: bytes.length, gzip: g, brotli: b };
    raw += bytes.length;
    gzip += g;
    brotli += b;
  }
  sizes.total = { raw, gzip, brotli };
  return sizes;
}

before(async () => {
  assert.ok(fs.existsSync(path.join(buildDir, 'bramblewick.wasm')),
            `no web build in ${buildDir}: run scripts/build-web.sh`);
  fs.mkdirSync(outputDir, { recursive: true });
  server = await serve(buildDir);
  origin = `http://127.0.0.1:${server.address().port}`;
  // No GPU here: WebGL2 on the CPU.
  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
  context = await browser.newContext({
    viewport: { width: phone.width, height: phone.height },
    deviceScaleFactor: phone.scale,
    isMobile: true,
    hasTouch: true,
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
               'Chrome/126.0 Mobile Safari/537.36',
  });
  page = await context.newPage();
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') {
      console.log(`page ${m.type()}: ${m.text()}`);
      if (/navigation|mesh/i.test(m.text())) navigationWarnings.push(m.text());
    }
    if (m.text().includes('WebGL:')) webglErrors.push(m.text());
  });
});

after(async () => {
  fs.writeFileSync(path.join(outputDir, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  await browser?.close();
  server?.close();
});

test('the page loads on a phone and draws the island with its HUD', async () => {
  await openGame(() => page.goto(`${origin}/index.html`));
  // From the navigation: the first frame drawn, and the island running.
  Object.assign(figures, await page.evaluate(() => ({
    checkedMs: window.bramblewick.checkedMs,
    scriptLoadedMs: window.bramblewick.scriptLoadedMs,
    moduleReadyMs: window.bramblewick.moduleReadyMs,
    firstFrameMs: window.bramblewick.firstFrameMs,
    islandMs: performance.now(),
  })));
  figures.download = compressedSizes();
  // Once the game runs it is kept for offline play; what the first visit
  // moved then, the offline cache's filling included, is the download.
  await page.waitForFunction(() => window.bramblewick.offlineReady, null, { timeout: waitLimit });
  figures.firstVisitBytes = moved.bytes;
  assert.ok(moved.bytes < 0.4 * figures.download.total.raw,
            `the first visit moved ${moved.bytes} bytes of ${figures.download.total.raw}: ` +
            `not sent compressed? ${moved.answers.join(', ')}`);
  const manifest = await (await fetch(`${origin}/manifest.json`)).json();
  for (const icon of manifest.icons) {
    const answer = await fetch(`${origin}/${icon.src}`);
    assert.equal(answer.headers.get('content-type'), 'image/png', icon.src);
    assert.equal((await answer.arrayBuffer()).byteLength > 1000, true, `${icon.src} is empty`);
  }
  // As a home screen reads them: the maskable icon and the one iOS takes
  // (which it rounds itself) are opaque to their corners, the others to
  // their middle.
  const opacity = await page.evaluate(async (names) => {
    const out = {};
    for (const name of names) {
      const image = await createImageBitmap(await (await fetch(name)).blob());
      const g = new OffscreenCanvas(image.width, image.height).getContext('2d');
      g.drawImage(image, 0, 0);
      const alpha = (x, y) => g.getImageData(x, y, 1, 1).data[3];
      out[name] = { middle: alpha(image.width / 2, image.height / 2), corner: alpha(0, 0) };
    }
    return out;
  }, [...manifest.icons.map((i) => i.src),
      await page.getAttribute('link[rel=apple-touch-icon]', 'href')]);
  for (const [name, { middle, corner }] of Object.entries(opacity)) {
    assert.equal(middle, 255, `${name} is see-through in its middle`);
    const edgeToEdge = name === await page.getAttribute('link[rel=apple-touch-icon]', 'href') ||
                       manifest.icons.some((i) => i.src === name && i.purpose === 'maskable');
    if (edgeToEdge) assert.equal(corner, 255, `${name} is see-through in its corner`);
  }

  // The canvas fills the screen at the device's pixel ratio.
  const size = await page.evaluate(() => [document.getElementById('canvas').width,
                                          document.getElementById('canvas').height]);
  assert.deepEqual(size, [phone.width * phone.scale, phone.height * phone.scale]);
  // Drawn, not blank: the sky, the sand, the grass, the bushes and the HUD.
  await page.waitForFunction(() => window.bramblewick.balances().includes('Gold'));
  const pixels = await canvasPixels();
  assert.ok(distinctColours(pixels) > 40, `only ${distinctColours(pixels)} colours on the canvas`);
  assert.deepEqual(Object.keys(await readBalances()).sort(), ['Gold', 'Juice']);
  await shot('1-island.png');
  assert.deepEqual(webglErrors, [], 'the renderer makes calls WebGL2 refuses');
  // The island walks its baked mesh: a bake that did not fit, built again
  // at load, or a walker left off the mesh would say so.
  assert.deepEqual(navigationWarnings, []);
  // Frames on the island while nothing happens, on this machine's CPU.
  const counted = await page.evaluate(async () => {
    const from = window.bramblewick.framesShown(), start = performance.now();
    await new Promise((done) => {
      const wait = () => (performance.now() - start < 3000 ? requestAnimationFrame(wait) : done());
      requestAnimationFrame(wait);
    });
    return { frames: window.bramblewick.framesShown() - from, ms: performance.now() - start };
  });
  assert.ok(counted.frames > 0, 'the game stopped drawing');
  figures.framesPerSecond = (1000 * counted.frames) / counted.ms;
});

test('a drag walks the character to a bush, which it harvests', async () => {
  const cdp = await context.newCDPSession(page);
  const still = await canvasPixels();
  const juiceBefore = (await readBalances()).Juice;
  // The joystick: a finger down and slid left. A new profile starts the
  // tutorial, whose first lesson is walking: it ends on the first steps and
  // lets the stick go, so the first drag only walks a little.
  const from = [phone.width * 0.5, phone.height * 0.6];
  const to = [phone.width * 0.3, phone.height * 0.59];
  const drag = async () => {
    await touch(cdp, 'touchStart', [from]);
    for (let i = 1; i <= 10; ++i) {
      await touch(cdp, 'touchMove', [[from[0] + (to[0] - from[0]) * i / 10,
                                      from[1] + (to[1] - from[1]) * i / 10]]);
    }
  };
  const afterGameSeconds = async (seconds) => {
    const now = await page.evaluate(() => window.bramblewick.gameSeconds());
    await page.waitForFunction((until) => window.bramblewick.gameSeconds() >= until,
                               now + seconds, { timeout: waitLimit, polling: 'raf' });
  };
  await drag();
  await afterGameSeconds(0.92);
  await touch(cdp, 'touchEnd', []);
  const walked = await canvasPixels();
  // The camera follows the character: much of the picture moves with it.
  const share = differingShare(still, walked);
  assert.ok(share > 0.15, `only ${(100 * share).toFixed(1)}% of the picture changed`);
  figures.walkChangedShare = share;
  // The next lesson shows the bushes (the camera flies there and back),
  // then the finger walks on to the bush on the left and stays down until
  // the hoover has picked a berry.
  await afterGameSeconds(5);
  await drag();
  await page.waitForFunction((before) => {
    const line = window.bramblewick.balances().split('\n').find((l) => l.includes('Juice'));
    return Number(line.split('=')[1]) > before;
  }, juiceBefore, { timeout: waitLimit });
  await touch(cdp, 'touchEnd', []);
  await shot('2-walked-and-harvested.png');
});

test('a tap on the cog opens the settings popup', async () => {
  assert.equal(await page.evaluate(() => window.bramblewick.shownPopups()), '');
  // The cog sits at the HUD's top right.
  await page.touchscreen.tap(phone.width * 0.917, phone.height * 0.04);
  await page.waitForFunction(() => window.bramblewick.shownPopups() !== '', null,
                             { timeout: waitLimit });
  assert.match(await page.evaluate(() => window.bramblewick.shownPopups()), /Settings/i);
  await settle();
  await shot('3-settings-popup.png');
});

test('the balances survive the page being hidden and reloaded', async () => {
  const kept = await readBalances();
  assert.ok(kept.Juice > 0, 'nothing harvested to keep');
  await hideAndFlush();
  resetMoved();
  // Every animation frame from the page's first: the balances the game has,
  // which the HUD shows. Before the profile is read there are none; never
  // a zero in place of the saved ones.
  await page.addInitScript(() => {
    window.balancesSeen = new Set();
    const look = () => {
      try {
        const shown = window.bramblewick?.balances?.() ?? '';
        if (shown) window.balancesSeen.add(shown);
      } catch { /* the module is not ready yet */ }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  await openGame(() => page.reload());
  assert.deepEqual(await readBalances(), kept);
  const seen = await page.evaluate(() => [...window.balancesSeen]);
  assert.deepEqual(seen.map(balances), [kept], 'the balances shown before the saved ones');
  // A second visit moves nothing but the page's check: the module and the
  // data come from the offline cache.
  figures.secondVisitBytes = moved.bytes;
  figures.secondVisitAnswers = moved.answers;
  assert.ok(!moved.answers.some((a) => /^200 bramblewick\./.test(a)),
            `the second visit downloaded again: ${moved.answers.join(', ')}`);
  // Read back from IndexedDB: the save whole, no half-written temporary.
  const files = await page.evaluate(() => Module.FS.readdir('/data'));
  assert.ok(files.includes('main.save'), `the data folder holds ${files.join(', ')}`);
  assert.ok(!files.some((f) => f.endsWith('.tmp')), `a temporary was kept: ${files.join(', ')}`);
  await shot('4-after-reload.png');
});

// Runs `fn` with no server at all (the browser's offline mode leaves the
// offline cache's own fetches alone), then the same address again for the
// tests after.
async function withoutNetwork(fn) {
  const port = server.address().port;
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
  await context.setOffline(true);
  resetMoved();
  try {
    await fn();
  } finally {
    await context.setOffline(false);
    await new Promise((done) => server.listen(port, '127.0.0.1', done));
  }
}

test('with the network cut, a reload starts the game with its progress', async () => {
  const kept = await readBalances();
  await hideAndFlush();
  await withoutNetwork(async () => {
    await openGame(() => page.reload());
    assert.deepEqual(await readBalances(), kept);
    assert.deepEqual(moved.answers, []);
    await shot('4b-offline.png');
  });
});

test('the offline cache cleared, the save kept: the next visit keeps the game again', async () => {
  const kept = await readBalances();
  await hideAndFlush();
  await page.evaluate(async () => {
    for (const name of await caches.keys()) await caches.delete(name);
  });
  await openGame(() => page.reload());
  assert.deepEqual(await readBalances(), kept);
  // Kept again whole by the time the visit has settled.
  await page.waitForFunction(async () => {
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 8;
  }, null, { timeout: waitLimit, polling: 200 });
  await withoutNetwork(async () => {
    await openGame(() => page.reload());
    assert.deepEqual(await readBalances(), kept);
  });
});

test('a save that cannot be read is told on screen, its copy kept in the page\'s storage', async () => {
  // Hidden, the game pauses and saves; the save is then spoilt where the
  // page keeps it, and the page is opened again.
  await hideAndFlush();
  const spoilt = await page.evaluate(() => {
    Module.FS.writeFile('/data/main.save', 'not a save');
    Module.flushDataFolder();
    return window.bramblewick.flushes();
  });
  await page.waitForFunction((n) => window.bramblewick.flushes() >= n &&
                                    !window.bramblewick.flushing(), spoilt,
                             { timeout: waitLimit });
  await openGame(() => page.reload());
  await page.waitForFunction(() => /Save/.test(window.bramblewick.shownPopups()), null,
                             { timeout: waitLimit });
  const files = await page.evaluate(() => Module.FS.readdir('/data'));
  assert.ok(files.includes('main.save.unreadable'), `the data folder holds ${files.join(', ')}`);
  assert.equal(await page.evaluate(() => Module.FS.readFile('/data/main.save.unreadable',
                                                            { encoding: 'utf8' })), 'not a save');
  await settle();
  await shot('5-damaged-save.png');
  // The close button at the card's top right.
  await page.touchscreen.tap(phone.width * 0.918, phone.height * 0.307);
  await page.waitForFunction(() => window.bramblewick.shownPopups() === '', null,
                             { timeout: waitLimit });
});

test('a browser in French starts the game in French', async () => {
  const french = await browser.newContext({
    viewport: { width: phone.width, height: phone.height }, locale: 'fr-FR',
  });
  const other = await french.newPage();
  const speaking = other.waitForEvent('console', {
    predicate: (m) => m.text().includes('Speaking '), timeout: waitLimit,
  });
  await other.goto(`${origin}/index.html`);
  assert.match((await speaking).text(), /Speaking Français \(fr\), the device asks for fr-FR/);
  await french.close();
});

test('a browser without WebGL2 gets a message, not a blank page or a download', async () => {
  const plain = await browser.newContext({ viewport: { width: phone.width, height: phone.height } });
  const other = await plain.newPage();
  await other.addInitScript(() => {
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
    };
  });
  const fetched = [];
  other.on('request', (r) => fetched.push(path.basename(new URL(r.url()).pathname)));
  await other.goto(`${origin}/index.html`);
  await other.waitForFunction(() => window.bramblewick.failure !== null, null,
                              { timeout: waitLimit });
  assert.match(await other.locator('#status').innerText(), /needs WebGL2/);
  assert.ok(await other.locator('#status').isVisible());
  assert.ok(!fetched.some((f) => /^bramblewick\..*(wasm|data)$/.test(f)),
            `downloaded ${fetched.join(', ')}`);
  await other.screenshot({ path: path.join(outputDir, '6-no-webgl2.png') });
  await plain.close();
});

test('web requests go through the browser\'s fetch: body, headers, answers and failures', async () => {
  const results = await runCheck('web_request_check');
  assert.equal(results.echo.code, 200);
  assert.equal(results.echo.error, '');
  assert.deepEqual(JSON.parse(results.echo.body), {
    verb: 'POST', type: 'application/json', check: 'yes', body: '{"berries":3}',
  });
  // An answer with an error status is an answer: its code and body, no error.
  assert.equal(results.missing.code, 404);
  assert.equal(results.missing.body, 'no such berry');
  assert.equal(results.missing.error, '');
  // A redirected POST is not sent on as a GET without its body: it fails.
  assert.equal(results.moved.code, 0);
  assert.match(results.moved.error, /redirect/);
  // A GET follows it, still a GET.
  assert.equal(results.followed.code, 200);
  assert.equal(JSON.parse(results.followed.body).verb, 'GET');
  // A body past the request's limit is no answer.
  assert.equal(results.limited.code, 0);
  assert.match(results.limited.error, /limit of 3 bytes/);
  // No answer at all: code 0 and a reason.
  assert.equal(results.unreachable.code, 0);
  assert.notEqual(results.unreachable.error, '');
});

test('the walkers in the browser are Detour\'s: two meeting head-on pass, a barrier carves', async () => {
  const results = await runCheck('navigation_check');
  // As on the desktop: each steps aside, neither walks through the other
  // (their radii add up to 0.6 m), and both get there.
  const meeting = results.meeting;
  assert.deepEqual(meeting.arrived, [true, true], `after ${meeting.seconds} s`);
  assert.ok(meeting.closest > 0.7, `${meeting.closest} m apart at the nearest`);
  assert.ok(meeting.aside > 0.2, `${meeting.aside} m aside at the most`);
  figures.headOnMeeting = meeting;
  assert.deepEqual(results.carving, {
    name: 'carving', baked: true, fromBake: true,
    crossesWhileCarving: false, crossesAfterStopping: true, crossesCarvingAgain: false,
  });
});
