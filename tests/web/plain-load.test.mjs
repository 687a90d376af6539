// A plain load on a phone, then a tap: nothing fails to load, the console shows no error and no
// warning, the browser reports no deprecation, and the settings in force are the defaults the page
// is served with.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { PHONE, WEB, fingerTap, launch, openPage, servePage, ungrantedUntil } from './support.mjs';

describe('a plain load', () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch({ strict: true }), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  for (const c of [{ name: 'a phone', options: PHONE, density: 2 },
                   { name: 'a desktop window', options: { viewport: { width: 1240, height: 820 }, screen: { width: 1240, height: 820 } }, density: 2 }]) {
    it(`on ${c.name} logs nothing wrong`, async () => {
      const context = await browser.newContext(c.options);
      const problems = [];
      context.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') problems.push(`console ${m.type()}: ${m.text()}`); });
      context.on('response', (r) => { if (r.status() >= 400) problems.push(`${r.status()} ${r.url()}`); });
      context.on('requestfailed', (r) => problems.push(`failed ${r.url()}`));
      const page = await context.newPage();
      page.on('pageerror', (e) => problems.push('page error: ' + e.message));
      const cdp = await context.newCDPSession(page);
      cdp.on('Log.entryAdded', ({ entry }) => { if (entry.level === 'error' || entry.level === 'warning' || entry.source === 'deprecation') problems.push(`log ${entry.source} ${entry.level}: ${entry.text}`); });
      cdp.on('Audits.issueAdded', ({ issue }) => problems.push(`issue ${issue.code}: ${JSON.stringify(issue.details)}`));
      await cdp.send('Log.enable');
      await cdp.send('Audits.enable');
      await page.goto(site.url);
      await page.waitForFunction(() => document.body.dataset.frame);
      assert.equal(await page.evaluate(() => document.body.dataset.density), String(c.density));
      // The sound's start too: the output node is made then.
      const r = await page.evaluate(() => document.getElementById('view').getBoundingClientRect().toJSON());
      await fingerTap(page, r.x + r.width * 0.3, r.y + r.height * 0.8);
      assert.equal(await ungrantedUntil(page, 'window.drubbleAudio.output', (s) => s === 'worklet'), 'worklet');
      const settings = await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._drubble_settings())));
      assert.deepEqual(settings, JSON.parse(await readFile(join(WEB, 'settings.json'), 'utf8')));
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});
