// The record in the browser's storage when storage misbehaves: the game always plays, the page
// says when progress is not kept, and a stored record is never lost or torn.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { cssBox, launch, openPage, servePage, state, waitState } from './support.mjs';

const KEY = 'drubble:/save/drubbleSO_11.json';

async function tap(page, path) {
  await page.waitForFunction((p) => Module.UTF8ToString(Module.ccall('drubble_bounds', 'number', ['string'], [p])) !== 'null', path);
  const box = await cssBox(page, path);
  await page.touchscreen.tap(box.cx, box.cy);
}

const stored = (page, key = KEY) => page.evaluate((k) => localStorage.getItem(k), key);
const notice = (page) => page.evaluate(() => document.body.dataset.notice || '');

const CASES = [
  {
    name: 'storage that fills up keeps the old record whole',
    init: () => {
      window.failWrites = false;
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k, v) {
        if (window.failWrites && k.startsWith('drubble:/')) throw new DOMException('the quota is used up', 'QuotaExceededError');
        return setItem.call(this, k, v);
      };
    },
    async check(page) {
      const old = await stored(page);
      assert.equal(JSON.parse(old).gameData.musicOn, true);
      await page.evaluate(() => { window.failWrites = true; });
      await tap(page, 'musicButton');
      await waitState(page, (s) => !s.musicOn);
      await page.waitForFunction(() => document.body.dataset.notice);
      assert.match(await notice(page), /^Progress is not kept: .*QuotaExceededError/);
      assert.equal(await stored(page), old, 'the record from before the failed save');
      await tap(page, 'playButton');
      await waitState(page, (s) => s.screen === 'theGame');
    },
  },
  {
    name: 'a page without storage still plays and says progress is not kept',
    init: () => {
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('storage is turned off', 'SecurityError'); },
      });
    },
    async check(page) {
      assert.match(await notice(page), /^Progress is not kept.*SecurityError: storage is turned off/);
      await tap(page, 'playButton');
      await waitState(page, (s) => s.screen === 'theGame');
    },
  },
  {
    name: 'a damaged record is kept aside and a new one starts',
    init: () => {
      if (!sessionStorage.getItem('seeded')) {
        sessionStorage.setItem('seeded', '1');
        localStorage.setItem('drubble:/save/drubbleSO_11.json', '{"gameData": {"soundOn": tr');
      }
    },
    async check(page) {
      assert.equal(await stored(page, KEY + '.damaged-1'), '{"gameData": {"soundOn": tr');
      const fresh = JSON.parse(await stored(page));
      assert.equal(fresh.gameData.soundOn, true);
      assert.equal(await notice(page), '');
    },
  },
];

describe('the record in the browser\'s storage', () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch(), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  for (const c of CASES) {
    it(c.name, async () => {
      const context = await browser.newContext({ viewport: { width: 800, height: 560 }, hasTouch: true });
      await context.addInitScript(c.init);
      const page = await openPage(context, site.url);
      await waitState(page, (s) => s.screen === 'menu');
      await c.check(page);
      assert.ok((await state(page)).tick > 0);
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }
});
