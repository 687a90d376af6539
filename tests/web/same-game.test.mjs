// The page's test mode is the headless host: at ?seed=S&ticks=N the canvas holds exactly the
// desktop build's --screenshot of tick N, and &events=1 gives exactly its --events-out lines.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { canvasPixels, decodePng, desktop, launch, lines, openPage, pixelDifference, servePage } from './support.mjs';

// A scripted player: Space presses play, then leaps come and go, with a tap on the view now and then.
function scriptedPlay(ticks) {
  const out = ['# play from the menu', '70 keydown SPACE', '72 keyup SPACE'];
  for (let t = 140, i = 0; t + 40 < ticks; t += 55, ++i) {
    out.push(`${t} keydown SPACE`, `${t + 18 + (i % 4) * 6} keyup SPACE`);
    if (i % 5 === 2) out.push(`${t + 40} pointerdown 300 200`, `${t + 42} pointerup 300 200`);
  }
  return out.join('\n') + '\n';
}

// A longer-lived player: what the desktop's autopilot did, recorded, played back as a script
// (the recording's lines after its header are --input lines), so no autopilot runs in the game.
async function botScript(seed, ticks) {
  const { rec } = await desktop((p) => ['--seed', String(seed), '--bot', '--ticks', String(ticks), '--record', p.rec],
                                { rec: 'bot.rec' });
  return lines(rec).slice(1).join('\n') + '\n';
}

const CASES = [
  { name: 'the menu', seed: 3, ticks: 90 },
  { name: 'the results screen after a scripted run', seed: 5, ticks: 900, input: () => scriptedPlay(900) },
  { name: 'deep in a scripted run', seed: 5, ticks: 3000, input: () => botScript(5, 3000) },
  { name: 'another seed, deep in its run', seed: 12, ticks: 2200, input: () => botScript(12, 2200) },
  // Drawn from the 2x pages: the canvas holds the view at twice its size, as --density 2 draws it.
  { name: 'the menu at density 2', seed: 3, ticks: 90, density: 2 },
  { name: 'deep in a scripted run at density 2', seed: 5, ticks: 1500, input: () => botScript(5, 1500), density: 2 },
  // The build for browsers without wasm SIMD draws the same pixels.
  { name: 'deep in a scripted run, the build without SIMD', seed: 5, ticks: 3000, input: () => botScript(5, 3000), simd: false },
  { name: 'deep in a scripted run at density 2, the build without SIMD', seed: 5, ticks: 1500, input: () => botScript(5, 1500),
    density: 2, simd: false },
];

describe('the page and the desktop build play the same game', () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch(), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  for (const c of CASES) {
    it(`${c.name}: seed ${c.seed}, ${c.ticks} ticks`, async () => {
      const density = c.density || 1;
      const input = c.input ? await c.input() : null;
      const ref = await desktop((p) => {
        const a = ['--seed', String(c.seed), '--ticks', String(c.ticks), '--screenshot', `${c.ticks}:${p.png}`,
                   '--events-out', p.events, '--density', String(density)];
        if (input) a.push('--input', p.input);
        return a;
      }, { png: 'view.png', events: 'events.jsonl', ...(input ? { input: 'input.txt' } : {}) }, input ? { input } : {});

      const context = await browser.newContext({ viewport: { width: 800, height: 560 } });
      let query = `?seed=${c.seed}&ticks=${c.ticks}&events=1`;
      if (c.density) query += `&density=${c.density}`;
      if (c.simd === false) query += '&simd=0';
      if (input) query += '&input=' + encodeURIComponent(input);
      const page = await openPage(context, site.url, query, { until: 'ticks' });
      assert.equal(await page.evaluate(() => document.body.dataset.ticks), String(c.ticks));
      assert.equal(await page.evaluate(() => document.body.dataset.wasm), c.simd === false ? 'drubble-nosimd.wasm' : 'drubble.wasm');

      const shown = await canvasPixels(page);
      assert.deepEqual([shown.width, shown.height], [620 * density, 410 * density]);
      assert.equal(pixelDifference(shown, decodePng(ref.png)), null, 'the canvas against the desktop screenshot');
      const events = await page.evaluate(() => window.drubbleEvents);
      assert.ok(events.length > 0, 'the game did something outwardly');
      assert.deepEqual(events, lines(ref.events));
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }
});
