// Playing the page as a player does, on real time: taps, a held key, Escape, leaving the page, and
// the record kept in the browser's storage over a reload.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { cssBox, launch, openPage, servePage, state, waitState, waitUp } from './support.mjs';

const RECORD_KEY = 'drubble:/save/drubbleSO_11.json';

async function tap(page, path) {
  await page.waitForFunction((p) => Module.UTF8ToString(Module.ccall('drubble_bounds', 'number', ['string'], [p])) !== 'null', path);
  const box = await cssBox(page, path);
  await page.touchscreen.tap(box.cx, box.cy);
}

function storedRecord(page) {
  return page.evaluate((k) => localStorage.getItem(k), RECORD_KEY);
}

describe('a player in the page', () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch(), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  it('taps, leaps with a held key, pauses with Escape and on leaving; a reload keeps the record', async () => {
    const context = await browser.newContext({ viewport: { width: 930, height: 640 }, hasTouch: true });
    const page = await openPage(context, site.url, '?events=1&trace=1');
    await waitState(page, (s) => s.screen === 'menu');

    // A tap is a press: the music switch goes off, and the record says so at once.
    assert.equal((await state(page)).musicOn, true);
    await tap(page, 'musicButton');
    await waitState(page, (s) => !s.musicOn);
    const saved = JSON.parse(await storedRecord(page));
    assert.equal(saved.gameData.musicOn, false);

    await tap(page, 'playButton');
    await waitState(page, (s) => s.screen === 'theGame');
    await page.waitForFunction(() => window.drubbleTrace.length > 30);
    const before = await page.evaluate(() => window.drubbleTrace.length);
    assert.ok(await page.evaluate(() => window.drubbleTrace.map(JSON.parse).every((t) => t.under)),
              'the fish starts under water');

    // Held Space turns the nose up until the fish leaves the water.
    await page.keyboard.down('Space');
    await page.waitForFunction((n) => window.drubbleTrace.slice(n).some((l) => JSON.parse(l).under === false), before);
    await page.keyboard.up('Space');

    await page.keyboard.press('Escape');
    await waitState(page, (s) => s.paused && s.panel === 'paused');
    const pausedAt = (await state(page)).tick;
    await waitState(page, (s) => s.panelFrame === 10);  // opened, at rest
    // Escape again resumes, as the close button does.
    await page.keyboard.press('Escape');
    await waitState(page, (s) => !s.paused && s.panel === '');
    await page.keyboard.press('Escape');
    await waitState(page, (s) => s.paused && s.panel === 'paused' && s.panelFrame === 10);
    await tap(page, 'inGamePanel/panelContent/resumeButton');
    await waitState(page, (s) => !s.paused && s.panel === '');

    // Leaving the page is deactivation: the game pauses on its own.
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await waitState(page, (s) => s.paused && s.panel === 'paused');
    assert.ok((await state(page)).tick > pausedAt);
    const events = await page.evaluate(() => window.drubbleEvents.map(JSON.parse));
    assert.deepEqual(events.filter((e) => e.screen).map((e) => e.screen), ['menu', 'theGame']);
    const record = await storedRecord(page);

    await page.reload();
    await waitUp(page);
    await waitState(page, (s) => s.screen === 'menu');
    assert.equal((await state(page)).musicOn, false, 'the music switch read back from the record');
    assert.deepEqual(JSON.parse(await storedRecord(page)), JSON.parse(record));
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  it('moves a highlight with the keys, presses with Enter, and Escape goes back where it came from', async () => {
    const context = await browser.newContext({ viewport: { width: 930, height: 640 } });
    const page = await openPage(context, site.url, '');
    await waitState(page, (s) => s.screen === 'menu');
    assert.equal((await state(page)).focus, '');
    await page.keyboard.press('Tab');
    await waitState(page, (s) => s.focus === 'playButton');
    await page.keyboard.press('ArrowDown');
    await waitState(page, (s) => s.focus === 'missionsBut');
    await page.keyboard.press('Enter');
    await waitState(page, (s) => s.screen === 'missions');
    await page.keyboard.press('Escape');
    await waitState(page, (s) => s.screen === 'menu');
    // The pointer takes the highlight away.
    await page.mouse.move(20, 20);
    await page.mouse.move(40, 40);
    await waitState(page, (s) => s.focus === '');
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  it('a hidden or closing page asks the game to save; with nothing changed the record stays', async () => {
    const context = await browser.newContext({ viewport: { width: 930, height: 640 } });
    const page = await openPage(context, site.url, '?events=1');
    await waitState(page, (s) => s.screen === 'menu');
    const saves = () => page.evaluate(() => window.drubbleEvents.filter((l) => 'save' in JSON.parse(l)).length);
    const savesBefore = await saves();
    const record = await storedRecord(page);
    await page.evaluate(() => {
      window.leavings = 0;
      // The first call binds the export in place of its stub; the wrapper goes over the bound one.
      Module._drubble_leaving();
      const leave = Module._drubble_leaving;
      Module._drubble_leaving = () => { window.leavings++; leave(); };
    });
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    assert.equal(await page.evaluate(() => window.leavings), 1, 'on visibilitychange');
    await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    assert.equal(await page.evaluate(() => window.leavings), 2, 'on pagehide');
    // Nothing changed since the menu's save: nothing written.
    assert.equal(await saves(), savesBefore);
    assert.equal(await storedRecord(page), record);
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});
