// After one visit the page loads and plays with the network off; a new build replaces the cached
// one.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { WEB, launch, openPage, servePage, waitState, waitUp } from './support.mjs';

const cacheNames = (page) => page.evaluate(() => caches.keys());

describe('offline play', () => {
  let browser, site, newBuild = false;
  const builtSw = readFile(join(WEB, 'sw.js'), 'utf8');
  const builtPage = readFile(join(WEB, 'page.js'), 'utf8');

  before(async () => {
    // The same server can serve a "new build": another cache name, and a page script that says so.
    const extra = async (req, res, url) => {
      if (!newBuild) return false;
      if (url.pathname === '/sw.js') {
        res.writeHead(200, { 'Content-Type': 'text/javascript' }).end((await builtSw).replace(/const CACHE = '([^']*)'/, "const CACHE = '$1-next'"));
        return true;
      }
      if (url.pathname === '/page.js') {
        res.writeHead(200, { 'Content-Type': 'text/javascript' }).end('window.buildMarker = "next";\n' + (await builtPage));
        return true;
      }
      return false;
    };
    [browser, site] = await Promise.all([launch(), servePage(extra)]);
  });
  after(async () => { await browser.close(); await site.close(); });

  it('loads and plays with the network off after one visit', async () => {
    const context = await browser.newContext({ viewport: { width: 800, height: 560 } });
    const page = await openPage(context, site.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    // The page has asked for its density's pages to be kept, and they are.
    await page.waitForFunction(() => document.body.dataset.offline === '1');
    const [name] = await cacheNames(page);
    assert.match(name, /^drubble-[0-9a-f]{16}$/);
    const kept = await page.evaluate(async (n) => (await (await caches.open(n)).keys()).map((r) => new URL(r.url).pathname), name);
    const density = Number(await page.evaluate(() => document.body.dataset.density));
    assert.ok(kept.includes(`/drubble-${density}x.data`) && kept.includes('/drubble-core.data'), kept.join(' '));
    assert.ok(!kept.includes(`/drubble-${3 - density}x.data`), 'the other density\'s pages are not fetched');

    await context.setOffline(true);
    const fromNetwork = [];
    page.on('response', (r) => { if (!r.fromServiceWorker()) fromNetwork.push(r.url()); });
    await page.reload();
    await waitUp(page);
    await waitState(page, (s) => s.screen === 'menu');
    await page.keyboard.press('Space');
    await waitState(page, (s) => s.screen === 'theGame');
    assert.deepEqual(fromNetwork, []);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  it('a new build replaces the cached one', async () => {
    const context = await browser.newContext({ viewport: { width: 800, height: 560 } });
    const page = await openPage(context, site.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const [old] = await cacheNames(page);

    // Chromium holds a page's next look for a new worker back for about a minute after the last
    // one; DevTools' update-on-load takes that wait out. What is tested is how the new worker
    // takes over: its own cache filled, the old one gone, the new files served.
    const cdp = await context.newCDPSession(page);
    await cdp.send('ServiceWorker.enable');
    await cdp.send('ServiceWorker.setForceUpdateOnPageLoad', { forceUpdateOnPageLoad: true });
    newBuild = true;
    try {
      await page.reload();
      await waitUp(page);
      // Until the new build's cache is the only one.
      await page.evaluate(async (o) => {
        for (;;) {
          const k = await caches.keys();
          if (k.length === 1 && k[0] === o + '-next') return;
          await new Promise((r) => setTimeout(r, 50));
        }
      }, old);
      await page.reload();
      await waitUp(page);
      assert.equal(await page.evaluate(() => window.buildMarker), 'next');
    } finally {
      newBuild = false;
    }
    await context.close();
  });
});
