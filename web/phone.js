// The page on a phone: the view's density from the screen, a page that asks to turn the phone to
// landscape (the game is away while it shows), a full-screen control on the bars beside the view,
// steering by touch in the arrow-key method, and touch looks for the game's hints. page.js asks
// `drubblePhone`; this calls the game's exported functions (Module._drubble_*).
'use strict';
(function () {
  const VIEW_W = 620, VIEW_H = 410;
  const KEY_DOWN = 0, KEY_UP = 1;  // host::InputEvent::Kind
  const CONTROL = 44;              // the full-screen control, CSS px: a thumb's target
  const query = new URLSearchParams(location.search);
  // The test mode plays scripts headless: no phone behaviour there.
  const testMode = query.has('ticks') || query.has('replay');
  // A phone or tablet: the main pointer is a finger (a laptop's touch screen beside its touchpad
  // is not one).
  const coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
  const touchScreen = () => (coarse ? coarse.matches : (navigator.maxTouchPoints || 0) > 0);

  const ready = () => typeof Module === 'object' && Module.calledRun;
  const send = (kind, code) => { if (ready()) Module._drubble_input(kind, code, 0, 0); };

  // ---- The density: the one rule of the game, for the largest picture this screen shows ----
  // That is the screen turned to landscape, in device pixels, so turning the phone keeps it.
  function largestPicture() {
    const dpr = window.devicePixelRatio || 1;
    const w = screen.width || window.innerWidth, h = screen.height || window.innerHeight;
    return [Math.round(Math.max(w, h) * dpr), Math.round(Math.min(w, h) * dpr)];
  }
  function densityForScreen() {
    const [w, h] = largestPicture();
    return Module._drubble_density_for(w, h);
  }

  // ---- The page's furniture, in the game's colours ----
  const style = document.createElement('style');
  style.textContent = `
    #turn { position: fixed; inset: 0; z-index: 20; display: flex; flex-direction: column; align-items: center;
            justify-content: center; gap: 14px; padding: 24px; box-sizing: border-box; text-align: center;
            background: linear-gradient(#5fd0e0, #2a9cc0 55%, #14507a); color: #fff;
            font: bold 20px/1.3 "Comic Neue", "Comic Sans MS", "Chalkboard SE", sans-serif;
            text-shadow: 0 2px 0 #1b2a3a; touch-action: none; user-select: none; -webkit-user-select: none; }
    #turn .icon { width: 96px; height: 96px; filter: drop-shadow(0 3px 0 #1b2a3a); }
    #turn .plate { background: rgba(11, 39, 64, 0.72); border: 3px solid #1b2a3a; border-radius: 16px;
                   padding: 16px 22px; max-width: 320px; }
    #turn .lead { font-size: 26px; margin: 0 0 6px; }
    #turn .more { color: #bfe9ff; font-size: 17px; margin: 0; }
    #turn svg.phone { width: 120px; height: 120px; overflow: visible; }
    #turn .turning { transform-origin: 60px 60px; animation: drubble-turn 2.4s ease-in-out infinite; }
    @keyframes drubble-turn { 0%, 25% { transform: rotate(0deg); } 55%, 85% { transform: rotate(-90deg); }
                              100% { transform: rotate(0deg); } }
    @media (prefers-reduced-motion: reduce) { #turn .turning { animation: none; } }
    .drubble-fullscreen { position: fixed; z-index: 21; width: ${CONTROL}px; height: ${CONTROL}px; padding: 0;
                          border: 0; background: none; cursor: pointer; touch-action: manipulation;
                          -webkit-tap-highlight-color: transparent; }
    .drubble-fullscreen svg { width: 100%; height: 100%; display: block; }
    #turn .drubble-fullscreen { position: static; }
    /* What the page has to say (a failure, a notice) stays readable over the turn page. */
    #message, #notice { z-index: 30; }
  `;
  document.head.appendChild(style);

  // Four corners opening outwards, on the game's dark plate.
  const FULL_SCREEN_ICON = `<svg viewBox="0 0 44 44" aria-hidden="true">
    <rect x="2" y="2" width="40" height="40" rx="11" fill="#0b2740" fill-opacity="0.85" stroke="#1b2a3a" stroke-width="3"/>
    <g fill="none" stroke-linecap="round" stroke-linejoin="round">
      <path d="M12,19 L12,12 L19,12 M25,12 L32,12 L32,19 M32,25 L32,32 L25,32 M19,32 L12,32 L12,25"
            stroke="#1b2a3a" stroke-width="7"/>
      <path d="M12,19 L12,12 L19,12 M25,12 L32,12 L32,19 M32,25 L32,32 L25,32 M19,32 L12,32 L12,25"
            stroke="#ffd23f" stroke-width="3.5"/>
    </g></svg>`;
  function fullScreenButton(id) {
    const b = document.createElement('button');
    b.type = 'button';
    b.id = id;
    b.className = 'drubble-fullscreen';
    b.title = b.ariaLabel = 'Full screen';
    b.setAttribute('aria-label', 'Full screen');
    b.innerHTML = FULL_SCREEN_ICON;
    b.addEventListener('click', (e) => { e.preventDefault(); enterFullScreen(); });
    return b;
  }

  // A phone held upright, turning to lie on its side.
  const PHONE = `<svg class="phone" viewBox="0 0 120 120" aria-hidden="true"><g class="turning">
    <rect x="38" y="14" width="44" height="92" rx="9" fill="#f4f8fb" stroke="#1b2a3a" stroke-width="4"/>
    <rect x="44" y="24" width="32" height="68" rx="3" fill="#2a9cc0" stroke="#1b2a3a" stroke-width="2"/>
    <path d="M48,58 L54,53 L54,63 Z" fill="#d96a14" stroke="#1b2a3a" stroke-width="1.6" stroke-linejoin="round"/>
    <ellipse cx="62" cy="58" rx="9" ry="6" fill="#ff8a1f" stroke="#1b2a3a" stroke-width="1.6"/>
    <circle cx="66" cy="56.5" r="1.6" fill="#1b2a3a"/>
    <circle cx="60" cy="99" r="3" fill="#8da3b8"/></g>
    <path d="M98,40 A40,40 0 0 1 100,78" fill="none" stroke="#1b2a3a" stroke-width="7" stroke-linecap="round"/>
    <path d="M98,40 A40,40 0 0 1 100,78" fill="none" stroke="#ffd23f" stroke-width="3.5" stroke-linecap="round"/>
    <path d="M92,74 L101,84 L108,72 Z" fill="#ffd23f" stroke="#1b2a3a" stroke-width="2" stroke-linejoin="round"/></svg>`;

  const turn = document.createElement('div');
  turn.id = 'turn';
  turn.hidden = true;
  turn.setAttribute('role', 'dialog');
  turn.setAttribute('aria-label', 'Turn your phone');
  turn.innerHTML = `<img class="icon" src="icon.svg" alt="">${PHONE}
    <div class="plate"><p class="lead">Turn your phone</p><p class="more">Drubble plays sideways.</p></div>`;
  const turnFullScreen = fullScreenButton('turn-fullscreen');
  turn.appendChild(turnFullScreen);
  const barFullScreen = fullScreenButton('fullscreen');
  barFullScreen.hidden = true;

  // ---- Upright on a touch screen: the game waits while the page asks to turn ----
  let upright = false;
  function isUpright() {
    return !testMode && touchScreen() && window.innerHeight > window.innerWidth;
  }

  function fullScreenAvailable() {
    const el = document.documentElement;
    return !testMode && (document.fullscreenEnabled || document.webkitFullscreenEnabled) &&
      !!(el.requestFullscreen || el.webkitRequestFullscreen);
  }
  function inFullScreen() { return !!(document.fullscreenElement || document.webkitFullscreenElement); }

  // On a bar beside or under the view, where the game draws nothing; none when there is no room.
  function placeBarControl(canvas) {
    const b = barFullScreen;
    if (upright || !fullScreenAvailable() || inFullScreen() || !canvas || canvas.hidden) { b.hidden = true; return; }
    const r = canvas.getBoundingClientRect();
    const right = window.innerWidth - r.right, below = window.innerHeight - r.bottom;
    const gap = 4;
    b.style.left = b.style.top = b.style.right = b.style.bottom = '';
    if (right >= CONTROL + 2 * gap) {
      b.style.right = gap + 'px';
      b.style.top = gap + 'px';
    } else if (below >= CONTROL + 2 * gap) {
      b.style.right = gap + 'px';
      b.style.bottom = gap + 'px';
    } else {
      b.hidden = true;
      return;
    }
    b.hidden = false;
  }

  function update() {
    const was = upright;
    upright = isUpright();
    turn.hidden = !upright;
    turnFullScreen.hidden = !fullScreenAvailable() || inFullScreen();
    document.body.dataset.upright = upright ? '1' : '0';
    placeBarControl(document.getElementById('view'));
    if (was !== upright) {
      if (upright) releaseSteering();
      if (window.drubblePage && drubblePage.syncActive) drubblePage.syncActive();
    }
    if (ready()) {
      // The rule asked again for this screen: turning the phone keeps the density, another screen
      // or a zoom may give another, which the page then switches to.
      const d = densityForScreen();
      document.body.dataset.densityForScreen = String(d);
      if (!testMode && window.drubblePage && drubblePage.switchDensity) drubblePage.switchDensity(d);
    }
  }

  // A window moved to a screen of another pixel ratio, or zoomed, may not be resized: the ratio's
  // own query says so.
  function watchPixelRatio() {
    if (!window.matchMedia) return;
    const q = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    const changed = () => {
      q.removeEventListener ? q.removeEventListener('change', changed) : q.removeListener(changed);
      update();
      watchPixelRatio();
    };
    q.addEventListener ? q.addEventListener('change', changed) : q.addListener(changed);
  }
  watchPixelRatio();

  async function enterFullScreen() {
    const el = document.documentElement;
    const body = document.body;
    try {
      if (!inFullScreen()) {
        await (el.requestFullscreen ? el.requestFullscreen({ navigationUI: 'hide' }) : el.webkitRequestFullscreen());
      }
      body.dataset.fullscreen = '1';
    } catch (e) {
      body.dataset.fullscreen = 'refused';
      return;
    }
    // Many browsers lock only installed or full-screen pages, some never: the turn page then asks
    // the player, so a refusal needs no word.
    const o = screen.orientation;
    if (!o || typeof o.lock !== 'function') {
      body.dataset.orientationLock = 'unavailable';
      return;
    }
    try {
      await o.lock('landscape');
      body.dataset.orientationLock = 'locked';
    } catch (e) {
      body.dataset.orientationLock = 'refused';
    }
    update();
  }

  // ---- Touch steering in the arrow-key method, and touch looks ----
  let keyLeft = 0, keyRight = 0;
  const steering = new Map();  // pointerId -> key code held for it
  const held = new Map();      // key code -> fingers holding it
  function keys() {
    if (!keyLeft && ready()) {
      keyLeft = Module.ccall('drubble_key_code', 'number', ['string'], ['ArrowLeft']);
      keyRight = Module.ccall('drubble_key_code', 'number', ['string'], ['ArrowRight']);
    }
  }
  function viewPoint(canvas, e) {
    const r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * VIEW_W / r.width, (e.clientY - r.top) * VIEW_H / r.height];
  }
  function hold(code) {
    const n = held.get(code) || 0;
    held.set(code, n + 1);
    if (n === 0) send(KEY_DOWN, code);
  }
  function letGo(code) {
    const n = held.get(code) || 0;
    if (n <= 0) return;
    held.set(code, n - 1);
    if (n === 1) send(KEY_UP, code);
  }
  function releaseSteering() {
    for (const code of steering.values()) letGo(code);
    steering.clear();
  }

  let touchLooks = false;
  function setTouchLooks(on) {
    if (on === touchLooks || !ready()) return;
    touchLooks = on;
    Module._drubble_touch_input(on ? 1 : 0);
    document.body.dataset.touchLooks = on ? '1' : '0';
  }

  // Listened to before page.js's own listeners on the canvas, so a steering finger never reaches
  // the game as a pointer.
  window.addEventListener('pointerdown', (e) => {
    if (!ready() || testMode) return;
    setTouchLooks(e.pointerType === 'touch');
    const canvas = document.getElementById('view');
    if (e.pointerType !== 'touch' || e.target !== canvas) return;
    const [x, y] = viewPoint(canvas, e);
    if (!Module._drubble_touch_steers(x, y)) return;
    keys();
    e.stopImmediatePropagation();
    e.preventDefault();
    const code = x < VIEW_W / 2 ? keyLeft : keyRight;
    steering.set(e.pointerId, code);
    hold(code);
  }, true);
  window.addEventListener('pointermove', (e) => {
    if (!steering.has(e.pointerId)) return;
    e.stopImmediatePropagation();
    // A finger that slides over the middle steers the other way.
    const [x] = viewPoint(document.getElementById('view'), e);
    const code = x < VIEW_W / 2 ? keyLeft : keyRight, was = steering.get(e.pointerId);
    if (code === was) return;
    steering.set(e.pointerId, code);
    hold(code);
    letGo(was);
  }, true);
  function steerEnd(e) {
    if (!steering.has(e.pointerId)) return;
    e.stopImmediatePropagation();
    letGo(steering.get(e.pointerId));
    steering.delete(e.pointerId);
  }
  window.addEventListener('pointerup', steerEnd, true);
  window.addEventListener('pointercancel', steerEnd, true);
  window.addEventListener('keydown', () => setTouchLooks(false), true);

  window.addEventListener('resize', update);
  window.addEventListener('orientationchange', update);
  document.addEventListener('fullscreenchange', update);
  document.addEventListener('webkitfullscreenchange', update);
  // Loaded from the page's body, before page.js.
  document.body.appendChild(turn);
  document.body.appendChild(barFullScreen);
  update();

  window.drubblePhone = {
    // Whether the game is away on this page's account (the phone held upright).
    away: () => upright,
    // The density to load the art at: the one rule for this screen (the game's code is loaded).
    density: densityForScreen,
    // After page.js lays the view out or the game starts.
    update,
    // The steering keys held for fingers now (tests look).
    heldKeys: () => [...held].filter(([, n]) => n > 0).map(([code]) => code),
  };
})();
