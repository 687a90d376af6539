// The page picks the view's density before the art loads by the game's one rule (the smallest
// density whose picture is never drawn more than 1.25x larger, at most 2 in the page), for the
// largest picture the screen shows: the screen turned to landscape, in device pixels. It fetches
// only that density's pages and fills a canvas whose backing store holds the view's own pixels,
// scaled by the browser to the page.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { launch, openPage, servePage, state } from './support.mjs';

const CASES = [
  { name: 'an ordinary screen that holds the view once', dpr: 1, screen: [700, 460], viewport: [700, 460], density: 1 },
  { name: 'a window as large as its ordinary screen, twice the view', dpr: 1, screen: [1240, 820], viewport: [1240, 820], density: 2 },
  { name: 'a small window on a large ordinary screen: the screen decides', dpr: 1, screen: [1400, 900], viewport: [620, 410], density: 2 },
  { name: 'a high-density screen with room for the view twice', dpr: 2, screen: [620, 410], viewport: [620, 410], density: 2 },
  { name: 'a phone-like screen, three device pixels a CSS pixel', dpr: 3, screen: [800, 560], viewport: [800, 560], density: 2 },
  { name: 'a high-density screen between the densities', dpr: 2, screen: [500, 330], viewport: [500, 330], density: 2 },
  { name: 'a low screen at 1.5 device pixels, just within 1.25x at density 1', dpr: 1.5, screen: [680, 340], viewport: [680, 340], density: 1 },
  { name: 'a phone held upright: its landscape picture', dpr: 3, screen: [390, 844], viewport: [390, 844], density: 2 },
];

describe('the view\'s density in the page', () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch(), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  for (const c of CASES) {
    it(`${c.name}: dpr ${c.dpr}, screen ${c.screen.join(' x ')}: density ${c.density}`, async () => {
      const context = await browser.newContext({ viewport: { width: c.viewport[0], height: c.viewport[1] },
                                                 screen: { width: c.screen[0], height: c.screen[1] },
                                                 deviceScaleFactor: c.dpr, serviceWorkers: 'block' });
      const fetched = [];
      context.on('request', (r) => fetched.push(new URL(r.url()).pathname));
      const page = await openPage(context, site.url);
      assert.equal(await page.evaluate(() => document.body.dataset.density), String(c.density));
      await page.waitForFunction(() => document.body.dataset.allArt);
      const data = fetched.filter((p) => p.endsWith('.data')).sort();
      const d = `/drubble-${c.density}x`;
      assert.deepEqual(data, [`${d}.data`, `${d}-menu.data`, `${d}-rest.data`, '/drubble-core.data'].sort());

      const box = await page.evaluate(() => {
        const v = document.getElementById('view');
        const r = v.getBoundingClientRect();
        return { w: v.width, h: v.height, cssW: r.width, cssH: r.height };
      });
      // The view's shape, as large as the window allows, in device pixels.
      assert.ok(Math.abs(box.cssW / box.cssH - 620 / 410) < 0.01, JSON.stringify(box));
      assert.ok(box.cssW <= c.viewport[0] && box.cssH <= c.viewport[1], JSON.stringify(box));
      assert.ok(box.cssW >= c.viewport[0] - 1 || box.cssH >= c.viewport[1] - 1, JSON.stringify(box));
      assert.deepEqual([box.w, box.h], [620 * c.density, 410 * c.density]);
      // The game itself draws at the density chosen.
      assert.equal((await state(page)).density, c.density);
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }

  it('refuses a density other than 1 or 2 in the test mode', async () => {
    const context = await browser.newContext({ viewport: { width: 800, height: 560 } });
    const page = await context.newPage();
    await page.goto(site.url + '?seed=1&ticks=10&density=3');
    await page.waitForFunction(() => document.body.dataset.failed);
    assert.match(await page.evaluate(() => document.body.dataset.failed), /density= is 1 or 2/);
    await context.close();
  });
});
