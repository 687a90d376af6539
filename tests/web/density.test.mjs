// The page picks the view's density from the screen before the art loads, fetches only that
// density's pages, and fills a canvas whose backing store holds the view's own pixels, scaled by
// the browser to the page.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { launch, openPage, servePage, state } from './support.mjs';

const CASES = [
  { name: 'an ordinary screen', dpr: 1, viewport: [1240, 820], density: 1 },
  { name: 'a high-density screen with room for the view twice', dpr: 2, viewport: [620, 410], density: 2 },
  { name: 'a phone-like screen, three device pixels a CSS pixel', dpr: 3, viewport: [800, 560], density: 2 },
  { name: 'a high-density screen too small for the view twice', dpr: 2, viewport: [500, 330], density: 1 },
  { name: 'a large window on an ordinary screen', dpr: 1, viewport: [1400, 900], density: 1 },
];

describe('the view\'s density in the page', () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch(), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  for (const c of CASES) {
    it(`${c.name}: dpr ${c.dpr}, ${c.viewport.join(' x ')}: density ${c.density}`, async () => {
      const context = await browser.newContext({ viewport: { width: c.viewport[0], height: c.viewport[1] },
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
