// The page's sound: it starts on a phone's first touch (a handler with user activation creates or
// resumes the context), plays the game's own mix through the AudioWorklet, and the worklet plays
// what it is given, resampled when the context runs at another rate.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { PHONE, desktop, fingerTap, launch, openPage, servePage, ungranted, ungrantedUntil } from './support.mjs';

// Play from the menu, then leaps now and then: coins, splashes, the tune.
function script(ticks) {
  const out = ['70 keydown SPACE', '72 keyup SPACE'];
  for (let t = 130, i = 0; t + 30 < ticks; t += 47, ++i) out.push(`${t} keydown SPACE`, `${t + 15 + (i % 3) * 7} keyup SPACE`);
  return out.join('\n') + '\n';
}

// The WAV's 16-bit samples.
function wavSamples(buf) {
  let pos = 12;
  while (pos + 8 <= buf.length) {
    const id = buf.toString('latin1', pos, pos + 4), len = buf.readUInt32LE(pos + 4);
    if (id === 'data') return buf.subarray(pos + 8, pos + 8 + len);
    pos += 8 + len + (len & 1);
  }
  throw new Error('no data chunk');
}

describe('sound in the page', () => {
  let strict, browser, site;
  before(async () => { [strict, browser, site] = await Promise.all([launch({ strict: true }), launch(), servePage()]); });
  after(async () => { await strict.close(); await browser.close(); await site.close(); });

  const STARTS = [
    { name: 'one tap of a finger', act: async (page) => {
      const r = await page.evaluate(() => document.getElementById('view').getBoundingClientRect().toJSON());
      await fingerTap(page, r.x + r.width * 0.3, r.y + r.height * 0.8);
    } },
    { name: 'one key', act: (page) => page.keyboard.press('KeyZ') },
  ];
  for (const c of STARTS) {
    it(`starts on ${c.name} on a phone, with the browser's own autoplay rule`, async () => {
      const context = await strict.newContext({ ...PHONE, serviceWorkers: 'block' });
      const page = await openPage(context, site.url);
      await page.waitForFunction(() => document.body.dataset.started);
      assert.equal(await ungranted(page, 'window.drubbleAudio.state'), 'none', 'no context before the player acts');
      await c.act(page);
      assert.equal(await ungrantedUntil(page, 'window.drubbleAudio.state', (s) => s === 'running'), 'running');
      assert.equal(await ungrantedUntil(page, 'window.drubbleAudio.output', (s) => s === 'worklet'), 'worklet');
      // The worklet asks and the game's mixer answers.
      const sent = await ungrantedUntil(page, 'window.drubbleAudio.sent', (n) => n >= 8192);
      assert.ok(sent >= 8192, `frames handed to the worklet: ${sent}`);
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }

  it('falls back to a script processor where there is no AudioWorklet, and still plays the mix', async () => {
    const context = await strict.newContext({ ...PHONE, serviceWorkers: 'block' });
    await context.addInitScript(() => { Object.defineProperty(window, 'AudioWorkletNode', { value: undefined }); });
    const page = await openPage(context, site.url);
    await page.waitForFunction(() => document.body.dataset.started);
    const r = await page.evaluate(() => document.getElementById('view').getBoundingClientRect().toJSON());
    await fingerTap(page, r.x + r.width * 0.3, r.y + r.height * 0.8);
    assert.equal(await ungrantedUntil(page, 'window.drubbleAudio.state', (s) => s === 'running'), 'running');
    assert.equal(await ungranted(page, 'window.drubbleAudio.output'), 'script-processor');
    const pulled = await ungrantedUntil(page, 'window.drubbleAudio.pulled', (n) => n >= 8192);
    assert.ok(pulled >= 8192, `frames pulled from the mixer: ${pulled}`);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  it('hands the worklet exactly what the desktop\'s --audio-out writes for the same session', async () => {
    const ticks = 900, input = script(ticks);
    const ref = await desktop((p) => ['--seed', '5', '--ticks', String(ticks), '--input', p.input, '--audio-out', p.wav],
                              { input: 'input.txt', wav: 'out.wav' }, { input });
    const want = wavSamples(ref.wav);
    const context = await browser.newContext({ viewport: { width: 800, height: 560 } });
    const page = await openPage(context, site.url, `?seed=5&ticks=${ticks}&audio=1&input=${encodeURIComponent(input)}`,
                                { until: 'ticks' });
    // The blocks as 16-bit samples, by the WAV writer's rule (clamped, rounded half away from zero).
    const got = Buffer.from(await page.evaluate(() => {
      const blocks = window.drubbleAudioBlocks;
      const n = blocks.reduce((a, b) => a + b.length, 0);
      const pcm = new Int16Array(n);
      let k = 0;
      for (const b of blocks) {
        for (const v of b) {
          const c = Number.isNaN(v) ? 0 : Math.min(1, Math.max(-1, v));
          const x = Math.fround(c * 32767);
          pcm[k++] = Math.sign(x) * Math.floor(Math.abs(x) + 0.5);
        }
      }
      const bytes = new Uint8Array(pcm.buffer);
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    }), 'base64');
    assert.equal(got.length, want.length, 'as many samples as ticks times 1470 frames');
    assert.ok(want.some((b) => b !== 0), 'the session made sound');
    assert.ok(got.equals(want), 'the blocks against --audio-out');
    // And the worklet received every one of them intact.
    await page.waitForFunction(() => window.drubbleAudio.output === 'worklet');
    await page.evaluate(() => { window.drubbleAudio.report = null; window.drubbleAudio.ask(); });
    await page.waitForFunction(() => window.drubbleAudio.report);
    const { report, sent, digest } = await page.evaluate(() => window.drubbleAudio);
    assert.equal(sent, ticks * 1470);
    assert.deepEqual([report.received, report.digest], [sent, digest]);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  // The worklet alone, in an offline context: what it plays of three blocks of a known signal.
  for (const rate of [44100, 48000, 22050]) {
    it(`plays the mix at a context rate of ${rate} Hz, ${rate === 44100 ? 'unchanged' : 'resampled linearly'}`, async () => {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(site.url + 'settings.json');
      const result = await page.evaluate(async (rate) => {
        const frames = 3000;
        const signal = (i) => [Math.sin(i * 0.05) * 0.5, Math.cos(i * 0.031) * 0.25];
        const length = Math.ceil(frames * rate / 44100) + 400;
        const ctx = new OfflineAudioContext(2, length, rate);
        await ctx.audioWorklet.addModule('/audio-worklet.js');
        const node = new AudioWorkletNode(ctx, 'drubble-mixer', { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
          processorOptions: { mixRate: 44100, asking: false } });
        node.connect(ctx.destination);
        for (const [a, b] of [[0, 1000], [1000, 1001], [1001, frames]]) {
          const block = new Float32Array(2 * (b - a));
          for (let i = a; i < b; ++i) [block[2 * (i - a)], block[2 * (i - a) + 1]] = signal(i);
          node.port.postMessage({ frames: block }, [block.buffer]);
        }
        await new Promise((res) => { node.port.onmessage = res; node.port.postMessage({ report: true }); });
        const out = await ctx.startRendering();
        const L = out.getChannelData(0), R = out.getChannelData(1);
        // Output frame i lies at mixer frame i * 44100 / rate - 2 (two frames of start-up silence).
        const x = (k) => (k >= 0 && k < frames ? signal(k).map(Math.fround) : [0, 0]);
        let worst = 0, loud = 0;
        for (let i = 0; i < length; ++i) {
          const t = i * 44100 / rate - 2, k = Math.floor(t), u = t - k, p = x(k), q = x(k + 1);
          worst = Math.max(worst, Math.abs(L[i] - (p[0] + (q[0] - p[0]) * u)), Math.abs(R[i] - (p[1] + (q[1] - p[1]) * u)));
          loud = Math.max(loud, Math.abs(L[i]));
        }
        return { worst, loud, rate: ctx.sampleRate };
      }, rate);
      assert.equal(result.rate, rate);
      assert.ok(result.loud > 0.4, 'the signal came through');
      if (rate === 44100) assert.equal(result.worst, 0);
      else assert.ok(result.worst < 1e-5, `largest difference from linear resampling: ${result.worst}`);
      await context.close();
    });
  }
});
