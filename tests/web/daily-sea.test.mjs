// Today's Sea in the page: the page's clock names the day, and the run swims the sea the desktop's
// --daily gives for that day, tick for tick.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { cssBox, desktop, launch, lines, openPage, servePage, state, waitState } from './support.mjs';

// 4 January 2027, 15:30 UTC, on the page's clock.
const DAY = Date.UTC(2027, 0, 4, 15, 30);

describe("today's sea in the page", () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch(), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  it('shows the button; a tap starts the day the page clock gives, on the desktop sea of that day', async () => {
    const context = await browser.newContext({ viewport: { width: 930, height: 640 }, hasTouch: true });
    await context.addInitScript((day) => {
      const realNow = Date.now.bind(Date);
      const start = realNow();
      Date.now = () => day + (realNow() - start);
    }, DAY);
    const page = await openPage(context, site.url, '?trace=1');
    await waitState(page, (s) => s.screen === 'menu');
    await page.waitForFunction(() => Module.UTF8ToString(Module.ccall('drubble_bounds', 'number', ['string'], ['todaysSeaButton'])) !== 'null');
    const box = await cssBox(page, 'todaysSeaButton');
    assert.ok(box && box.width > 40 && box.height > 20, 'the button is on the menu');
    await page.touchscreen.tap(box.cx, box.cy);
    await waitState(page, (s) => s.screen === 'theGame');
    assert.equal((await state(page)).daily, '2027-01-04');

    // No input after the tap, on either host: the same run, line for line.
    const TICKS = 300;
    await page.waitForFunction((n) => window.drubbleTrace.length >= n, TICKS, { timeout: 120000 });
    const got = await page.evaluate((n) => window.drubbleTrace.slice(0, n), TICKS);
    const out = await desktop((p) => ['--daily', '2027-01-04', '--ticks', '400', '--trace', p.trace], { trace: 'trace.jsonl' });
    assert.deepEqual(got, lines(out.trace).slice(0, TICKS));
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});
