// House ads in the page: the list and its pictures come from the publisher's own server (another
// origin), through the browser's fetch, and reach the results screen exactly as on the desktop;
// a server that does not allow the page's origin gives no ads, as any failure does.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { WEB, canvasPixels, decodePng, desktop, launch, listen, openPage, pixelDifference, servePage } from './support.mjs';

// A run that ends on its own (its input stops before the fish is lost) and rests on the results
// screen. It starts late: the menu's ticks give the pictures time to arrive (the game never waits
// for them, on any host), however busy the machine.
const SEED = 5, START = 3000, TICKS = START + 750;
const INPUT = (() => {
  const out = [`${START} keydown SPACE`, `${START + 2} keyup SPACE`];
  for (let t = START + 70, i = 0; t < START + 630; t += 55, ++i) out.push(`${t} keydown SPACE`, `${t + 18 + (i % 4) * 6} keyup SPACE`);
  return out.join('\n') + '\n';
})();

describe('house ads in the page', () => {
  let browser, site, ads, adBase, cors = true;
  const seen = [];
  const settings = () => JSON.stringify({ houseAdBaseUrl: adBase, storeWebBaseUrl: 'https://store.example' });

  before(async () => {
    const pictures = [await readFile(join(WEB, 'icon-192.png')), await readFile(join(WEB, 'icon-512.png'))];
    ads = createServer((req, res) => {
      seen.push({ path: req.url, origin: req.headers.origin || null });
      const allow = cors ? { 'Access-Control-Allow-Origin': '*' } : {};
      if (req.url === '/a/ad/18.json') {
        const slots = [0, 1, 2, 3, 4].map((k) => ({ imgurl: `${adBase}/img/${k}.png`, adurl: `com.example.app${k}` }));
        res.writeHead(200, { 'Content-Type': 'application/json', ...allow }).end(JSON.stringify({ slots }));
      } else if (/^\/img\/[0-4]\.png$/.test(req.url)) {
        res.writeHead(200, { 'Content-Type': 'image/png', ...allow }).end(pictures[Number(req.url[5]) % 2]);
      } else {
        res.writeHead(404, allow).end();
      }
    });
    adBase = `http://127.0.0.1:${await listen(ads)}`;
    // The page's settings.json names the ad server.
    const extra = (req, res, url) => {
      if (url.pathname !== '/settings.json') return false;
      res.writeHead(200, { 'Content-Type': 'application/json' }).end(settings());
      return true;
    };
    [browser, site] = await Promise.all([launch(), servePage(extra)]);
  });
  after(async () => { await browser.close(); await site.close(); await new Promise((r) => ads.close(r)); });

  // The desktop's results screen with and without the ads.
  async function desktopResults(withAds) {
    const run = await desktop((p) => ['--seed', String(SEED), '--ticks', String(TICKS), '--input', p.input,
                                      '--screenshot', `${TICKS}:${p.png}`, '--events-out', p.events,
                                      ...(withAds ? ['--settings', p.settings] : [])],
                              { input: 'input.txt', settings: 'settings.json', png: 'view.png', events: 'events.jsonl' },
                              { input: INPUT, settings: settings() });
    assert.match(run.events.toString(), /"screen":"complete"/);
    return decodePng(run.png);
  }

  const CASES = [
    { name: 'a server that allows the page\'s origin: the ads are on the results screen', cors: true, shows: true },
    { name: 'a server that does not: no ads, the results screen as without any', cors: false, shows: false },
  ];
  for (const c of CASES) {
    it(c.name, async () => {
      const withAds = await desktopResults(true), without = await desktopResults(false);
      assert.notEqual(pixelDifference(withAds, without), null, 'the ads show on the desktop');
      cors = c.cors;
      seen.length = 0;
      const context = await browser.newContext({ viewport: { width: 800, height: 560 } });
      const page = await openPage(context, site.url, `?seed=${SEED}&ticks=${TICKS}&input=${encodeURIComponent(INPUT)}`,
                                  { until: 'ticks' });
      const shown = await canvasPixels(page);
      assert.equal(pixelDifference(shown, c.shows ? withAds : without), null);
      const fromPage = seen.filter((r) => r.origin === site.url.replace(/\/$/, '')).map((r) => r.path);
      assert.deepEqual(fromPage.slice(0, 1), ['/a/ad/18.json']);
      if (c.shows) assert.ok(fromPage.filter((p) => p.startsWith('/img/')).length >= 2, fromPage.join(' '));
      await context.close();
    });
  }
});
