// The view's density follows the screen mid-visit: when the window moves to a screen of another
// pixel ratio, is zoomed, or a phone turns with a new ratio, the page fetches that density's pages
// while the game plays on, the game takes them between ticks, and the picture comes at the new
// size, on whatever screen the player is.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { cssBox, fingerTap, launch, openPage, servePage, state, waitState } from './support.mjs';

const restingPanel = (label) => `(s) => s.panel === '${label}' && s.panelFrame === 10`;

// What the page shows: the game's density, the canvas's size and the page's word for it.
const shown = (page) => page.evaluate(() => {
  const v = document.getElementById('view');
  const s = JSON.parse(Module.UTF8ToString(Module._drubble_state()));
  return { game: s.density, canvas: [v.width, v.height], page: Number(document.body.dataset.density), screen: s.screen,
           tick: s.tick, pagesFailed: s.pagesFailed, paused: s.paused };
});

async function atDensity(page, d) {
  await page.waitForFunction((k) => {
    const s = JSON.parse(Module.UTF8ToString(Module._drubble_state()));
    return s.density === k && document.getElementById('view').width === 620 * k && document.body.dataset.density === String(k) &&
      !document.body.dataset.densitySwitch;
  }, d, { timeout: 30000 });
  const now = await shown(page);
  assert.deepEqual([now.game, now.canvas, now.page], [d, [620 * d, 410 * d], d]);
  assert.equal(now.pagesFailed, 0, 'every page drawn at the new density is in');
  return now;
}

// The menu with its buttons, every page in.
async function onTheMenu(page) {
  await page.waitForFunction(() => document.body.dataset.allArt);
  await waitState(page, (s) => s.screen === 'menu');
  await page.waitForFunction(() => Module.UTF8ToString(Module.ccall('drubble_bounds', 'number', ['string'], ['playButton'])) !== 'null');
}

// The game goes on: ticks pass and the picture keeps coming.
async function goesOn(page, screen) {
  const [tick, presented] = await page.evaluate(() => [Number(document.body.dataset.tick), window.drubbleStats.presented]);
  await page.waitForFunction(([t, p]) => Number(document.body.dataset.tick) > t + 15 && window.drubbleStats.presented > p + 5,
                             [tick, presented], { timeout: 15000 });
  assert.equal((await state(page)).screen, screen);
}

describe('the view\'s density when the screen changes mid-visit', () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch(), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  it('a phone turned mid-run with a new pixel ratio: the paused run goes on at the new density', async () => {
    const context = await browser.newContext({ viewport: { width: 844, height: 390 }, screen: { width: 844, height: 390 },
                                               deviceScaleFactor: 1, isMobile: true, hasTouch: true, serviceWorkers: 'block' });
    const page = await openPage(context, site.url);
    await onTheMenu(page);
    await atDensity(page, 1);
    const play = await cssBox(page, 'playButton');
    await fingerTap(page, play.cx, play.cy);
    await waitState(page, (s) => s.screen === 'theGame' && !s.paused);
    const cdp = await context.newCDPSession(page);
    const metrics = (w, h, dpr) => cdp.send('Emulation.setDeviceMetricsOverride',
                                            { width: w, height: h, deviceScaleFactor: dpr, mobile: true, screenWidth: w, screenHeight: h });
    // Upright: the turn page, the run waits; the sharper screen's density is taken meanwhile.
    await metrics(390, 844, 3);
    await page.waitForFunction(() => document.body.dataset.upright === '1');
    await waitState(page, restingPanel('paused'));
    await atDensity(page, 2);
    await metrics(844, 390, 3);
    await page.waitForFunction(() => document.body.dataset.upright === '0');
    const resume = await cssBox(page, 'inGamePanel/panelContent/resumeButton');
    await fingerTap(page, resume.cx, resume.cy);
    await waitState(page, (s) => s.screen === 'theGame' && !s.paused && s.panel === '');
    await goesOn(page, 'theGame');
    assert.deepEqual((await atDensity(page, 2)).canvas, [1240, 820]);
    // Drawn whole at the new size: the canvas holds more than a blank or a scaled-up picture would.
    const colours = await page.evaluate(() => {
      const v = document.getElementById('view');
      const d = v.getContext('2d').getImageData(0, 0, v.width, v.height).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return seen.size;
    });
    assert.ok(colours > 200, `${colours} colours`);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  it('a window moved between screens of pixel ratio 1 and 2 switches on every screen, and the game goes on', async () => {
    const context = await browser.newContext({ viewport: { width: 844, height: 390 }, screen: { width: 844, height: 390 },
                                               deviceScaleFactor: 1, serviceWorkers: 'block' });
    const page = await openPage(context, site.url);
    await onTheMenu(page);
    const cdp = await context.newCDPSession(page);
    // The window lands a pixel wider each time, so the page hears of it as it would of a move.
    let width = 844;
    const moveTo = async (dpr) => {
      width += 1;
      await cdp.send('Emulation.setDeviceMetricsOverride',
                     { width, height: 390, deviceScaleFactor: dpr, mobile: false, screenWidth: width, screenHeight: 390 });
    };
    const press = async (path, screen) => {
      const b = await cssBox(page, path);
      assert.ok(b, path + ' is on the stage');
      await page.mouse.click(b.cx, b.cy);
      if (!screen) return;
      await waitState(page, `(s) => s.screen === '${screen}'`);
      // Past the transition onto it.
      const t = (await state(page)).tick;
      await waitState(page, `(s) => s.tick > ${t + 30}`);
    };
    const SCREENS = [
      { name: 'menu', reach: async () => {} },
      { name: 'missions', reach: () => press('missionsBut', 'missions') },
      { name: 'theGame', reach: async () => { await press('missionsScreenHolder/back', 'menu'); await press('playButton', 'theGame'); } },
      { name: 'paused panel', screen: 'theGame',
        reach: async () => { await page.keyboard.press('Escape'); await waitState(page, restingPanel('paused')); } },
      // A run left alone ends within a minute.
      { name: 'complete',
        reach: async () => {
          await press('inGamePanel/panelContent/resumeButton');
          await waitState(page, (s) => s.screen === 'complete', 120000);
        } },
      { name: 'shop', reach: () => press('gameEndScreen/toShopButton', 'shop') },
    ];
    let d = 1;
    await atDensity(page, d);
    for (const s of SCREENS) {
      await s.reach();
      d = 3 - d;
      await moveTo(d);
      const now = await atDensity(page, d);
      assert.equal(now.screen, s.screen || s.name, `still on the ${s.name}`);
      if (s.name === 'paused panel') assert.equal(now.paused, true);
      await goesOn(page, s.screen || s.name);
    }
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});
