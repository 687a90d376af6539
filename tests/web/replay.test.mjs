// One game on every host: a game recorded on the desktop and replayed in the page (&replay=, the
// recording served beside it) gives the desktop replay's --trace lines to the last digit, and
// its --events-out lines.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { desktop, launch, lines, openPage, servePage } from './support.mjs';

const CASES = [
  { seed: 11, ticks: 3000 },
  { seed: 29, ticks: 6000 },
];

// The first line where two traces part, for the failure message.
function firstDifference(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); ++i) {
    if (a[i] !== b[i]) return `line ${i + 1} of ${a.length} / ${b.length}:\n  page    ${a[i]}\n  desktop ${b[i]}`;
  }
  return null;
}

describe('a desktop recording replayed in the page', () => {
  let browser, site;
  const recordings = new Map();
  before(async () => {
    const extra = (req, res, url) => {
      const rec = recordings.get(url.pathname.slice(1));
      if (!rec) return false;
      res.writeHead(200, { 'Content-Type': 'text/plain' }).end(rec);
      return true;
    };
    [browser, site] = await Promise.all([launch(), servePage(extra)]);
  });
  after(async () => { await browser.close(); await site.close(); });

  for (const c of CASES) {
    it(`seed ${c.seed}, ${c.ticks} ticks of the autopilot's play`, async () => {
      const { rec } = await desktop((p) => ['--seed', String(c.seed), '--bot', '--ticks', String(c.ticks), '--record', p.rec],
                                    { rec: 'game.rec' });
      const replay = await desktop((p) => ['--replay', p.rec, '--ticks', String(c.ticks), '--trace', p.trace, '--events-out', p.events],
                                   { rec: 'game.rec', trace: 'trace.jsonl', events: 'events.jsonl' }, { rec });
      const name = `game-${c.seed}.rec`;
      recordings.set(name, rec);

      const context = await browser.newContext();
      const page = await openPage(context, site.url, `?replay=${name}&ticks=${c.ticks}&trace=1&events=1`, { until: 'ticks' });
      const trace = await page.evaluate(() => window.drubbleTrace);
      const want = lines(replay.trace);
      assert.ok(want.length > c.ticks / 2, 'most of the replay is a run');
      assert.equal(firstDifference(trace, want), null);
      assert.deepEqual(await page.evaluate(() => window.drubbleEvents), lines(replay.events));
      await context.close();
    });
  }
});
