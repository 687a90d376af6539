// The page's keys come from the game's own key table: the keys the game takes have their browser
// action stopped where it would fight the game (scrolling, moving the focus, going back); the rest,
// F11 among them, and every shortcut with a modifier stay the browser's.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { launch, openPage, servePage, waitState } from './support.mjs';

describe('the page\'s keys', () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch(), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  it('stop the browser\'s own action only for the keys that would fight the game', async () => {
    const context = await browser.newContext({ viewport: { width: 930, height: 640 } });
    const page = await openPage(context, site.url);
    await waitState(page, (s) => s.screen === 'menu');
    const cases = [
      ['Space', {}, true], ['ArrowLeft', {}, true], ['ArrowDown', {}, true], ['PageDown', {}, true],
      ['Home', {}, true], ['Tab', {}, true], ['Backspace', {}, true],
      ['KeyA', {}, false], ['Digit1', {}, false], ['Slash', {}, false], ['F5', {}, false],
      ['F11', {}, false], ['IntlRo', {}, false], ['Unidentified', {}, false],
      ['Space', { ctrlKey: true }, false], ['ArrowLeft', { altKey: true }, false],
      // Last: Back on the menu leaves the game.
      ['Escape', {}, true],
    ];
    const seen = await page.evaluate((list) => list.map(([code, mods]) => {
      const down = new KeyboardEvent('keydown', { code, cancelable: true, ...mods });
      window.dispatchEvent(down);
      window.dispatchEvent(new KeyboardEvent('keyup', { code, cancelable: true, ...mods }));
      return down.defaultPrevented;
    }), cases);
    cases.forEach(([code, mods, kept], i) =>
      assert.equal(seen[i], kept, `${code} ${JSON.stringify(mods)}: ${kept ? 'kept from' : 'left to'} the browser`));
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});
