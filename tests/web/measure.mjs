// Measures the page's budgets in Debian's chromium (not a test: it prints figures).
// Usage: node tests/web/measure.mjs [SECONDS_OF_PLAY]
//   first load: every byte the first visit fetches, as transferred; first frame: ms from
//   navigation to the first frame in the canvas (5 loads); tick and render: per frame of the
//   autopilot's play on real time at 1x and 2x; memory: the wasm heap and the page's JavaScript heap.
import { launch, servePage } from './support.mjs';

const seconds = Number(process.argv[2] || 20);
const [browser, site] = await Promise.all([
  launch(),
  servePage(),
]);

function percentile(sorted, p) { return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))]; }

// First load, with an empty cache, at each density: every byte the page fetches (as transferred),
// and every byte the server sent for the visit, the service worker's installing fetches included.
let served = 0;
site.server.on('connection', (socket) => socket.on('close', () => { served += socket.bytesWritten; }));
for (const dpr of [1, 2]) {
  const context = await browser.newContext({ viewport: { width: 620, height: 410 }, deviceScaleFactor: dpr, serviceWorkers: 'block' });
  const page = await context.newPage();
  const sizes = [];
  page.on('requestfinished', async (r) => {
    const s = await r.sizes();
    sizes.push([new URL(r.url()).pathname, s.responseBodySize + s.responseHeadersSize]);
  });
  await page.goto(site.url);
  await page.waitForFunction(() => document.body.dataset.frame);
  await page.waitForTimeout(500);
  const total = sizes.reduce((a, [, n]) => a + n, 0);
  console.log(`first load at dpr ${dpr} (density ${await page.evaluate(() => document.body.dataset.density)}): ${total} bytes in ${sizes.length} requests`);
  for (const [p, n] of sizes.sort((a, b) => b[1] - a[1])) console.log(`  ${String(n).padStart(9)}  ${p}`);
  await context.close();
}
for (const dpr of [1, 2]) {
  const context = await browser.newContext({ viewport: { width: 620, height: 410 }, deviceScaleFactor: dpr });
  const page = await context.newPage();
  await new Promise((r) => setTimeout(r, 200));
  served = 0;
  await page.goto(site.url);
  await page.waitForFunction(() => document.body.dataset.offline === '1', null, { timeout: 60000 });
  await context.close();
  await new Promise((r) => setTimeout(r, 300));
  console.log(`first visit at dpr ${dpr} with the service worker: the server sent ${served} bytes`);
}

// First frame, five fresh loads.
{
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.newContext({ viewport: { width: 1240, height: 820 }, serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => document.body.dataset.frame);
    times.push(await page.evaluate(() => window.drubbleFirstFrameMs));
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`first frame after navigation: ${times.map((t) => t.toFixed(0)).join(', ')} ms (median ${times[2].toFixed(0)})`);
}

// Tick and render on real time, the view at 1x in a 620 x 410 canvas, then at 2x.
for (const dpr of [1, 2]) {
  const context = await browser.newContext({ viewport: { width: 620, height: 410 }, deviceScaleFactor: dpr });
  const page = await context.newPage();
  await page.goto(site.url + '?bot=1');
  await page.waitForFunction(() => document.body.dataset.frame);
  await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._drubble_state())).screen === 'theGame');
  await page.evaluate(() => { const s = window.drubbleStats; s.frames = s.ticks = s.tickMs = s.presentMs = s.worstFrameMs = 0; s.samples = []; s.canvasMs = 0; });
  await page.waitForTimeout(seconds * 1000);
  const st = await page.evaluate(() => window.drubbleStats);
  const perFrame = st.samples.map(([n, t, p]) => t / n + p).sort((a, b) => a - b);
  console.log(`density ${await page.evaluate(() => document.body.dataset.density)}: play for ${seconds} s: ${st.ticks} ticks in ${st.frames} frames`);
  console.log(`  tick ${(st.tickMs / st.ticks).toFixed(3)} ms, render+present ${(st.presentMs / st.frames).toFixed(3)} ms ` +
              `(of which the canvas ${(st.canvasMs / st.frames).toFixed(3)} ms)`);
  console.log(`  one tick plus its render: mean ${(perFrame.reduce((a, b) => a + b, 0) / perFrame.length).toFixed(3)} ms, ` +
              `95th percentile ${percentile(perFrame, 0.95).toFixed(3)} ms, worst ${perFrame[perFrame.length - 1].toFixed(3)} ms`);
  const mem = await page.evaluate(() => ({ heap: Module.HEAPU8.length, js: performance.memory ? performance.memory.usedJSHeapSize : null }));
  console.log(`  memory: wasm heap ${(mem.heap / 1048576).toFixed(1)} MiB, JavaScript heap ${mem.js === null ? '?' : (mem.js / 1048576).toFixed(1) + ' MiB'}`);
  await context.close();
}

await browser.close();
await site.close();
