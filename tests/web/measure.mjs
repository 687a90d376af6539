// Measures the page's budgets in Debian's chromium (not a test: it prints figures).
// Usage: node tests/web/measure.mjs [SECONDS_OF_PLAY] [PART...]
//   load: every byte the first visit fetches, as transferred, and the first frame (5 loads);
//   play: tick and render per frame of the autopilot's play on real time at 1x and 2x, and at
//     1240 x 820 dpr 2; memory: the wasm heap and the page's JavaScript heap;
//   phone: a landscape phone (844 x 390 dpr 3, touch) with the CPU slowed 4 and 6 times, 60 s of
//     the autopilot each: ticks and presented frames a second, gaps between presented frames;
//   network: bytes over the wire before the first frame at dpr 2 and the time to that frame over a
//     16 Mbit/s, 40 ms link, unthrottled and with the CPU slowed 4 times, at 844 x 390 dpr 3.
//   No PART: all of them.
import { PHONE, launch, servePage } from './support.mjs';

const seconds = Number(process.argv[2] || 20);
const parts = new Set(process.argv.slice(3));
const want = (p) => parts.size === 0 || parts.has(p);
const [browser, site] = await Promise.all([
  launch(),
  servePage(),
]);

function percentile(sorted, p) { return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))]; }

// First load, with an empty cache, at each density: every byte the page fetches (as transferred),
// and every byte the server sent for the visit, the service worker's installing fetches included.
let served = 0;
site.server.on('connection', (socket) => socket.on('close', () => { served += socket.bytesWritten; }));
for (const dpr of (want('load') ? [1, 2] : [])) {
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
for (const dpr of (want('load') ? [1, 2] : [])) {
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
if (want('load')) {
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

// Tick and render on real time, the view at 1x in a 620 x 410 canvas, then at 2x, then in a
// large window at 2x.
for (const [w, h, dpr] of (want('play') ? [[620, 410, 1], [620, 410, 2], [1240, 820, 2]] : [])) {
  const context = await browser.newContext({ viewport: { width: w, height: h }, deviceScaleFactor: dpr });
  const page = await context.newPage();
  await page.goto(site.url + '?bot=1');
  await page.waitForFunction(() => document.body.dataset.frame);
  await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._drubble_state())).screen === 'theGame');
  await page.evaluate(() => { const s = window.drubbleStats; s.frames = s.ticks = s.tickMs = s.presentMs = s.worstFrameMs = 0; s.samples = []; s.canvasMs = 0; });
  await page.waitForTimeout(seconds * 1000);
  const st = await page.evaluate(() => window.drubbleStats);
  const perFrame = st.samples.map(([n, t, p]) => t / n + p).sort((a, b) => a - b);
  console.log(`${w} x ${h} dpr ${dpr}, density ${await page.evaluate(() => document.body.dataset.density)}: play for ${seconds} s: ${st.ticks} ticks in ${st.frames} frames`);
  console.log(`  tick ${(st.tickMs / st.ticks).toFixed(3)} ms, render+present ${(st.presentMs / st.frames).toFixed(3)} ms ` +
              `(of which the canvas ${(st.canvasMs / st.frames).toFixed(3)} ms)`);
  console.log(`  one tick plus its render: mean ${(perFrame.reduce((a, b) => a + b, 0) / perFrame.length).toFixed(3)} ms, ` +
              `95th percentile ${percentile(perFrame, 0.95).toFixed(3)} ms, worst ${perFrame[perFrame.length - 1].toFixed(3)} ms`);
  const mem = await page.evaluate(() => ({ heap: Module.HEAPU8.length, js: performance.memory ? performance.memory.usedJSHeapSize : null }));
  console.log(`  memory: wasm heap ${(mem.heap / 1048576).toFixed(1)} MiB, JavaScript heap ${mem.js === null ? '?' : (mem.js / 1048576).toFixed(1) + ' MiB'}`);
  await context.close();
}

// A phone with its processor slowed: the autopilot's play for 60 s.
for (const rate of (want('phone') ? [4, 6] : [])) {
  const context = await browser.newContext({ ...PHONE, serviceWorkers: 'block' });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(site.url + '?bot=1');
  await page.waitForFunction(() => document.body.dataset.frame);
  await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._drubble_state())).screen === 'theGame');
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.evaluate(() => {
    const s = window.drubbleStats;
    s.frames = s.ticks = s.tickMs = s.presentMs = s.worstFrameMs = 0; s.samples = []; s.canvasMs = 0; s.presented = 0;
    s.presentTimes = [];
    s.from = performance.now();
  });
  await page.waitForTimeout(60000);
  const st = await page.evaluate(() => ({ ...window.drubbleStats, to: performance.now() }));
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const secs = (st.to - st.from) / 1000;
  const gaps = st.presentTimes.slice(1).map((t, i) => t - st.presentTimes[i]).sort((a, b) => a - b);
  console.log(`phone 844 x 390 dpr 3 (density ${await page.evaluate(() => document.body.dataset.density)}), CPU throttled ${rate}x, ${secs.toFixed(1)} s of play:`);
  console.log(`  ${(st.ticks / secs).toFixed(1)} ticks/s, ${(st.presented / secs).toFixed(1)} presented frames/s, ` +
              `gap between presented frames: median ${percentile(gaps, 0.5).toFixed(1)} ms, 95th percentile ${percentile(gaps, 0.95).toFixed(1)} ms, ` +
              `worst ${gaps[gaps.length - 1].toFixed(1)} ms`);
  console.log(`  per frame (throttled): tick ${(st.tickMs / st.ticks).toFixed(2)} ms, render+present ${(st.presentMs / st.frames).toFixed(2)} ms, ` +
              `canvas ${(st.canvasMs / st.presented).toFixed(2)} ms`);
  await context.close();
}

// A phone's network: the first frame's bytes and time, five fresh loads each.
for (const [label, options, rate] of (want('network') ? [['dpr 2, 1240 x 820', { viewport: { width: 1240, height: 820 }, deviceScaleFactor: 2 }, 1],
                                                          ['phone 844 x 390 dpr 3', PHONE, 1],
                                                          ['phone 844 x 390 dpr 3, CPU throttled 4x', PHONE, 4]] : [])) {
  const times = [], bytes = [], menuTimes = [], allTimes = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.newContext({ ...options, serviceWorkers: 'block' });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 16e6 / 8, uploadThroughput: 16e6 / 8 });
    if (rate > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await page.goto(site.url);
    await page.waitForFunction(() => document.body.dataset.frame, null, { timeout: 120000 });
    const r = await page.evaluate(() => [window.drubbleFirstFrameMs, window.drubbleFirstFrameBytes, document.body.dataset.density]);
    times.push(r[0]);
    bytes.push(r[1]);
    // The game moves on from its first picture once the menu's pages are in; the rest follow.
    await page.waitForFunction(() => document.body.dataset.allArt, null, { timeout: 120000 });
    const later = await page.evaluate(() => [window.drubbleMenuArtMs, window.drubbleAllArtMs]);
    menuTimes.push(later[0]);
    allTimes.push(later[1]);
    if (i === 0) console.log(`${label} over 16 Mbit/s, 40 ms (density ${r[2]}):`);
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`  first frame after navigation: ${times.map((t) => t.toFixed(0)).join(', ')} ms (median ${times[2].toFixed(0)}); ` +
              `bytes over the wire before it: ${Math.max(...bytes)}`);
  const median = (a) => a.sort((x, y) => x - y)[2].toFixed(0);
  console.log(`  the menu's pages in (the game moves on): median ${median(menuTimes)} ms; every page in: median ${median(allTimes)} ms`);
}

await browser.close();
await site.close();
