// Two tabs of the game on one site: the first keeps the record, the second plays without saving,
// says so before it plays, and reports each save as not done; a reload after the first tab has
// gone picks the progress up. Without Web Locks the page saves as before and says once that
// another tab may overwrite the progress.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { cssBox, launch, openPage, servePage, state, waitState, waitUp } from './support.mjs';

const KEY = 'drubble:/save/drubbleSO_11.json';
const record = (page) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) || 'null'), KEY);
const saves = (page) => page.evaluate(() => window.drubbleEvents.map((l) => JSON.parse(l)).filter((e) => 'save' in e));

async function tap(page, path) {
  await page.waitForFunction((p) => Module.UTF8ToString(Module.ccall('drubble_bounds', 'number', ['string'], [p])) !== 'null', path);
  const box = await cssBox(page, path);
  await page.touchscreen.tap(box.cx, box.cy);
}

describe('two tabs of the game', () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch(), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  it('the second tab never saves, says so first, and a reload picks the progress up', async () => {
    const context = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true, serviceWorkers: 'block' });
    const first = await openPage(context, site.url, '?events=1');
    await waitState(first, (s) => s.screen === 'menu');
    await first.waitForFunction(() => window.drubbleEvents.some((l) => l.includes('"save"')));
    assert.equal(await first.evaluate(() => document.body.dataset.recordLock), 'held');
    await tap(first, 'musicButton');
    await waitState(first, (s) => !s.musicOn);
    await first.waitForFunction(() => window.drubbleEvents.filter((l) => l.includes('"save"')).length >= 2);
    const kept = await record(first);
    assert.equal(kept.gameData.musicOn, false);

    const second = await openPage(context, site.url, '?events=1');
    await waitState(second, (s) => s.screen === 'menu');
    assert.equal(await second.evaluate(() => document.body.dataset.recordLock), 'taken');
    // The notice is up before any run, and the game takes no input under it.
    const notice = await second.evaluate(() => document.body.dataset.tabNotice);
    assert.match(notice, /open in another tab/);
    assert.match(notice, /not kept/);
    assert.match(notice, /reload this one to pick up your progress/);
    assert.equal(await second.evaluate(() => document.getElementById('tab-notice').hidden), false);
    await second.keyboard.press('KeyX');  // not a key of the notice's button, nor of the game
    const play = await cssBox(second, 'playButton');
    await second.touchscreen.tap(play.cx, play.cy - 60);
    assert.equal((await state(second)).screen, 'menu');
    await second.click('#tab-notice-ok');
    assert.equal(await second.evaluate(() => document.getElementById('tab-notice').hidden), true);

    await tap(second, 'soundButton');
    await waitState(second, (s) => !s.soundOn);
    await second.waitForFunction(() => window.drubbleEvents.some((l) => l.includes('"save"')));
    const refused = await saves(second);
    for (const e of refused) {
      assert.equal(e.save, false, JSON.stringify(e));
      assert.match(e.reason, /another tab/);
    }
    assert.deepEqual(await record(second), kept, 'the first tab\'s record stays as it saved it');

    // The first tab saves on.
    await tap(first, 'soundButton');
    await waitState(first, (s) => !s.soundOn);
    await first.waitForFunction(() => window.drubbleEvents.filter((l) => l.includes('"save"')).length >= 3);
    assert.ok((await saves(first)).every((e) => e.save === true));
    assert.equal((await record(first)).gameData.soundOn, false);

    // Once the first tab is gone, the second keeps not saving until it is reloaded.
    await first.close();
    await tap(second, 'musicButton');
    await second.waitForFunction(() => window.drubbleEvents.filter((l) => l.includes('"save"')).length >= 2);
    assert.equal((await saves(second)).at(-1).save, false);
    await second.reload();
    await waitUp(second);
    await waitState(second, (s) => s.screen === 'menu');
    assert.equal(await second.evaluate(() => document.body.dataset.recordLock), 'held');
    assert.equal(await second.evaluate(() => document.getElementById('tab-notice').hidden), true);
    const s = await state(second);
    assert.deepEqual([s.soundOn, s.musicOn], [false, false], 'the first tab\'s progress, read on reload');
    assert.deepEqual(second.errors, []);
    await context.close();
  });

  it('without Web Locks it saves as before and says once that another tab may overwrite it', async () => {
    const context = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true, serviceWorkers: 'block' });
    await context.addInitScript(() => { Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined }); });
    const page = await openPage(context, site.url, '?events=1');
    await waitState(page, (s) => s.screen === 'menu');
    assert.equal(await page.evaluate(() => document.body.dataset.recordLock), 'no-locks');
    assert.match(await page.evaluate(() => document.body.dataset.notice), /another tab.*overwrite/);
    await tap(page, 'musicButton');
    await page.waitForFunction(() => window.drubbleEvents.filter((l) => l.includes('"save"')).length >= 2);
    assert.ok((await saves(page)).every((e) => e.save === true));
    assert.equal((await record(page)).gameData.musicOn, false);
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});
