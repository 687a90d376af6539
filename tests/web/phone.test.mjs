// The page on an emulated phone, touched as a phone is: CDP touch events, state read without a
// user gesture. Upright it asks to turn and the run waits; every button takes a thumb; fingers
// steer in both control methods; a full-screen control sits on the bars.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { desktop, launch, lines, servePage, waitUp } from './support.mjs';

const LANDSCAPE = { width: 844, height: 390 };
const UPRIGHT = { width: 390, height: 844 };

// The page on an emulated phone, up to its first frame or, in test mode (`until` 'ticks'), to its
// tick limit. `init` runs in the page before its own script (a record in storage).
async function openPhone(browser, site, { size = LANDSCAPE, query = '', until = 'frame', init = null } = {}) {
  const context = await browser.newContext({ viewport: size, screen: size, deviceScaleFactor: 3, isMobile: true,
                                             hasTouch: true, serviceWorkers: 'block' });
  if (init) await context.addInitScript(init);
  const fetched = [];
  context.on('request', (r) => fetched.push(new URL(r.url()).pathname));
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // (A missing settings file is the page's own business, not the phone's.)
  page.on('console', (m) => { if (m.type() === 'error' && !/status of 404/.test(m.text())) errors.push(m.text()); });
  await page.goto(site.url + query);
  await waitUp(page, until);
  const cdp = await context.newCDPSession(page);
  const ev = async (expression) => {
    const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true, userGesture: false });
    if (r.exceptionDetails) throw new Error(expression + ': ' + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  };
  const p = {
    context, page, cdp, errors, fetched, ev,
    state: async () => JSON.parse(await ev('Module.UTF8ToString(Module._drubble_state())')),
    phoneState: async () => JSON.parse(await ev('Module.UTF8ToString(Module._drubble_phone_state())')),
    until: async (what, test, timeout = 30000) => {
      const end = Date.now() + timeout;
      for (;;) {
        const v = await what();
        if (test(v)) return v;
        if (Date.now() > end) throw new Error('waited in vain; last ' + JSON.stringify(v) + ' at ' + await ev('Module.UTF8ToString(Module._drubble_state())'));
        await new Promise((r) => setTimeout(r, 50));
      }
    },
    touch: (type, x, y, id = 1) => cdp.send('Input.dispatchTouchEvent',
      { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id }] }),
    tap: async (x, y) => {
      await p.touch('touchStart', x, y);
      await p.touch('touchEnd');
    },
    // A view point (view units) in CSS pixels of the page.
    css: (vx, vy) => ev(`(() => { const r = document.getElementById('view').getBoundingClientRect();
      return [r.left + ${vx} * r.width / 620, r.top + ${vy} * r.height / 410]; })()`),
    box: (path) => ev(`(() => {
      const b = JSON.parse(Module.UTF8ToString(Module.ccall('drubble_bounds', 'number', ['string'], [${JSON.stringify(path)}])));
      if (!b) return null;
      const r = document.getElementById('view').getBoundingClientRect();
      return { cx: r.left + (b.x + b.width / 2) * r.width / 620, cy: r.top + (b.y + b.height / 2) * r.height / 410 };
    })()`),
    tapButton: async (path) => {
      const b = await p.box(path);
      assert.ok(b, path + ' is not on the stage');
      await p.tap(b.cx, b.cy);
    },
    // Waits for a few of the game's ticks.
    ticks: async (n) => {
      const t = (await p.state()).tick;
      await p.until(() => p.state(), (s) => s.tick >= t + n);
    },
    close: () => context.close(),
  };
  return p;
}

async function phone(browser, site, size = LANDSCAPE, query = '', init = null) {
  const p = await openPhone(browser, site, { size, query, init });
  // On the menu, the transition at rest.
  await p.until(() => p.state(), (s) => s.screen === 'menu');
  await p.until(() => p.box('playButton'), (b) => b !== null);
  await p.ticks(20);
  return p;
}

const restingPanel = (label) => (s) => s.panel === label && s.panelFrame === 10;

async function startRun(p) {
  await p.tapButton('playButton');
  await p.until(() => p.state(), (s) => s.screen === 'theGame');
  await p.ticks(30);
}

describe('the page on a phone', () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch(), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  it('held upright it asks to turn; the run waits on the paused page and Close resumes it, at density 2', async () => {
    const p = await phone(browser, site);
    assert.equal(await p.ev('document.body.dataset.upright'), '0');
    assert.equal(await p.ev('document.getElementById("turn").hidden'), true);
    await startRun(p);
    assert.equal((await p.state()).paused, false);

    await p.page.setViewportSize(UPRIGHT);
    await p.until(() => p.ev('document.body.dataset.upright'), (v) => v === '1');
    const turn = await p.ev(`(() => { const r = document.getElementById('turn').getBoundingClientRect();
      return { shown: !document.getElementById('turn').hidden, w: r.width, h: r.height,
               text: document.getElementById('turn').textContent.replace(/\\s+/g, ' ').trim() }; })()`);
    assert.deepEqual([turn.shown, turn.w, turn.h], [true, UPRIGHT.width, UPRIGHT.height]);
    assert.match(turn.text, /Turn your phone/);
    // Away, as when the page is hidden: the run pauses, as the game's rules have it.
    await p.until(() => p.state(), restingPanel('paused'));
    assert.equal((await p.state()).paused, true);
    assert.equal((await p.state()).density, 2);
    assert.equal(await p.ev('document.body.dataset.densityForScreen'), '2');

    await p.page.setViewportSize(LANDSCAPE);
    await p.until(() => p.ev('document.body.dataset.upright'), (v) => v === '0');
    assert.equal(await p.ev('document.getElementById("turn").hidden'), true);
    await p.ticks(20);
    const waiting = await p.state();
    assert.equal(waiting.paused, true, 'turning back does not resume by itself');
    assert.equal(waiting.panel, 'paused');
    assert.equal(waiting.density, 2, 'turning keeps the sharp density');
    assert.equal(await p.ev('document.body.dataset.densityForScreen'), '2');

    await p.tapButton('inGamePanel/panelContent/resumeButton');
    await p.until(() => p.state(), (s) => !s.paused && s.panel === '');
    assert.deepEqual(p.errors, []);
    await p.close();
  });

  it('opened upright it shows the turn page first and loads the pages of density 2', async () => {
    const p = await phone(browser, site, UPRIGHT);
    assert.equal(await p.ev('document.body.dataset.upright'), '1');
    assert.equal(await p.ev('document.getElementById("turn").hidden'), false);
    assert.equal(await p.ev('document.body.dataset.density'), '2');
    assert.equal((await p.state()).density, 2);
    assert.deepEqual(p.fetched.filter((f) => f.endsWith('.data')).sort(),
                     ['/drubble-2x-menu.data', '/drubble-2x-rest.data', '/drubble-2x.data', '/drubble-core.data']);
    assert.deepEqual(p.errors, []);
    await p.close();
  });

  it('upright, what the page has to say stays on top of the turn page', async () => {
    const context = await browser.newContext({ viewport: UPRIGHT, screen: UPRIGHT, deviceScaleFactor: 3, isMobile: true,
                                               hasTouch: true, serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.goto(site.url + '?density=3');
    await page.waitForFunction(() => document.body.dataset.failed);
    const top = await page.evaluate(() => {
      const m = document.getElementById('message').getBoundingClientRect();
      const at = document.elementFromPoint(m.left + m.width / 2, m.top + m.height / 2);
      return { turn: !document.getElementById('turn').hidden, onTop: !!at && at.closest('#message') !== null };
    });
    assert.deepEqual(top, { turn: true, onTop: true });
    await context.close();
  });

  // The points of a button's 44 x 44 CSS px square (a grid with its edges) that the page's own hit
  // test gives to anything else.
  const squareMisses = (p, path) => p.ev(`(() => {
    const r = document.getElementById('view').getBoundingClientRect();
    const b = JSON.parse(Module.UTF8ToString(Module.ccall('drubble_bounds', 'number', ['string'], [${JSON.stringify(path + '/hitbox')}])));
    if (!b) return ['no hit box'];
    const cx = r.left + (b.x + b.width / 2) * r.width / 620, cy = r.top + (b.y + b.height / 2) * r.height / 410;
    const out = [];
    for (let i = 0; i <= 10; ++i) for (let j = 0; j <= 10; ++j) {
      const x = cx - 21.9 + 43.8 * i / 10, y = cy - 21.9 + 43.8 * j / 10;
      const vx = (x - r.left) * 620 / r.width, vy = (y - r.top) * 410 / r.height;
      const at = Module.UTF8ToString(Module.ccall('drubble_button_at', 'number', ['number', 'number'], [vx, vy]));
      if (at !== ${JSON.stringify(path)}) out.push([Math.round(x), Math.round(y), at]);
    }
    return out;
  })()`);

  // Each button's 44 x 44 CSS px square, sampled on a grid with its edges, must land on it. The
  // centre is the middle of the button's hit box as the art lays it out around the button's look.
  const PLACES = [
    { name: 'menu', reach: async () => {}, buttons: ['playButton', 'missionsBut', 'soundButton', 'musicButton'] },
    { name: 'game screen', reach: startRun,
      buttons: ['pauseButton', 'helpButton', 'switchControlsButton', 'soundButton', 'musicButton'] },
    { name: 'paused page', reach: async (p) => { await p.tapButton('pauseButton'); await p.until(() => p.state(), restingPanel('paused')); },
      buttons: ['inGamePanel/panelContent/resumeButton', 'inGamePanel/panelContent/missionsBut',
                'inGamePanel/panelContent/menuButton', 'soundButton', 'musicButton'] },
    { name: 'missions over the paused page',
      reach: async (p) => { await p.tapButton('inGamePanel/panelContent/missionsBut'); await p.until(() => p.state(), restingPanel('missions')); },
      buttons: ['inGamePanel/panelContent/back'] },
    { name: 'help panel',
      reach: async (p) => {
        await p.tapButton('inGamePanel/panelContent/back');
        await p.until(() => p.state(), restingPanel('paused'));
        await p.tapButton('inGamePanel/panelContent/resumeButton');
        await p.until(() => p.state(), (s) => !s.paused && s.panel === '');
        await p.tapButton('helpButton');
        await p.until(() => p.state(), restingPanel('help'));
      },
      buttons: ['inGamePanel/panelContent/closeButton', 'inGamePanel/panelContent/gotItButton'] },
  ];

  it('every button takes the whole 44 x 44 CSS px square around its centre at 844 x 390', async () => {
    const p = await phone(browser, site);
    for (const place of PLACES) {
      await place.reach(p);
      for (const path of place.buttons) {
        const missed = await squareMisses(p, path);
        assert.deepEqual(missed, [], `${place.name}: ${path}`);
      }
    }
    // A thumb at the far corner of the square presses the button as a touch.
    const close = await p.box('inGamePanel/panelContent/closeButton/hitbox');
    await p.tap(close.cx + 21, close.cy - 21);
    await p.until(() => p.state(), (s) => s.panel === '' && !s.paused);
    const pause = await p.box('pauseButton/hitbox');
    await p.tap(pause.cx - 21, pause.cy + 21);
    await p.until(() => p.state(), restingPanel('paused'));
    assert.deepEqual(p.errors, []);
    await p.close();
  });

  // Every button the player can reach on the view now: the page's own hit test over a grid finer
  // than any button.
  const buttonsOnView = (p) => p.ev(`(() => {
    const seen = new Set();
    for (let x = 2; x < 620; x += 4) for (let y = 2; y < 410; y += 4)
      seen.add(Module.UTF8ToString(Module.ccall('drubble_button_at', 'number', ['number', 'number'], [x, y])));
    seen.delete('');
    return [...seen].sort();
  })()`);

  // The rest of the game's screens and pop-ups, with the links, the shop and the support address all
  // there: on a phone as far as the missions screen and back to the menu, then on the test mode's
  // clock for what needs a run played first (the results screen, the shop with coins to spend, the
  // game overs the rating prompt waits for), each planned on the desktop build (the same game) as a
  // recording that starts from a record with coins, and played by the page to the tick. `reach`
  // returns the page to look at when it is a new one.
  const SETTINGS = JSON.stringify({ storeWebBaseUrl: 'https://store.example', siteUrl: 'https://site.example',
                                    portalBaseUrl: 'https://portal.example', supportEmail: 'help@example.com' });
  const RICH_RECORD = JSON.stringify({ gameData: { savedStats: [{}, { coinsToSpend: 1000000 }] } });
  const SEED = 5, SETTLE = 60, RUN_AT_MOST = 4000;
  const SOUND = ['soundButton', 'musicButton'];
  const MENU = ['playButton', 'missionsBut', 'moreGamesButton', 'siteLinkButton', 'todaysSeaButton', ...SOUND];
  const RESULTS = ['menuButton', 'gameEndScreen/playAgain', 'gameEndScreen/missionsButton/missionsBut',
                   'gameEndScreen/toShopButton', ...SOUND];
  const TILES = Array.from({ length: 20 }, (_, i) => `shopscreencontainer/_${i + 1}`);

  // A thumb at a far corner of the button's square, a different corner each time.
  const CORNERS = [[-21, -21], [21, -21], [21, 21], [-21, 21]];
  let corner = 0;
  async function thumb(p, path) {
    const b = await p.box(path + '/hitbox');
    assert.ok(b, path + ' is not on the stage');
    const [dx, dy] = CORNERS[corner++ % CORNERS.length];
    await p.tap(b.cx + dx, b.cy + dy);
  }
  async function pressTo(p, path, screen) {
    await thumb(p, path);
    await p.until(() => p.state(), (s) => s.screen === screen);
    await p.ticks(30);
  }
  const centreOf = async (p, path) => {
    const b = JSON.parse(await p.ev(`Module.UTF8ToString(Module.ccall('drubble_bounds', 'number', ['string'], [${JSON.stringify(path + '/hitbox')}]))`));
    assert.ok(b, path + ' is not on the stage');
    return [b.x + b.width / 2, b.y + b.height / 2].map((v) => Number(v.toFixed(2)));
  };
  const tapAt = (tick, [x, y]) => [`${tick} pointerdown ${x} ${y}`, `${tick + 2} pointerup ${x} ${y}`];
  // A recording of the script from the record with coins: what both the desktop and the page play.
  const recording = (script) =>
    [JSON.stringify({ drubble: 'recording', version: 1, seed: SEED, store: RICH_RECORD }), ...script].join('\n') + '\n';

  // The ticks at which the desktop's game, playing the script, comes to the results screen.
  async function gameOvers(script, ticks) {
    const run = await desktop((f) => ['--replay', f.rec, '--ticks', String(ticks), '--events-out', f.events,
                                      '--settings', f.settings],
                              { rec: 'run.rec', events: 'events.jsonl', settings: 'settings.json' },
                              { rec: recording(script), settings: SETTINGS });
    return lines(run.events).map(JSON.parse).filter((e) => e.screen === 'complete').map((e) => e.tick);
  }
  // The page in test mode played to `ticks` by the script, resting on `screen`.
  let served = 0;
  async function scripted(w, script, ticks, screen = 'complete') {
    const name = `planned-${++served}.rec`;
    w.recordings.set('/' + name, recording(script));
    const q = await openPhone(w.browser, w.site, { until: 'ticks', query: `?ticks=${ticks}&replay=${name}` });
    const s = await q.state();
    assert.deepEqual([s.screen, s.tick], [screen, ticks]);
    return q;
  }

  const THE_REST = [
    { name: 'menu with its links', reach: async () => {}, buttons: MENU },
    { name: 'missions screen', reach: (p) => pressTo(p, 'missionsBut', 'missions'),
      buttons: ['missionsScreenHolder/back', ...SOUND] },
    { name: 'menu, back from the missions screen', reach: (p) => pressTo(p, 'missionsScreenHolder/back', 'menu'),
      buttons: MENU },
    { name: 'results screen after a run',
      reach: async (p, w) => {
        w.script = ['20 keydown SPACE', '22 keyup SPACE'];
        w.overs = await gameOvers(w.script, RUN_AT_MOST);
        assert.equal(w.overs.length, 1, 'a run left alone ends');
        const q = await scripted(w, w.script, w.overs[0] + SETTLE);
        w.again = await centreOf(q, 'gameEndScreen/playAgain');
        w.toShop = await centreOf(q, 'gameEndScreen/toShopButton');
        return q;
      },
      buttons: RESULTS },
    { name: 'shop',
      reach: async (q, w) => {
        const at = w.overs[0] + SETTLE;
        w.shopScript = [...w.script, ...tapAt(at, w.toShop)];
        w.shopAt = at + SETTLE;
        const s = await scripted(w, w.shopScript, w.shopAt, 'shop');
        w.tile = await centreOf(s, 'shopscreencontainer/_5');
        return s;
      },
      buttons: [...TILES, 'shopscreencontainer/back', ...SOUND] },
    { name: 'shop item pop-up',
      reach: async (s, w) => {
        const q = await scripted(w, [...w.shopScript, ...tapAt(w.shopAt, w.tile)], w.shopAt + SETTLE, 'shop');
        assert.ok(await q.box('shopscreencontainer/popup/buyitem'), 'the pop-up is open');
        return q;
      },
      // (The sound and music buttons wait under the dialog's dimming.)
      buttons: ['shopscreencontainer/popup/buyitem', 'shopscreencontainer/popup/closepop'] },
    { name: 'rating prompt, on the fourth game over',
      reach: async (q, w) => {
        while (w.overs.length < 4) {
          const at = w.overs[w.overs.length - 1] + SETTLE;
          w.script.push(...tapAt(at, w.again));
          const overs = await gameOvers(w.script, at + RUN_AT_MOST);
          assert.equal(overs.length, w.overs.length + 1, 'play again, and the run ends');
          w.overs = overs;
        }
        w.end = w.overs[3] + SETTLE;
        return scripted(w, w.script, w.end);
      },
      buttons: ['ratingPop/closerate', 'ratingPop/rate14', 'ratingPop/rate5'] },
    { name: 'rating feedback',
      reach: async (q, w) => {
        w.script.push(...tapAt(w.end, await centreOf(q, 'ratingPop/rate14')));
        return scripted(w, w.script, w.end + SETTLE);
      },
      buttons: ['ratingPop/closerate', 'ratingPop/emailrate'] },
  ];

  it('so do those of the results, missions and shop screens, the item pop-up and the rating prompt', async () => {
    const recordings = new Map();
    const linked = await servePage((req, res, url) => {
      if (url.pathname === '/settings.json') {
        res.writeHead(200, { 'Content-Type': 'application/json' }).end(SETTINGS);
        return true;
      }
      if (!recordings.has(url.pathname)) return false;
      res.writeHead(200, { 'Content-Type': 'text/plain' }).end(recordings.get(url.pathname));
      return true;
    });
    const w = { browser, site: linked, recordings };
    let p = await phone(browser, linked);
    try {
      for (const place of THE_REST) {
        const q = (await place.reach(p, w)) || p;
        if (q !== p) {
          assert.deepEqual(p.errors, []);
          await p.close();
          p = q;
        }
        assert.deepEqual(await buttonsOnView(p), [...place.buttons].sort(), `${place.name}: the buttons on the view`);
        for (const path of place.buttons) assert.deepEqual(await squareMisses(p, path), [], `${place.name}: ${path}`);
      }
      assert.deepEqual(p.errors, []);
    } finally {
      await p.close();
      await linked.close();
    }
  });

  it('fingers steer in both control methods, and the hint shows a finger after a touch', async () => {
    const p = await phone(browser, site);
    await startRun(p);
    // Press-to-rise: a finger on the sea holds the fish up, as the pointer does.
    assert.equal((await p.phoneState()).method, 'rise');
    const [sx, sy] = await p.css(460, 300);
    await p.touch('touchStart', sx, sy);
    await p.until(() => p.phoneState(), (s) => s.pointerDown);
    let st = await p.phoneState();
    assert.deepEqual([st.hintFrame, st.touchInput, st.left, st.right], [6, true, false, false]);
    await p.touch('touchEnd');
    await p.until(() => p.phoneState(), (s) => !s.pointerDown);

    // Switch to the arrow keys: the halves of the view steer as LEFT and RIGHT.
    await p.tapButton('switchControlsButton');
    await p.until(() => p.phoneState(), (s) => s.method === 'arrows');
    assert.equal((await p.phoneState()).hintFrame, 5);
    const [lx, ly] = await p.css(150, 300);
    const [rx] = await p.css(470, 300);
    await p.touch('touchStart', lx, ly);
    st = await p.until(() => p.phoneState(), (s) => s.left);
    assert.deepEqual([st.left, st.right, st.pointerDown], [true, false, false]);
    // Sliding over the middle turns the other way.
    await p.touch('touchMove', rx, ly);
    st = await p.until(() => p.phoneState(), (s) => s.right);
    assert.deepEqual([st.left, st.right], [false, true]);
    await p.touch('touchEnd');
    st = await p.until(() => p.phoneState(), (s) => !s.left && !s.right);
    assert.deepEqual(await p.ev('drubblePhone.heldKeys()'), []);
    // Two fingers, one each side, then the left one lifted.
    await p.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: lx, y: ly, id: 1 }] });
    await p.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: lx, y: ly, id: 1 }, { x: rx, y: ly, id: 2 }] });
    st = await p.until(() => p.phoneState(), (s) => s.left && s.right);
    await p.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ x: lx, y: ly, id: 1 }] });
    st = await p.until(() => p.phoneState(), (s) => !s.left);
    assert.equal(st.right, true);
    await p.touch('touchEnd');
    await p.until(() => p.phoneState(), (s) => !s.left && !s.right);

    // A button still takes its touch in this method.
    await p.tapButton('pauseButton');
    await p.until(() => p.state(), restingPanel('paused'));
    // Under the paused page a finger does not steer.
    await p.touch('touchStart', lx, ly);
    await p.ticks(5);
    assert.equal((await p.phoneState()).left, false);
    await p.touch('touchEnd');

    // A key press brings the keys' looks back.
    await p.tapButton('inGamePanel/panelContent/resumeButton');
    await p.until(() => p.state(), (s) => !s.paused && s.panel === '');
    await p.page.keyboard.press('KeyX');
    st = await p.until(() => p.phoneState(), (s) => !s.touchInput);
    assert.equal(st.hintFrame, 1);
    assert.deepEqual(p.errors, []);
    await p.close();
  });

  it('a full-screen control on the bar enters full screen, and a refused orientation lock stays quiet', async () => {
    const p = await phone(browser, site);
    const where = await p.ev(`(() => {
      const b = document.getElementById('fullscreen'), v = document.getElementById('view');
      const r = b.getBoundingClientRect(), c = v.getBoundingClientRect();
      return { hidden: b.hidden, x: r.left, y: r.top, w: r.width, h: r.height, viewRight: c.right };
    })()`);
    assert.equal(where.hidden, false);
    assert.deepEqual([where.w, where.h], [44, 44]);
    assert.ok(where.x >= where.viewRight, 'on the bar, clear of the view: ' + JSON.stringify(where));
    const tick = (await p.state()).tick;
    await p.tap(where.x + 22, where.y + 22);
    await p.until(() => p.ev('document.body.dataset.orientationLock || ""'), (v) => v !== '');
    assert.equal(await p.ev('document.body.dataset.fullscreen'), '1');
    assert.equal(await p.ev('!!document.fullscreenElement'), true);
    // This chromium will not lock: nothing said, nothing stopped.
    assert.equal(await p.ev('document.body.dataset.orientationLock'), 'refused');
    assert.equal(await p.ev('document.getElementById("notice").hidden'), true);
    await p.until(() => p.state(), (s) => s.tick > tick + 10);
    assert.deepEqual(p.errors, []);
    // In full screen the control steps aside.
    await p.until(() => p.ev('document.getElementById("fullscreen").hidden'), (v) => v === true);
    // Installed, the page opens in landscape and full screen by itself.
    const manifest = await p.ev(`fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json())
      .then((m) => [m.orientation, m.display])`);
    assert.deepEqual(manifest, ['landscape', 'fullscreen']);
    await p.close();
  });

  it('a desktop window taller than wide shows no turn page', async () => {
    const context = await browser.newContext({ viewport: { width: 500, height: 800 }, serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.goto(site.url);
    await waitUp(page);
    assert.equal(await page.evaluate(() => document.body.dataset.upright), '0');
    assert.equal(await page.evaluate(() => document.getElementById('turn').hidden), true);
    await context.close();
  });
});
