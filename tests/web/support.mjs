// What the browser tests share: the built page served locally, Debian's chromium driven by
// playwright-core, the desktop build for reference runs, and a PNG reader for its screenshots.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { inflateSync } from 'node:zlib';

import { staticServer } from '../../web/serve.mjs';

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
// DRUBBLE_WEB_DIR: another build of the page (measurements of a variant).
export const WEB = process.env.DRUBBLE_WEB_DIR || join(ROOT, 'build/web');
export const DESKTOP = join(ROOT, 'build/release/drubble');
const require = createRequire(join(ROOT, 'build/web-test/'));
const { chromium } = require('playwright-core');

// Servers take the first free port of the tests' own range.
const PORTS = [18700, 18799];
export async function listen(server) {
  for (let port = PORTS[0]; port <= PORTS[1]; ++port) {
    const ok = await new Promise((res) => {
      const onError = () => res(false);
      server.once('error', onError);
      server.listen(port, '127.0.0.1', () => { server.off('error', onError); res(true); });
    });
    if (ok) return port;
  }
  throw new Error('no free port in ' + PORTS.join('-'));
}

// The built page; `extra` may answer some requests itself (settings, recordings, a new build).
export async function servePage(extra = null) {
  const server = staticServer(WEB, { extra });
  const port = await listen(server);
  return { server, port, url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) };
}

// strict: the browser's own autoplay rule (sound only after user activation), as on a phone.
export function launch({ strict = false } = {}) {
  const args = ['--no-sandbox'];
  if (!strict) args.push('--autoplay-policy=no-user-gesture-required');
  return chromium.launch({ executablePath: '/usr/bin/chromium', args });
}

// A landscape phone: 844 x 390 CSS px at three device pixels each, touch only.
export const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// As a phone's finger reaches the page: a touch through CDP, which grants no user gesture of its
// own (playwright's tap may), and state read the same way.
export async function fingerTap(page, x, y) {
  const cdp = await page.context().newCDPSession(page);
  const point = [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}
export async function ungranted(page, expression) {
  const cdp = await page.context().newCDPSession(page);
  const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true, userGesture: false });
  await cdp.detach();
  if (r.exceptionDetails) throw new Error(r.exceptionDetails.text + ' in ' + expression);
  return r.result.value;
}
// Polls `expression` (read without a gesture) until `test` holds of it; the last value otherwise.
export async function ungrantedUntil(page, expression, test, ms = 10000) {
  const end = Date.now() + ms;
  let v;
  while (Date.now() < end) {
    v = await ungranted(page, expression);
    if (test(v)) return v;
    await new Promise((r) => setTimeout(r, 100));
  }
  return v;
}

// Opens the page at `query` and waits for the page to be up (its first frame) or, in test
// mode, for the tick limit. Page errors fail the test.
export async function openPage(context, base, query = '', { until = 'frame' } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(base + query);
  await waitUp(page, until);
  return page;
}

export async function waitUp(page, until = 'frame') {
  await page.waitForFunction((u) => document.body.dataset[u] || document.body.dataset.failed, until, { timeout: 120000 });
  const failed = await page.evaluate(() => document.body.dataset.failed);
  if (failed) throw new Error('the page failed: ' + failed);
}

export function state(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._drubble_state())));
}

export function waitState(page, test, timeout = 60000) {
  return page.waitForFunction(`(${test})(JSON.parse(Module.UTF8ToString(Module._drubble_state())))`, null, { timeout });
}

// The bounds of an object of the view in CSS pixels of the page, or null.
export async function cssBox(page, path) {
  return page.evaluate((p) => {
    const b = JSON.parse(Module.UTF8ToString(Module.ccall('drubble_bounds', 'number', ['string'], [p])));
    if (!b) return null;
    const r = document.getElementById('view').getBoundingClientRect();
    const sx = r.width / 620, sy = r.height / 410;
    return { x: r.left + b.x * sx, y: r.top + b.y * sy, width: b.width * sx, height: b.height * sy,
             cx: r.left + (b.x + b.width / 2) * sx, cy: r.top + (b.y + b.height / 2) * sy };
  }, path);
}

// The canvas's pixels as RGBA bytes.
export async function canvasPixels(page) {
  const { width, height, data } = await page.evaluate(() => {
    const c = document.getElementById('view');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, data: btoa(s) };
  });
  return { width, height, data: Buffer.from(data, 'base64') };
}

// Runs the desktop build headless in a save folder of its own. `files` names the files of the run
// ({ key: name }; `args(paths)` gets their paths); those in `inputs` are written first, the others
// are read back after. Resolves to the contents of every file.
export async function desktop(args, files = {}, inputs = {}) {
  const dir = await mkdtemp(join(tmpdir(), 'drubble-web-test-'));
  const paths = Object.fromEntries(Object.entries(files).map(([k, name]) => [k, join(dir, name)]));
  try {
    for (const [k, text] of Object.entries(inputs)) await writeFile(paths[k], text);
    await promisify(execFile)(DESKTOP, ['--headless', '--save-dir', join(dir, 'save'), ...args(paths)],
                              { maxBuffer: 64 << 20, env: { ...process.env, XDG_CONFIG_HOME: join(dir, 'config') } });
    const out = {};
    for (const [k, p] of Object.entries(paths)) out[k] = await readFile(p).catch(() => null);
    return out;
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

export function lines(buffer) {
  const text = buffer.toString('utf8');
  return text === '' ? [] : text.replace(/\n$/, '').split('\n');
}

// Decodes an 8-bit RGBA or RGB PNG (what the game's screenshots are) to RGBA bytes.
export function decodePng(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), kind = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 6 && body[9] !== 2)) throw new Error('unsupported PNG');
      type = body[9];
    } else if (kind === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = width * bpp;
  const raw = inflateSync(Buffer.concat(idat));
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = px.subarray(y * stride, (y + 1) * stride), up = y ? px.subarray((y - 1) * stride, y * stride) : null;
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? row[x - bpp] : 0, b = up ? up[x] : 0, c = up && x >= bpp ? up[x - bpp] : 0;
      let v = src[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = v & 255;
    }
  }
  if (bpp === 4) return { width, height, data: px };
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba[i * 4] = px[i * 3]; rgba[i * 4 + 1] = px[i * 3 + 1]; rgba[i * 4 + 2] = px[i * 3 + 2]; rgba[i * 4 + 3] = 255;
  }
  return { width, height, data: rgba };
}

// How two RGBA images differ: null when equal, else a short account.
export function pixelDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) return `size ${a.width}x${a.height} against ${b.width}x${b.height}`;
  let count = 0, first = null;
  for (let i = 0; i < a.data.length; i += 4) {
    if (a.data.readUInt32BE(i) !== b.data.readUInt32BE(i)) {
      if (!first) first = { x: (i / 4) % a.width, y: Math.floor(i / 4 / a.width), a: a.data.readUInt32BE(i).toString(16), b: b.data.readUInt32BE(i).toString(16) };
      ++count;
    }
  }
  return count ? `${count} pixels differ, the first at ${JSON.stringify(first)}` : null;
}
