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
  // Its backing store holds the view's own pixels; CSS scales it to the page, so the scaling is
  // the compositor's work, never a filtered redraw on the main thread each frame.
  const ctx = canvas.getContext('2d', { alpha: false });

  // The canvas's size in CSS pixels: the view's shape, as large as the page allows.
  function cssSize() {
    const scale = Math.min(window.innerWidth / VIEW_W, window.innerHeight / VIEW_H);
    return [Math.max(1, Math.floor(VIEW_W * scale)), Math.max(1, Math.floor(VIEW_H * scale))];
  }

  // The view's density, chosen once before the art loads: the test mode draws at 1 unless told,
  // as the headless build does; a player's page asks the game's own rule for this screen
  // (web/phone.js) once the game's code is in, then fetches that density's pages.
  let density = testMode ? Number(query.get('density') || 1) : 0;
  function useDensity(d) {
    density = d;
    args.push('--density', String(density));
    document.body.dataset.density = String(density);
    canvas.width = VIEW_W * density;
    canvas.height = VIEW_H * density;
    layout();
  }

  function layout() {
    const [cssW, cssH] = cssSize();
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    // Whole multiples of the view's pixels stay sharp; other sizes are smoothed by the browser.
    const k = cssW * (window.devicePixelRatio || 1) / canvas.width;
    canvas.style.imageRendering = Math.abs(k - Math.round(k)) < 1e-6 ? 'pixelated' : 'auto';
    if (window.drubblePhone) drubblePhone.update();
  }
  window.addEventListener('resize', layout);
  if (density) useDensity(density); else layout();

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

  // ---- Audio: the game's mixer through Web Audio ----
  // Browsers start a context only inside a handler that carries user activation (a key, a click,
  // the end of a touch: never a touch's start), so each of those creates or resumes it. The mix is
  // the game's own at 44.1 kHz, handed in blocks to an AudioWorklet (web/audio-worklet.js), which
  // resamples when the context runs at another rate; a ScriptProcessorNode only where there is no
  // AudioWorklet. The test mode (&audio=1) hands over each tick's share of the mix, as
  // --audio-out writes it, and keeps a copy in window.drubbleAudioBlocks.
  const MIX_RATE = 44100;
  const tickAudio = testMode && query.get('audio') === '1';
  const audioInfo = window.drubbleAudio = { state: 'none', output: null, rate: 0, sent: 0, pulled: 0, digest: 0 };
  if (tickAudio) window.drubbleAudioBlocks = [];
  let audio = null, worklet = null;
  let waiting = [];  // blocks of the test mode made before the worklet was up
  let away = false;  // suspended because the page is not in front

  function digestOf(h, frames) {  // as the worklet's
    const words = new Uint32Array(frames.buffer, frames.byteOffset, frames.length);
    for (let i = 0; i < words.length; ++i) h = (Math.imul(h ^ words[i], 0x01000193) + i) >>> 0;
    return h;
  }
  function mixed(frames) {
    const p = Module.calledRun ? Module._drubble_mix(frames) : 0;
    if (p) audioInfo.pulled += frames;
    return p ? Module.HEAPF32.slice(p >> 2, (p >> 2) + 2 * frames) : new Float32Array(2 * frames);
  }
  function sendBlock(block) {
    audioInfo.sent += block.length >> 1;
    const digest = tickAudio;
    if (digest) audioInfo.digest = digestOf(audioInfo.digest, block);
    worklet.port.postMessage({ frames: block, digest }, [block.buffer]);
  }
  function scriptOutput() {
    // Only where AudioWorklet is missing: the deprecated node, pulling from the mixer itself.
    const node = audio.createScriptProcessor(2048, 0, 2);
    const step = MIX_RATE / audio.sampleRate;
    let held = new Float32Array(2), heldAt = 0;  // the mix's last frame, for the next block's start
    node.onaudioprocess = (ev) => {
      const left = ev.outputBuffer.getChannelData(0), right = ev.outputBuffer.getChannelData(1);
      const n = left.length;
      if (tickAudio || !Module.calledRun) { left.fill(0); right.fill(0); return; }
      if (step === 1) {
        const f = mixed(n);
        for (let i = 0; i < n; ++i) { left[i] = f[2 * i]; right[i] = f[2 * i + 1]; }
        return;
      }
      // Linear resampling, carried across blocks.
      const need = Math.floor(heldAt + (n - 1) * step) + 1;
      const f = mixed(need), at = (k) => (k === 0 ? held : f.subarray(2 * (k - 1), 2 * k));
      for (let i = 0; i < n; ++i) {
        const t = heldAt + i * step, k = Math.floor(t), u = t - k, x = at(k), y = at(k + 1);
        left[i] = x[0] + (y[0] - x[0]) * u;
        right[i] = x[1] + (y[1] - x[1]) * u;
      }
      heldAt = heldAt + n * step - need;
      held = f.slice(2 * (need - 1), 2 * need);
    };
    node.connect(audio.destination);
    audioInfo.output = 'script-processor';
  }
  function startOutput() {
    if (!audio.audioWorklet || typeof AudioWorkletNode !== 'function') return scriptOutput();
    audio.audioWorklet.addModule('audio-worklet.js').then(() => {
      worklet = new AudioWorkletNode(audio, 'drubble-mixer', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
        processorOptions: { mixRate: MIX_RATE, target: 4096, asking: !tickAudio },
      });
      worklet.port.onmessage = (e) => {
        const d = e.data || {};
        if (d.need > 0 && !tickAudio) sendBlock(mixed(Math.min(16384, d.need)));
        if ('received' in d) audioInfo.report = d;
      };
      worklet.connect(audio.destination);
      audioInfo.output = 'worklet';
      for (const b of waiting) sendBlock(b);
      waiting = [];
    }, (e) => {
      console.warn('no audio worklet (' + reason(e) + '); using a script processor');
      scriptOutput();
    });
  }
  // Called from handlers that carry user activation, and when the page comes back.
  function wakeAudio() {
    if (away || (testMode && !tickAudio)) return;
    if (!audio) {
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      try { audio = new AC({ sampleRate: MIX_RATE, latencyHint: 'interactive' }); } catch (e) { audio = new AC(); }
      audioInfo.rate = audio.sampleRate;
      audio.onstatechange = () => { audioInfo.state = audio.state; };
      audioInfo.state = audio.state;
      startOutput();
    }
    // Safari's "interrupted" (a call, another app) ends with a resume too.
    if (audio.state !== 'running') audio.resume().then(() => { audioInfo.state = audio.state; }, () => {});
  }
  function sleepAudio() {
    if (audio && audio.state === 'running') audio.suspend().catch(() => {});
  }
  // Ask the worklet what it received (the test mode's check).
  audioInfo.ask = () => { if (worklet) worklet.port.postMessage({ report: true }); };

  // ---- Pages the first frame does not draw ----
  // They come after it in two parts (scripts/web.sh sorts them out): first the pages the menu
  // draws in its first seconds, while the game holds still on its first picture; then the rest,
  // while the game runs on the menu. Input waits for the rest, so nothing the player does can
  // reach a drawing whose page is not here; and should the menu run past the ticks the build saw
  // (or the autopilot play) before the rest is in, the game holds still again. Each part is a
  // little-endian length, a JSON index of files and the files' bytes, written over the headers
  // that stood in for them. The test mode has them all before it starts.
  const SCANNED_TICKS = Number('@SCANNED_TICKS@') || 0;  // 0: page.js as it is in the source tree
  const ownPlay = query.get('bot') === '1' || query.get('play') === '1';
  document.body.dataset.scannedTicks = String(SCANNED_TICKS);
  let menuIn = false, restIn = false, firstShown = false, startedAt = 0, tickNow = 0, artWait = false;
  let heldInput = [];  // input that came before the last pages
  const partName = (part, d = density) => `drubble-${d}x-${part}.data`;
  function fetchPart(part, d = density) {
    return fetch(partName(part, d)).then((r) => {
      if (!r.ok) throw new Error(`cannot fetch ${partName(part, d)} (HTTP status ${r.status})`);
      return r.arrayBuffer();
    });
  }
  // keep: whether a file already in the file system stays (the sounds, for another density's part).
  function writePart(part, buf, d = density, keep = () => false) {
    const name = partName(part, d);
    const n = buf.byteLength >= 4 ? new DataView(buf).getUint32(0, true) : -1;
    if (n < 0 || 4 + n > buf.byteLength) throw new Error(name + ' is damaged');
    let index;
    try { index = JSON.parse(new TextDecoder().decode(new Uint8Array(buf, 4, n))); } catch (e) { throw new Error(name + ' is damaged'); }
    let at = 4 + n;
    for (const f of index) {
      if (!/^\/art\/(sounds\/)?[A-Za-z0-9._-]+$/.test(f.name) || !(f.size >= 0) || at + f.size > buf.byteLength) throw new Error(name + ' is damaged');
      if (!keep(f.name)) FS.writeFile(f.name, new Uint8Array(buf, at, f.size));
      at += f.size;
    }
  }
  function menuArrived(buf) {
    writePart('menu', buf);
    menuIn = true;
    window.drubbleMenuArtMs = performance.now();
    document.body.dataset.menuArt = '1';
  }
  function restArrived(buf) {
    writePart('rest', buf);
    restIn = true;
    artWait = false;
    delete document.body.dataset.artWait;
    densitiesIn.add(density);
    window.drubbleAllArtMs = performance.now();
    if (Module.calledRun) Module._drubble_pages_arrived();
    document.body.dataset.allArt = '1';
    const held = heldInput;
    heldInput = null;
    for (const a of held) send(...a);
    // The screen may have changed while the pages came.
    if (window.drubblePhone && !testMode) switchDensity(drubblePhone.density());
  }
  // After the first frame: the menu's part, then the rest.
  let laterAsked = false;
  function fetchLaterPages() {
    if (laterAsked) return;
    laterAsked = true;
    const rest = fetchPart('menu').then(menuArrived).then(() => fetchPart('rest'));
    rest.then(restArrived).catch((e) => showMessage('Drubble could not load its pictures: ' + ((e && e.message) || e)));
  }
  // ---- Another density mid-visit ----
  // The rule's density follows the screen (web/phone.js asks again when the window changes: another
  // screen, a zoom; turning a phone keeps it). The new density's pages are fetched while the game
  // plays on at the old one; then the game takes them between ticks, a slice at a time, as the
  // desktop does, and its next frame comes at the new size. The pages of a density stay once in,
  // so going back fetches nothing.
  const densitiesIn = new Set();
  let switching = 0, wanted = 0;
  function densityPages(d) {
    if (densitiesIn.has(d)) return Promise.resolve();
    // The package's loader writes its files as it did at the start, counted as a run dependency.
    const loaded = new Promise((resolve, reject) => {
      const before = Module.monitorRunDependencies;
      Module.monitorRunDependencies = (left) => {
        if (before) before(left);
        if (left === 0) { Module.monitorRunDependencies = before; resolve(); }
      };
      loadScript(`drubble-${d}x.js`, null, () => reject(new Error(`cannot load drubble-${d}x.js`)));
    });
    const sound = (name) => name.startsWith('/art/sounds/');
    return Promise.all([loaded, fetchPart('menu', d), fetchPart('rest', d)]).then(([, menu, rest]) => {
      writePart('menu', menu, d);
      writePart('rest', rest, d, sound);
      densitiesIn.add(d);
    });
  }
  function switchDensity(d) {
    wanted = d;
    // Once the first density's pages are all in (the game has taken its input since), one at a time.
    if (testMode || !restIn || !Module.calledRun || switching || !(d >= 1 && d <= 2) || d === density) return;
    switching = d;
    document.body.dataset.densitySwitch = String(d);
    densityPages(d).then(() => {
      if (wanted !== d) return switchedTo(density);  // asked for another meanwhile
      Module._drubble_switch_density(d);
    }, (e) => {
      // The view stays as it is; the next change of the screen asks again.
      console.warn('the view stays at density ' + density + ': ' + ((e && e.message) || e));
      switching = 0;
      delete document.body.dataset.densitySwitch;
    });
  }
  // The game's picture came at another size: that density is in force.
  function switchedTo(d) {
    density = d;
    document.body.dataset.density = String(d);
    switching = 0;
    delete document.body.dataset.densitySwitch;
    keepForOffline();
    if (wanted && wanted !== d) switchDensity(wanted);
  }

  // Whether the game holds still this frame (a frame runs up to three ticks).
  // A frame that drew from a page still on its way (a screen the scan did not see, such as a
  // returning player's menu) is not shown, and the game waits for the rest.
  function holding() {
    if (restIn) return false;
    if (artWait) return true;
    if (!firstShown) return false;
    return !menuIn || ownPlay || tickNow + 3 > SCANNED_TICKS;
  }

  // ---- Input ----
  function send(kind, code, x, y) {
    // The second tab's notice is read before the game takes any input.
    if (!tabNotice.hidden) return;
    if (heldInput) { heldInput.push([kind, code, x, y]); return; }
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
    if (kind === KEY_DOWN && e.repeat) return;
    send(kind, k.game);
  }
  window.addEventListener('keydown', (e) => onKey(e, KEY_DOWN));
  window.addEventListener('keyup', (e) => onKey(e, KEY_UP));

  // Mouse, pen and touch: one pointer; a tap is a press.
  let pointerId = null;
  canvas.addEventListener('pointerdown', (e) => {
    if (!e.isPrimary || (e.pointerType === 'mouse' && e.button !== 0)) return;
    e.preventDefault();
    // A mouse's press carries activation; a finger's only when it lifts.
    if (e.pointerType === 'mouse') wakeAudio();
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
  // Every handler that carries user activation wakes the sound, wherever on the page it lands.
  for (const type of ['keydown', 'pointerup', 'touchend', 'click']) {
    window.addEventListener(type, (e) => { if (e.isTrusted) wakeAudio(); }, { capture: true, passive: true });
  }

  // Leaving the page (another tab, another window, a locked phone) deactivates the game; the
  // page's own state decides, so a change missed while loading is caught up.
  let active = true;  // as the game starts
  function syncActive() {
    // A phone held upright is away too: the page asks to turn it (web/phone.js).
    const on = !document.hidden && document.hasFocus() && !(window.drubblePhone && drubblePhone.away());
    if (on === active || !Module.calledRun) return;
    active = on;
    send(on ? ACTIVATE : DEACTIVATE);
    away = !on;
    if (on) { if (audio) wakeAudio(); } else sleepAudio();
  }
  document.addEventListener('visibilitychange', syncActive);
  window.addEventListener('blur', syncActive);
  window.addEventListener('focus', syncActive);
  // Back from the browser's page cache: the context may have been stopped meanwhile.
  window.addEventListener('pageshow', () => { if (audio && !away) wakeAudio(); });
  // A hidden page may be ended without warning: what changed since the last save is saved now.
  function saveOnLeaving() {
    if (Module.calledRun && Module._drubble_leaving) Module._drubble_leaving();
  }
  document.addEventListener('visibilitychange', () => { if (document.hidden) saveOnLeaving(); });
  window.addEventListener('pagehide', saveOnLeaving);

  // ---- One saving tab ----
  // The record is read once per page, so two tabs saving would overwrite each other's progress:
  // the first tab holds a Web Lock for its life and keeps the record; a later one plays without
  // saving until it is reloaded. The browser lets the lock go when its tab goes.
  const OTHER_TAB = 'Drubble is open in another tab, which keeps the progress';
  let recordLock = 'test';  // held | taken | no-locks | test
  const tabNotice = document.getElementById('tab-notice');
  const lockAnswer = testMode ? Promise.resolve('test') : new Promise((resolve) => {
    if (!navigator.locks || typeof navigator.locks.request !== 'function') return resolve('no-locks');
    navigator.locks.request('drubble:record', { ifAvailable: true }, (lock) => {
      if (!lock) return resolve('taken');
      resolve('held');
      return new Promise(() => {});  // held until the page goes
    }).catch(() => resolve('no-locks'));
  }).then((answer) => {
    recordLock = answer;
    document.body.dataset.recordLock = answer;
    if (answer === 'taken') {
      tabNotice.hidden = false;
      document.getElementById('tab-notice-ok').focus();
      document.body.dataset.tabNotice = tabNotice.textContent.replace(/\s+/g, ' ').trim();
    } else if (answer === 'no-locks') {
      notice('This browser cannot tell Drubble\'s tabs apart: if the game is open in another tab too, ' +
             'one tab may overwrite the other\'s progress.');
    }
    return answer;
  });
  document.getElementById('tab-notice-ok').addEventListener('click', () => {
    tabNotice.hidden = true;
    canvas.focus({ preventScroll: true });
  });

  // ---- What the game calls ----
  let firstFrame = true;
  let picture = null;  // the ImageData over the game's picture, while the memory stays put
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
    present(ptr, w, h, viewDensity, rects, count) {
      const t0 = performance.now();
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
        layout();
        count = -1;  // a new canvas is blank: all of it
        if (viewDensity !== density && !firstFrame) switchedTo(viewDensity);
      }
      // The picture stays in the game's memory; only the rectangles that changed are put.
      const buffer = Module.HEAPU8.buffer;
      if (!picture || picture.buffer !== buffer || picture.ptr !== ptr || picture.image.width !== w || picture.image.height !== h)
        picture = { buffer, ptr, image: new ImageData(new Uint8ClampedArray(buffer, ptr, w * h * 4), w, h) };
      if (count < 0 || count > 12) {
        ctx.putImageData(picture.image, 0, 0);
      } else {
        const r = Module.HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count);
        for (let i = 0; i < 4 * count; i += 4) ctx.putImageData(picture.image, 0, 0, r[i], r[i + 1], r[i + 2], r[i + 3]);
      }
      const st = window.drubbleStats;
      st.canvasMs = (st.canvasMs || 0) + performance.now() - t0;
      st.presented = (st.presented || 0) + 1;
      if (st.presentTimes && st.presentTimes.length < 20000) st.presentTimes.push(t0);
      if (firstFrame) {
        firstFrame = false;
        firstShown = true;
        window.drubbleStartedMs = startedAt;
        if (!testMode) fetchLaterPages();
        window.drubbleFirstFrameMs = performance.now();
        // What came over the wire for it (measurements): the page and every file it had by then.
        window.drubbleFirstFrameBytes = performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
          .reduce((a, e) => a + (e.responseEnd > 0 ? e.transferSize || 0 : 0), 0);
        document.body.dataset.frame = '1';
        keepForOffline();
      }
    },
    setCursor(hand) { canvas.style.cursor = hand ? 'pointer' : 'default'; },
    // Whether the test mode wants each tick's share of the mix (audioBlock).
    tickAudio() { return tickAudio; },
    audioBlock(ptr, frames) {
      const block = Module.HEAPF32.slice(ptr >> 2, (ptr >> 2) + 2 * frames);
      window.drubbleAudioBlocks.push(block.slice());
      if (worklet) sendBlock(block); else waiting.push(block);
    },
    // Whether the game holds still: after its first frame, until the pages it may draw next are in.
    held() { return holding(); },
    // Asks for the view at density d (web/phone.js, when the screen changed).
    switchDensity,
    // The game's last frame drew from a page still on its way: not shown; the game holds still.
    artMissing() {
      artWait = true;
      document.body.dataset.artWait = '1';
      if (!testMode) fetchLaterPages();
    },
    // Null when this page keeps the record, else why it plays without saving.
    recordTaken() { return recordLock === 'taken' ? OTHER_TAB : null; },
    notice,
    failed(text) { showMessage('Drubble could not start: ' + text); },
    started() {
      startedAt = performance.now();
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
      tickNow = tick;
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
  // Wasm SIMD where the browser has it (a one-instruction module validates), else the plain build.
  const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
                                     65, 0, 253, 15, 253, 98, 11]);
  let simd = false;
  try { simd = WebAssembly.validate(SIMD_PROBE); } catch (e) { /* no SIMD */ }
  if (query.get('simd') === '0') simd = false;
  const wasmFile = simd ? 'drubble.wasm' : 'drubble-nosimd.wasm';
  document.body.dataset.wasm = wasmFile;

  // The loading bar: bytes done of those asked for so far (see setStatus).
  const progress = { total: 0, done: 0, fromDone: 0, fromPct: 0, shown: 0 };
  window.Module = {
    arguments: args,
    locateFile: (path, prefix) => (path === 'drubble.wasm' ? prefix + wasmFile : prefix + path),
    // The game decodes its pages and sounds itself: the packages' files need no browser decoding.
    noImageDecoding: true,
    noAudioDecoding: true,
    canvas,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus(text) {
      const m = /\((\d+)\/(\d+)\)/.exec(text);
      if (!m) return;
      const done = Number(m[1]), total = Math.max(1, Number(m[2]));
      // A package that joins later (the density's pages, once the game has chosen the density)
      // shares out what is left of the bar: it never goes back.
      if (total !== progress.total) {
        if (progress.total) [progress.fromDone, progress.fromPct] = [progress.done, progress.shown];
        progress.total = total;
      }
      progress.done = done;
      const rest = Math.max(1, total - progress.fromDone);
      const pct = progress.fromPct + (100 - progress.fromPct) * Math.max(0, done - progress.fromDone) / rest;
      progress.shown = Math.min(100, Math.max(progress.shown, pct));
      const shown = progress.shown.toFixed(1);
      bar.style.width = shown + '%';
      document.body.dataset.loaded = shown;
    },
    onAbort(what) { showMessage('Drubble stopped: ' + what); },
    preRun: [function () {
      if (density) return;
      useDensity(drubblePhone.density());
      Module.addRunDependency('density-pages');
      loadScript(`drubble-${density}x.js`, () => {
        // The pages' loader waits for the file system in Module.preRun, which has run by now.
        for (const f of Module.preRun.splice(0)) f();
        Module.removeRunDependency('density-pages');
      });
    }, function () {
      FS.mkdir('/page');
      // The sounds come with the rest of the pages.
      FS.mkdirTree('/art/sounds');
      if (query.has('input')) FS.writeFile('/page/input.txt', query.get('input'));
      Module.addRunDependency('page-files');
      if (testMode) {
        // Written once every package is in (this is then the only thing the start waits for).
        const parts = Promise.all([fetchPart('menu'), fetchPart('rest')]);
        Module.addRunDependency('later-pages');
        let writing = false;
        Module.monitorRunDependencies = (left) => {
          if (left !== 1 || writing) return;
          writing = true;
          parts.then(([menu, rest]) => {
            menuArrived(menu);
            restArrived(rest);
            Module.removeRunDependency('later-pages');
          }).catch((e) => showMessage('Drubble could not start: ' + ((e && e.message) || e)));
        };
      }
      Promise.all([settingsText, replayBytes, lockAnswer]).then(([settings, replay]) => {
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
      reg.active.postMessage({ cache: [`drubble-${density}x.data`, partName('menu'), partName('rest'), wasmFile] }, [channel.port2]);
    }).catch((e) => console.warn('no offline play: ' + e));
  }

  if (tickAudio) wakeAudio();

  function loadScript(name, loaded, failed = null) {
    const script = document.createElement('script');
    script.src = name;
    script.async = false;
    script.onerror = failed || (() => showMessage(`Drubble could not load its code (${name}).`));
    if (loaded) script.onload = loaded;
    document.body.appendChild(script);
  }
  // The art every density shares, the pages of the density in force (the test mode's, or picked
  // once the game's code is in), then the game: in order.
  for (const name of ['drubble-core.js', ...(density ? [`drubble-${density}x.js`] : []), 'drubble.js']) loadScript(name);
})();
