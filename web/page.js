// The page's side of the web host (src/hosts/web): loading, the canvas, input, audio, storage,
// fetch and new windows. The game calls into `drubblePage`; the page calls the game's exported
// functions (Module._drubble_*).
'use strict';
(function () {
  const VIEW_W = 620, VIEW_H = 410;
  // host::InputEvent::Kind
  const KEY_DOWN = 0, KEY_UP = 1, POINTER_DOWN = 2, POINTER_UP = 3, POINTER_MOVE = 4;
  const DEACTIVATE = 6, ACTIVATE = 7;

  const canvas = document.getElementById('view');
  const loading = document.getElementById('loading');
  const bar = document.getElementById('bar');
  const messageBox = document.getElementById('message');
  const noticeBox = document.getElementById('notice');

  function showMessage(text) {
    loading.hidden = true;
    messageBox.textContent = text;
    messageBox.hidden = false;
    document.body.dataset.failed = text;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('Drubble needs a browser that runs WebAssembly. Please open this page in a current ' +
                'version of Firefox, Chrome, Edge or Safari.');
    return;
  }

  // ---- The address: test mode and the game's command line ----
  const query = new URLSearchParams(location.search);
  const testMode = query.has('ticks') || query.has('replay');
  const args = ['--save-dir', '/save'];
  let replayName = null;
  if (testMode) args.push('--headless');
  if (query.has('density') && !/^[12]$/.test(query.get('density'))) {
    showMessage('density= is 1 or 2.');
    return;
  }
  if (query.has('seed')) args.push('--seed', query.get('seed'));
  if (query.has('ticks')) args.push('--ticks', query.get('ticks'));
  if (query.has('input')) args.push('--input', '/page/input.txt');
  const wantEvents = query.get('events') === '1', wantTrace = query.get('trace') === '1';
  if (wantEvents) args.push('--events-out', '/page/events.jsonl');
  if (wantTrace) args.push('--trace', '/page/trace.jsonl');
  if (query.get('bot') === '1') args.push('--bot');
  if (query.get('play') === '1') args.push('--play');
  if (query.has('replay')) {
    replayName = query.get('replay');
    // A file beside the page, nothing else: no folders, no other sites.
    if (!/^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$/.test(replayName)) {
      showMessage('replay= names a recording beside the page: letters, digits, dots, dashes and underscores only.');
      return;
    }
    // A replay brings its own progress; it never reads or writes the player's.
    args.splice(0, 2);
    args.push('--replay', '/page/replay.rec');
  }

  window.drubbleEvents = [];
  window.drubbleTrace = [];
  window.drubbleStats = { frames: 0, ticks: 0, tickMs: 0, presentMs: 0, worstFrameMs: 0, samples: [] };

  // ---- Files the game reads at start: settings, a recording ----
  const settingsText = fetch('settings.json', { cache: 'no-cache' })
    .then((r) => (r.ok ? r.text() : ''))
    .catch(() => '');
  const replayBytes = replayName === null ? Promise.resolve(null)
    : fetch(encodeURIComponent(replayName), { cache: 'no-cache' }).then((r) => {
      if (!r.ok) throw new Error('cannot fetch the recording ' + replayName + ' (HTTP status ' + r.status + ')');
      return r.arrayBuffer();
    });

  // ---- Reading the game's line logs (events, trace) as they grow ----
  function lineReader(path, out) {
    let offset = 0;
    return function () {
      let size;
      try { size = FS.stat(path).size; } catch (e) { return; }
      if (size <= offset) return;
      const bytes = new Uint8Array(size - offset);
      const s = FS.open(path, 'r');
      FS.read(s, bytes, 0, bytes.length, offset);
      FS.close(s);
      const end = bytes.lastIndexOf(10);
      if (end < 0) return;
      offset += end + 1;
      for (const line of new TextDecoder().decode(bytes.subarray(0, end)).split('\n')) out.push(line);
    };
  }
  const collectEvents = wantEvents ? lineReader('/page/events.jsonl', window.drubbleEvents) : () => {};
  const collectTrace = wantTrace ? lineReader('/page/trace.jsonl', window.drubbleTrace) : () => {};

  // ---- The canvas ----
  const ctx = canvas.getContext('2d', { alpha: false });
  const offscreen = document.createElement('canvas');
  const offCtx = offscreen.getContext('2d', { alpha: false });
  let lastFrame = null;  // [ptr, w, h]: redrawn after a resize

  // The canvas's size in CSS pixels: the view's shape, as large as the page allows.
  function cssSize() {
    const scale = Math.min(window.innerWidth / VIEW_W, window.innerHeight / VIEW_H);
    return [Math.max(1, Math.floor(VIEW_W * scale)), Math.max(1, Math.floor(VIEW_H * scale))];
  }

  // The view's density, chosen once before the art loads: the test mode draws at 1 unless told,
  // as the headless build does; a player's page asks the game's own rule for this screen
  // (web/phone.js) once the game's code is in, then fetches that density's pages.
  let density = testMode ? Number(query.get('density') || 1) : 0;
  if (testMode) {
    args.push('--density', String(density));
    document.body.dataset.density = String(density);
  }

  function layout() {
    const [cssW, cssH] = cssSize();
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    if (!testMode) {
      // The backing store in device pixels, so the browser never stretches it again.
      const dpr = window.devicePixelRatio || 1;
      canvas.width = Math.max(1, Math.round(cssW * dpr));
      canvas.height = Math.max(1, Math.round(cssH * dpr));
      if (lastFrame) drawView();
    }
    if (window.drubblePhone) drubblePhone.update();
  }
  window.addEventListener('resize', layout);
  layout();

  function drawView() {
    const w = offscreen.width, h = offscreen.height;
    const sx = canvas.width / w, sy = canvas.height / h;
    // Whole multiples stay sharp pixel for pixel; other scales are filtered.
    ctx.imageSmoothingEnabled = !(Number.isInteger(sx) && Number.isInteger(sy));
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(offscreen, 0, 0, canvas.width, canvas.height);
  }

  function viewPoint(e) {
    const r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * VIEW_W / r.width, (e.clientY - r.top) * VIEW_H / r.height];
  }

  // ---- Notices ----
  function notice(text) {
    noticeBox.textContent = text;
    noticeBox.hidden = false;
    document.body.dataset.notice = text;
  }
  noticeBox.addEventListener('click', () => { noticeBox.hidden = true; });

  // ---- Storage: one localStorage key per file, its bytes one per character ----
  const NO_STORAGE = 'this browser does not let the page keep data';
  let storageProblem = NO_STORAGE;
  function storage() {
    try {
      return window.localStorage || null;
    } catch (e) {
      storageProblem = NO_STORAGE + ' (' + reason(e) + ')';
      return null;
    }
  }
  function reason(e) { return (e && (e.name || e.message)) ? String(e.name + ': ' + e.message) : String(e); }
  function allocString(text) {
    const n = Module.lengthBytesUTF8(text) + 1;
    const p = Module._malloc(n);
    Module.stringToUTF8(text, p, n);
    return p;
  }
  if (!testMode) {
    const s = storage();
    let problem = s ? null : storageProblem;
    if (s) {
      try { s.setItem('drubble:probe', '1'); s.removeItem('drubble:probe'); } catch (e) { problem = reason(e); }
    }
    if (problem) notice('Progress is not kept in this browser: ' + problem + '. The game still plays.');
    else if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  }

  // ---- Audio: the game's mixer through Web Audio, started by the first key or tap ----
  const MIX_RATE = 44100;
  let audio = null;
  function startAudio() {
    if (audio || testMode || !Module.calledRun) return;
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    try { audio = new AC({ sampleRate: MIX_RATE }); } catch (e) { audio = new AC(); }
    const node = audio.createScriptProcessor(2048, 0, 2);
    const step = MIX_RATE / audio.sampleRate;
    node.onaudioprocess = (ev) => {
      const left = ev.outputBuffer.getChannelData(0), right = ev.outputBuffer.getChannelData(1);
      const n = left.length;
      const frames = step === 1 ? n : Math.ceil(n * step) + 1;
      const p = Module._drubble_mix(frames);
      if (!p) return;
      const f = Module.HEAPF32, base = p >> 2;
      if (step === 1) {
        for (let i = 0; i < n; ++i) { left[i] = f[base + 2 * i]; right[i] = f[base + 2 * i + 1]; }
      } else {
        // The browser would not run at the mixer's rate: resample linearly.
        for (let i = 0; i < n; ++i) {
          const t = i * step, k = Math.floor(t), a = t - k, j = base + 2 * k;
          left[i] = f[j] + (f[j + 2] - f[j]) * a;
          right[i] = f[j + 1] + (f[j + 3] - f[j + 1]) * a;
        }
      }
    };
    node.connect(audio.destination);
    audio.resume().catch(() => {});
  }

  // ---- Input ----
  function send(kind, code, x, y) {
    if (Module.calledRun && Module._drubble_input) Module._drubble_input(kind, code, x || 0, y || 0);
  }
  // KeyboardEvent.code -> the game's key code, asked of the game's own key table once per key.
  const keys = new Map();
  function keyOf(code) {
    let k = keys.get(code);
    if (k === undefined) {
      const game = code.length <= 32 ? Module.ccall('drubble_key_code', 'number', ['string'], [code]) : 0;
      k = { game, keep: game !== 0 && Module._drubble_key_keeps_from_browser(game) === 1 };
      keys.set(code, k);
    }
    return k;
  }
  function onKey(e, kind) {
    // Until the game runs there is nothing to read the table or take the key.
    if (!Module.calledRun || typeof e.code !== 'string') return;
    const k = keyOf(e.code);
    if (!k.game) return;
    if (e.ctrlKey || e.metaKey || e.altKey) return;  // the browser's own shortcuts
    if (k.keep) e.preventDefault();
    if (kind === KEY_DOWN) {
      startAudio();
      if (e.repeat) return;
    }
    send(kind, k.game);
  }
  window.addEventListener('keydown', (e) => onKey(e, KEY_DOWN));
  window.addEventListener('keyup', (e) => onKey(e, KEY_UP));

  // Mouse, pen and touch: one pointer; a tap is a press.
  let pointerId = null;
  canvas.addEventListener('pointerdown', (e) => {
    if (!e.isPrimary || (e.pointerType === 'mouse' && e.button !== 0)) return;
    e.preventDefault();
    startAudio();
    canvas.focus({ preventScroll: true });
    pointerId = e.pointerId;
    try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* the pointer is gone already */ }
    const [x, y] = viewPoint(e);
    // A finger has no hover: it arrives where it lands.
    if (e.pointerType !== 'mouse') send(POINTER_MOVE, 0, x, y);
    send(POINTER_DOWN, 0, x, y);
  });
  canvas.addEventListener('pointermove', (e) => {
    if (!e.isPrimary) return;
    const [x, y] = viewPoint(e);
    send(POINTER_MOVE, 0, x, y);
  });
  function pointerEnd(e) {
    if (e.pointerId !== pointerId) return;
    pointerId = null;
    const [x, y] = viewPoint(e);
    send(POINTER_UP, 0, x, y);
  }
  canvas.addEventListener('pointerup', pointerEnd);
  canvas.addEventListener('pointercancel', pointerEnd);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // The first tap of a phone's audio gesture must be the handler's own.
  canvas.addEventListener('touchend', () => startAudio());

  // Leaving the page (another tab, another window, a locked phone) deactivates the game; the
  // page's own state decides, so a change missed while loading is caught up.
  let active = true;  // as the game starts
  function syncActive() {
    // A phone held upright is away too: the page asks to turn it (web/phone.js).
    const on = !document.hidden && document.hasFocus() && !(window.drubblePhone && drubblePhone.away());
    if (on === active || !Module.calledRun) return;
    active = on;
    send(on ? ACTIVATE : DEACTIVATE);
    if (audio) (on ? audio.resume() : audio.suspend()).catch(() => {});
  }
  document.addEventListener('visibilitychange', syncActive);
  window.addEventListener('blur', syncActive);
  window.addEventListener('focus', syncActive);

  // A hidden page may be ended without warning: what changed since the last save is saved now.
  function saveOnLeaving() {
    if (Module.calledRun && Module._drubble_leaving) Module._drubble_leaving();
  }
  document.addEventListener('visibilitychange', () => { if (document.hidden) saveOnLeaving(); });
  window.addEventListener('pagehide', saveOnLeaving);

  // ---- What the game calls ----
  let firstFrame = true;
  window.drubblePage = {
    syncActive,
    storeGet(key, outPtr, lenPtr) {
      const s = storage();
      if (!s) return 1;
      let v;
      try { v = s.getItem(key); } catch (e) { Module.HEAP32[outPtr >> 2] = allocString(reason(e)); return 2; }
      if (v === null) return 1;
      const p = Module._malloc(v.length || 1);
      const heap = Module.HEAPU8;
      for (let i = 0; i < v.length; ++i) heap[p + i] = v.charCodeAt(i);
      Module.HEAP32[outPtr >> 2] = p;
      Module.HEAP32[lenPtr >> 2] = v.length;
      return 0;
    },
    storeSet(key, ptr, len) {
      const s = storage();
      if (!s) return allocString(storageProblem);
      const bytes = Module.HEAPU8.subarray(ptr, ptr + len);
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      // One setItem replaces the whole value: the old record or the new one, never a mix.
      try { s.setItem(key, text); } catch (e) { return allocString(reason(e)); }
      return 0;
    },
    storeMoveAside(key, suffix, keep) {
      const s = storage();
      if (!s) return 0;
      try {
        const v = s.getItem(key);
        if (v === null) return 0;
        // The copies there are, by number; the new one is numbered past the highest.
        const copies = () => {
          const found = [];
          for (let i = 0; i < s.length; ++i) {
            const k = s.key(i);
            if (k !== null && k.startsWith(key + suffix) && /^[0-9]{1,15}$/.test(k.slice((key + suffix).length)))
              found.push(Number(k.slice((key + suffix).length)));
          }
          return found.sort((a, b) => a - b);
        };
        const have = copies();
        const n = have.length ? have[have.length - 1] + 1 : 1;
        // Copied before it goes: a failure in between leaves both, never neither.
        s.setItem(key + suffix + n, v);
        s.removeItem(key);
        const now = copies();
        for (let i = 0; keep >= 0 && i < now.length - keep; ++i) s.removeItem(key + suffix + now[i]);
        return n;
      } catch (e) { /* nothing moved */ }
      return 0;
    },
    fetch(id, url, timeoutMs, maxBytes) {
      const control = new AbortController();
      let timedOut = false, answered = false;
      const timer = setTimeout(() => { timedOut = true; control.abort(); }, timeoutMs);
      const answer = (ok, status, body, error) => {
        if (answered) return;
        answered = true;
        clearTimeout(timer);
        const n = body ? body.length : 0;
        const p = n ? Module._malloc(n) : 0;
        if (p) Module.HEAPU8.set(body, p);
        const e = error ? allocString(error) : 0;
        Module._drubble_fetch_done(id, ok ? 1 : 0, status, p, n, e);
        if (p) Module._free(p);
        if (e) Module._free(e);
      };
      const tooLarge = 'the answer is larger than ' + maxBytes + ' bytes';
      const lateOrBroken = (e) => (timedOut ? 'no complete answer within ' + timeoutMs + ' ms'
        : 'cannot fetch: ' + ((e && e.message) || e));
      (async () => {
        if (!/^https?:\/\//.test(url)) return answer(false, 0, null, 'only http and https addresses are fetched');
        let res;
        try {
          res = await fetch(url, { signal: control.signal, credentials: 'omit', cache: 'no-store',
                                   redirect: 'follow', referrerPolicy: 'no-referrer' });
        } catch (e) { return answer(false, 0, null, lateOrBroken(e)); }
        const declared = Number(res.headers.get('content-length'));
        if (declared > maxBytes) { control.abort(); return answer(false, res.status, null, tooLarge); }
        const parts = [];
        let total = 0;
        try {
          const reader = res.body.getReader();
          for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            total += value.length;
            if (total > maxBytes) { control.abort(); return answer(false, res.status, null, tooLarge); }
            parts.push(value);
          }
        } catch (e) { return answer(false, res.status, null, lateOrBroken(e)); }
        const body = new Uint8Array(total);
        let at = 0;
        for (const part of parts) { body.set(part, at); at += part.length; }
        if (!res.ok) return answer(false, res.status, null, 'HTTP status ' + res.status);
        answer(true, res.status, body, '');
      })();
    },
    // A picture from outside, decoded by the browser's own decoder (away from the page's main
    // thread); answers with its straight RGBA pixels, or a reason.
    decodePicture(id, ptr, len, maxSide) {
      const bytes = Module.HEAPU8.slice(ptr, ptr + len);
      const answer = (pixels, w, h, error) => {
        const p = pixels ? Module._malloc(pixels.length) : 0;
        if (p) Module.HEAPU8.set(pixels, p);
        const e = error ? allocString(error) : 0;
        Module._drubble_picture_done(id, p, w, h, e);
        if (p) Module._free(p);
        if (e) Module._free(e);
      };
      (async () => {
        let image;
        try {
          image = await createImageBitmap(new Blob([bytes]), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
        } catch (e) { return answer(null, 0, 0, 'the browser cannot decode the picture'); }
        const w = image.width, h = image.height;
        if (!w || !h || w > maxSide || h > maxSide) {
          image.close();
          return answer(null, 0, 0, `picture of ${w} x ${h} pixels is too large (at most ${maxSide} a side)`);
        }
        const c = document.createElement('canvas');
        c.width = w;
        c.height = h;
        const g = c.getContext('2d', { willReadFrequently: true });
        g.drawImage(image, 0, 0);
        image.close();
        answer(g.getImageData(0, 0, w, h).data, w, h, '');
      })();
    },
    openLink(url) {
      if (!/^(https?:\/\/|mailto:)./.test(url)) return false;
      const w = window.open(url, '_blank');
      if (!w) return false;
      try { w.opener = null; } catch (e) { /* already cut off */ }
      return true;
    },
    present(ptr, w, h) {
      const t0 = performance.now();
      const image = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, ptr, w * h * 4), w, h);
      if (testMode) {
        // Pixel for pixel, as the headless build's screenshot.
        if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
        ctx.putImageData(image, 0, 0);
      } else {
        if (offscreen.width !== w || offscreen.height !== h) { offscreen.width = w; offscreen.height = h; }
        offCtx.putImageData(image, 0, 0);
        lastFrame = true;
        drawView();
      }
      window.drubbleStats.canvasMs = (window.drubbleStats.canvasMs || 0) + performance.now() - t0;
      if (firstFrame) {
        firstFrame = false;
        window.drubbleFirstFrameMs = performance.now();
        document.body.dataset.frame = '1';
        keepForOffline();
      }
    },
    setCursor(hand) { canvas.style.cursor = hand ? 'pointer' : 'default'; },
    notice,
    failed(text) { showMessage('Drubble could not start: ' + text); },
    started() {
      syncActive();
      loading.hidden = true;
      canvas.hidden = false;
      document.body.dataset.started = '1';
      if (window.drubblePhone) drubblePhone.update();
    },
    frame(tick, ticksRun, tickMs, presentMs) {
      // Frames run only in a shown page: a change the page missed (a page opened hidden) shows here.
      syncActive();
      collectEvents();
      collectTrace();
      const st = window.drubbleStats;
      if (ticksRun > 0) {
        st.frames += 1;
        st.ticks += ticksRun;
        st.tickMs += tickMs;
        st.presentMs += presentMs;
        st.worstFrameMs = Math.max(st.worstFrameMs, tickMs + presentMs);
        if (st.samples.length < 2000) st.samples.push([ticksRun, tickMs, presentMs]);
      }
      document.body.dataset.tick = String(tick);
    },
    runSlices() {
      // A message round trip yields to the page (network answers) without a frame's wait.
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { if (Module._drubble_test_slice()) channel.port2.postMessage(0); };
      channel.port2.postMessage(0);
    },
    finished(ticks) {
      collectEvents();
      collectTrace();
      document.body.dataset.ticks = String(ticks);
    },
  };

  // ---- Loading ----
  window.Module = {
    arguments: args,
    canvas,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus(text) {
      const m = /\((\d+)\/(\d+)\)/.exec(text);
      if (m) bar.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))).toFixed(1) + '%';
    },
    onAbort(what) { showMessage('Drubble stopped: ' + what); },
    preRun: [function () {
      if (density) return;
      density = drubblePhone.density();
      args.push('--density', String(density));
      document.body.dataset.density = String(density);
      Module.addRunDependency('density-pages');
      loadScript(`drubble-${density}x.js`, () => {
        // The pages' loader waits for the file system in Module.preRun, which has run by now.
        for (const f of Module.preRun.splice(0)) f();
        Module.removeRunDependency('density-pages');
      });
    }, function () {
      FS.mkdir('/page');
      if (query.has('input')) FS.writeFile('/page/input.txt', query.get('input'));
      Module.addRunDependency('page-files');
      Promise.all([settingsText, replayBytes]).then(([settings, replay]) => {
        // Read as the user's settings file: absent or empty is all off, a broken one is ignored.
        if (settings.trim() !== '') {
          FS.mkdirTree('/home/web_user/.config/drubble');
          FS.writeFile('/home/web_user/.config/drubble/settings.json', settings);
        }
        if (replay) FS.writeFile('/page/replay.rec', new Uint8Array(replay));
        Module.removeRunDependency('page-files');
      }, (e) => showMessage('Drubble could not start: ' + ((e && e.message) || e)));
    }],
  };

  const offline = 'serviceWorker' in navigator && window.isSecureContext;
  if (offline) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline play: ' + e));
  }
  // Once the page plays, the service worker keeps the pages of this density too.
  function keepForOffline() {
    if (!offline || testMode) return;
    navigator.serviceWorker.ready.then((reg) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = (e) => { if (e.data && e.data.ok) document.body.dataset.offline = '1'; };
      reg.active.postMessage({ cache: [`drubble-${density}x.data`] }, [channel.port2]);
    }).catch((e) => console.warn('no offline play: ' + e));
  }

  function loadScript(name, loaded) {
    const script = document.createElement('script');
    script.src = name;
    script.async = false;
    script.onerror = () => showMessage(`Drubble could not load its code (${name}).`);
    if (loaded) script.onload = loaded;
    document.body.appendChild(script);
  }
  // The art every density shares, the pages of the density in force (the test mode's, or picked
  // once the game's code is in), then the game: in order.
  for (const name of ['drubble-core.js', ...(density ? [`drubble-${density}x.js`] : []), 'drubble.js']) loadScript(name);
})();
