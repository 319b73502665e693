// Makes the web build's folder ready to serve, after the link:
// - the module's three files get copies named by their content's hash, so a
//   server can let browsers keep them for a year and a new build is new names;
// - index.html learns those names, sw.js (the offline cache) learns them and a
//   version, manifest.json gets the home-screen icons, drawn here;
// - every file a visit fetches is stored brotli- and gzip-compressed beside
//   itself, so the server sends the smaller one without compressing per visit.
//
//   node publish.mjs BUILD_DIR PAGE_DIR
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [buildDir, pageDir] = process.argv.slice(2);
if (!buildDir || !pageDir) {
  console.error('usage: node publish.mjs BUILD_DIR PAGE_DIR');
  process.exit(2);
}

const read = (dir, name) => {
  const file = path.join(dir, name);
  try {
    return fs.readFileSync(file);
  } catch (error) {
    console.error(`publish: cannot read ${file}: ${error.message}`);
    process.exit(1);
  }
};
const hashOf = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12);

// Writes only when the content changed, so an unchanged build keeps its
// files' times (and the server's validators) as they were.
function write(name, bytes) {
  const file = path.join(buildDir, name);
  if (fs.existsSync(file) && fs.readFileSync(file).equals(bytes)) return;
  fs.writeFileSync(file, bytes);
}

// The module's files under their hashed names; copies of earlier builds go.
const files = {};
for (const name of ['bramblewick.js', 'bramblewick.wasm', 'bramblewick.data']) {
  const bytes = read(buildDir, name);
  const ext = path.extname(name);
  const hashed = `${path.basename(name, ext)}.${hashOf(bytes)}${ext}`;
  write(hashed, bytes);
  files[name] = hashed;
}
const current = new Set(Object.values(files));
for (const entry of fs.readdirSync(buildDir)) {
  const base = entry.replace(/\.(br|gz)$/, '');
  if (/^bramblewick\.[0-9a-f]{12}\.(js|wasm|data)$/.test(base) && !current.has(base)) {
    fs.rmSync(path.join(buildDir, entry));
  }
}

// --- The icon: a berry with its leaf on the island's sky, drawn as pixels.
// Shapes are signed distances, smoothed over a pixel, so edges stay soft at
// every size.
function drawIcon(size, maskable) {
  const pixels = Buffer.alloc(size * size * 4);
  const s = size / 512;  // the drawing is laid out on 512 units
  const inset = maskable ? 0.8 : 1;  // a maskable icon keeps to its safe circle
  const sky = [126, 200, 240], berry = [142, 68, 214], shine = [201, 160, 240];
  const leaf = [67, 166, 74], grass = [111, 200, 86];
  const corner = maskable ? 0 : 96 * s;
  const cover = (d) => Math.min(1, Math.max(0, 0.5 - d));
  const blend = (at, colour, alpha) => {
    for (let c = 0; c < 3; c++) pixels[at + c] += (colour[c] - pixels[at + c]) * alpha;
  };
  const cx = 256 * s, cy = 256 * s;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const at = (y * size + x) * 4;
      const px = x + 0.5, py = y + 0.5;
      // The rounded square of the background (the whole square when maskable).
      // Negative inside, so the inside of a square with no corner is covered.
      const dx = Math.abs(px - cx) - (256 * s - corner);
      const dy = Math.abs(py - cy) - (256 * s - corner);
      const back = Math.hypot(Math.max(dx, 0), Math.max(dy, 0)) + Math.min(Math.max(dx, dy), 0) - corner;
      pixels[at + 3] = Math.round(255 * cover(back));
      blend(at, sky, 1);
      // A hill of grass under the berry.
      const u = (px - cx) / inset + cx, v = (py - cy) / inset + cy;
      blend(at, grass, cover((Math.hypot(u - 256 * s, v - 760 * s) - 340 * s) * inset));
      // The berry, its shine and its leaf.
      blend(at, berry, cover((Math.hypot(u - 256 * s, v - 290 * s) - 150 * s) * inset));
      blend(at, shine, cover((Math.hypot(u - 200 * s, v - 235 * s) - 34 * s) * inset));
      const lx = (u - 300 * s) / (70 * s), ly = (v - 132 * s) / (34 * s);
      blend(at, leaf, cover((Math.hypot(lx, ly) - 1) * 30 * s * inset));
    }
  }
  return png(size, size, pixels);
}

// A PNG of 8-bit RGBA rows, each with the filter byte 0.
function png(width, height, rgba) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);  // 8 bits, RGBA, deflate, no filter, no interlace
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) {
    rgba.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const icons = [
  { name: 'icon-192.png', size: 192, purpose: 'any' },
  { name: 'icon-512.png', size: 512, purpose: 'any' },
  { name: 'icon-maskable-512.png', size: 512, purpose: 'maskable' },
];
// Drawn at every publish (written only when changed): a changed drawing
// reaches a build folder that has the icons already.
for (const icon of icons) write(icon.name, drawIcon(icon.size, icon.purpose === 'maskable'));

const manifest = JSON.parse(read(pageDir, 'manifest.json'));
manifest.icons = icons.map((i) => ({
  src: i.name, sizes: `${i.size}x${i.size}`, type: 'image/png', purpose: i.purpose,
}));
write('manifest.json', Buffer.from(JSON.stringify(manifest, null, 2) + '\n'));

const fill = (text, marks) => {
  for (const [mark, value] of Object.entries(marks)) {
    if (!text.includes(mark)) {
      console.error(`publish: ${mark} is missing from the page's template`);
      process.exit(1);
    }
    text = text.replaceAll(mark, value);
  }
  return text;
};
write('index.html', Buffer.from(fill(read(pageDir, 'index.html').toString(), {
  '/*@files@*/{}': JSON.stringify(files),
})));

// The offline cache's version follows everything it holds, so a new build
// replaces the old cache and an unchanged one keeps it.
const cached = ['index.html', 'manifest.json', ...icons.map((i) => i.name),
                ...Object.values(files)];
const version = hashOf(Buffer.concat(
  cached.map((n) => read(buildDir, n))));
write('sw.js', Buffer.from(fill(read(pageDir, 'sw.js').toString(), {
  '/*@version@*/""': JSON.stringify(version),
  '/*@files@*/[]': JSON.stringify(cached),
})));

// Precompressed copies of what a visit fetches; the icons are compressed
// already.
for (const name of ['index.html', 'sw.js', 'manifest.json', ...Object.values(files)]) {
  const bytes = read(buildDir, name);
  const stamp = `${name}.br`;
  const file = path.join(buildDir, stamp);
  if (fs.existsSync(file) && fs.statSync(file).mtimeMs >= fs.statSync(path.join(buildDir, name)).mtimeMs) {
    continue;  // compressed from these very bytes already
  }
  write(`${name}.br`, zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }));
  write(`${name}.gz`, zlib.gzipSync(bytes, { level: 9 }));
}
console.log(`publish: ${Object.values(files).join(', ')}; offline cache ${version}`);
