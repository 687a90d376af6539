// The first frame waits only for the pages it draws from. The pages the menu draws come next,
// while the game holds still on that first picture; the rest come while the game runs on the
// menu, and input waits for them. A damaged part stops the page with a message instead of
// drawing from nothing.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

import { WEB, launch, openPage, servePage, state, waitState } from './support.mjs';

// Resolves after n animation frames of the page.
function frames(page, n) {
  return page.evaluate((k) => new Promise((r) => { let i = 0; const f = () => (++i < k ? requestAnimationFrame(f) : r()); requestAnimationFrame(f); }), n);
}

// Holds back a part of the pages until released; says when it was asked for.
async function holdBack(context, url, order, label) {
  let release;
  const released = new Promise((r) => { release = r; });
  await context.route(url, async (route) => {
    order.push(label);
    await released;
    await route.continue();
  });
  return release;
}

describe('the first frame and the pages after it', () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch(), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  for (const dpr of [1, 2]) {
    it(`draws the first frame before the other pages come, runs the menu while the rest come (dpr ${dpr})`, async () => {
      const context = await browser.newContext({ viewport: { width: 620, height: 410 }, deviceScaleFactor: dpr, serviceWorkers: 'block' });
      const order = [];
      const releaseMenu = await holdBack(context, `**/drubble-${dpr}x-menu.data`, order, 'menu asked');
      const releaseRest = await holdBack(context, `**/drubble-${dpr}x-rest.data`, order, 'rest asked');
      const page = await openPage(context, site.url);
      // Held still on the first picture: frames come, ticks do not.
      const tick = (await state(page)).tick;
      await frames(page, 20);
      assert.equal((await state(page)).tick, tick);
      assert.equal(await page.evaluate(() => document.body.dataset.menuArt), undefined);
      assert.deepEqual(order, ['menu asked'], 'the rest is asked for once the menu\'s pages are in');
      releaseMenu();
      // The menu runs without the rest; a key pressed now waits for it.
      await waitState(page, `(s) => s.screen === 'menu' && s.tick > ${tick + 20}`);
      assert.equal(await page.evaluate(() => document.body.dataset.allArt), undefined);
      await page.keyboard.press('Space');
      await frames(page, 10);
      assert.equal((await state(page)).screen, 'menu');
      // Past the ticks the build saw drawn, it holds still again.
      const seen = await page.evaluate(() => Number(document.body.dataset.scannedTicks));
      assert.ok(seen > 20, `ticks seen by the build: ${seen}`);
      await waitState(page, `(s) => s.tick + 3 > ${seen}`);
      const stopped = (await state(page)).tick;
      await frames(page, 20);
      assert.equal((await state(page)).tick, stopped);
      assert.ok(stopped <= seen, `held at tick ${stopped}`);
      releaseRest();
      await page.waitForFunction(() => document.body.dataset.allArt);
      // The key that waited starts the run.
      await waitState(page, (s) => s.screen === 'theGame');
      assert.deepEqual(order, ['menu asked', 'rest asked']);
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }

  it('a returning player\'s menu drawing a page the scan did not see waits for it, never shown with holes', async () => {
    const context = await browser.newContext({ viewport: { width: 620, height: 410 }, serviceWorkers: 'block' });
    // A record from an earlier visit.
    await context.addInitScript(() => {
      if (!localStorage.getItem('drubble:/save/drubbleSO_11.json'))
        localStorage.setItem('drubble:/save/drubbleSO_11.json',
                             JSON.stringify({ gameData: { soundOn: false, savedStats: [{ bestDistance: 2400 }, { coinsToSpend: 900 }] } }));
    });
    // A page the menu draws as if the scan had not seen it: in the first package only its header
    // (what the library reads), its whole file with the rest, as scripts/web.sh holds pages back.
    const loader = await readFile(join(WEB, 'drubble-1x.js'), 'utf8');
    const entry = [...loader.matchAll(/"filename": "(\/art\/glyphs0-1x-[0-9a-f]+\.png)", "start": (\d+), "end": (\d+)/g)][0];
    assert.ok(entry, 'the menu\'s glyph page is in the first package');
    const [, name, start, end] = [entry[1], entry[1], Number(entry[2]), Number(entry[3])];
    const first = await readFile(join(WEB, 'drubble-1x.data'));
    const whole = Buffer.from(first.subarray(start, end));
    const thinned = Buffer.from(first);
    thinned.fill(0, start + 33, end);
    await context.route('**/drubble-1x.data', (route) => route.fulfill({ status: 200, body: thinned }));
    const rest = await readFile(join(WEB, 'drubble-1x-rest.data'));
    const n = rest.readUInt32LE(0);
    const index = Buffer.from(JSON.stringify([...JSON.parse(rest.subarray(4, 4 + n).toString()), { name, size: whole.length }]));
    const length = Buffer.alloc(4);
    length.writeUInt32LE(index.length);
    const order = [];
    let release;
    const released = new Promise((r) => { release = r; });
    await context.route('**/drubble-1x-rest.data', async (route) => {
      order.push('rest asked');
      await released;
      await route.fulfill({ status: 200, body: Buffer.concat([length, index, rest.subarray(4 + n), whole]) });
    });
    const page = await openPage(context, site.url, '', { until: 'started' });
    await page.waitForFunction(() => document.body.dataset.artWait === '1');
    // Nothing more is shown while the page it drew from is on its way, and the game holds still.
    const look = () => page.evaluate(() => [window.drubbleStats.presented || 0, JSON.parse(Module.UTF8ToString(Module._drubble_state()))]);
    const held = await look();
    await frames(page, 20);
    const still = await look();
    assert.equal(still[0], held[0], 'no frame presented while waiting');
    assert.equal(still[1].tick, held[1].tick);
    assert.ok(held[1].framesHeldForArt >= 1, JSON.stringify(held[1]));
    assert.ok(held[1].pagesFailed >= 1, 'it did draw from the page still to come');
    assert.deepEqual(order, ['rest asked']);
    release();
    await page.waitForFunction(() => document.body.dataset.allArt);
    await waitState(page, `(s) => s.screen === 'menu' && s.tick > ${held[1].tick + 10}`);
    const s = await state(page);
    assert.equal(s.pagesFailed, 0, 'every page it drew from decoded');
    assert.equal(s.framesHeldForArt, held[1].framesHeldForArt, 'no frame held once the pages are in');
    assert.equal(s.soundOn, false, 'the record was read');
    assert.ok((await look())[0] > still[0], 'the menu is shown');
    assert.equal(await page.evaluate(() => document.body.dataset.artWait), undefined);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  it('plays the tune the menu asked for once the sounds have come with the rest', async () => {
    const context = await browser.newContext({ viewport: { width: 620, height: 410 }, serviceWorkers: 'block' });
    // The menu has asked for its tune before the sounds are here.
    const releaseRest = await holdBack(context, '**/drubble-1x-rest.data', [], 'rest asked');
    const page = await openPage(context, site.url);
    await waitState(page, (s) => s.screen === 'menu');
    releaseRest();
    await page.waitForFunction(() => document.body.dataset.allArt);
    // The mix, pulled as the sound output would: the tune is not silence.
    const loudest = await page.evaluate(() => {
      let peak = 0;
      for (let k = 0; k < 8; ++k) {
        const p = Module._drubble_mix(4096) >> 2;
        for (let i = 0; p && i < 2 * 4096; ++i) peak = Math.max(peak, Math.abs(Module.HEAPF32[p + i]));
      }
      return peak;
    });
    assert.ok(loudest > 0.01, `the mix's peak: ${loudest}`);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  it('shows the game\'s loading screen, its bar moving with the bytes', async () => {
    const context = await browser.newContext({ viewport: { width: 844, height: 390 }, serviceWorkers: 'block' });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 5e5, uploadThroughput: 5e5 });
    await page.goto(site.url);
    const seen = [];
    // Read as the bytes come, until the game's first frame replaces the screen.
    while (!(await page.evaluate(() => document.body.dataset.frame))) {
      const v = await page.evaluate(() => [document.body.dataset.loaded, document.getElementById('bar').style.width,
                                          document.getElementById('loading').hidden]);
      if (v[0] !== undefined && !v[2]) seen.push(v);
      await page.waitForTimeout(50);
    }
    const values = seen.map(([v]) => Number(v));
    const between = [...new Set(values.filter((v) => v > 0 && v < 100))];
    assert.ok(between.length >= 3, `the bar's steps: ${values.join(' ')}`);
    assert.deepEqual(values, [...values].sort((a, b) => a - b), 'it never goes back');
    for (const [v, width] of seen) assert.equal(parseFloat(width), Number(v));
    assert.equal(await page.evaluate(() => document.querySelector('#loading img').naturalWidth > 0), true, 'the game\'s icon');
    await context.close();
  });

  it('stops with a message when the rest of the pages are damaged', async () => {
    const context = await browser.newContext({ viewport: { width: 620, height: 410 }, serviceWorkers: 'block' });
    // An index that claims more bytes than the part holds.
    const index = Buffer.from('[{"name":"/art/atlas0-1x-0.png","size":99}]');
    const body = Buffer.concat([Buffer.from([index.length, 0, 0, 0]), index, Buffer.alloc(10)]);
    await context.route('**/drubble-1x-rest.data', (route) => route.fulfill({ status: 200, body }));
    const page = await context.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => document.body.dataset.failed);
    assert.match(await page.evaluate(() => document.body.dataset.failed), /drubble-1x-rest\.data is damaged/);
    await context.close();
  });
});
