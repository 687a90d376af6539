// Links leave the page through a new window, for http, https and mailto addresses only, whatever
// the settings beside the page say. Back (Escape) on the menu opens the more-games page.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { launch, openPage, servePage, waitState } from './support.mjs';

const EXIT = '/a/websites/android/moregames/exit.php';
const CASES = [
  { base: 'https://games.example', opens: true },
  { base: 'http://games.example/more/', opens: true, url: 'http://games.example/more' + EXIT },
  { base: 'mailto:games@example.com?', opens: true },
  { base: 'javascript:alert(document.domain)//', opens: false },
  { base: 'file:///etc', opens: false },
  { base: 'data:text/html,<b>hi</b>', opens: false },
];

describe('links from the page', () => {
  let browser, site, settings = '';
  before(async () => {
    const extra = (req, res, url) => {
      if (url.pathname !== '/settings.json') return false;
      res.writeHead(200, { 'Content-Type': 'application/json' }).end(settings);
      return true;
    };
    [browser, site] = await Promise.all([launch(), servePage(extra)]);
  });
  after(async () => { await browser.close(); await site.close(); });

  for (const c of CASES) {
    it(`${c.base}: ${c.opens ? 'opens in a new window' : 'is not opened'}`, async () => {
      settings = JSON.stringify({ moreGamesBaseUrl: c.base });
      const url = c.url || c.base.replace(/\/+$/, '') + EXIT;
      const context = await browser.newContext({ viewport: { width: 800, height: 560 } });
      await context.addInitScript(() => {
        window.opened = [];
        window.open = (u, target) => { window.opened.push([u, target]); return { opener: window }; };
      });
      const page = await openPage(context, site.url, '?events=1');
      await waitState(page, (s) => s.screen === 'menu');
      await page.keyboard.press('Escape');
      // The game names the address in its events before the host decides.
      await page.waitForFunction(() => window.drubbleEvents.some((l) => JSON.parse(l).link));
      const link = (await page.evaluate(() => window.drubbleEvents.map(JSON.parse))).find((e) => e.link).link;
      assert.equal(link, url);
      assert.deepEqual(await page.evaluate(() => window.opened), c.opens ? [[url, '_blank']] : []);
      await context.close();
    });
  }
});
