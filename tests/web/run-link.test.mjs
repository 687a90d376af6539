// A run link made on the desktop (drubble --link) reads in the page, and the page's own deflate
// makes the same link of it, character for character; a damaged link is refused there too.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';

import { DESKTOP, ROOT, launch, openPage, servePage } from './support.mjs';

const FIXTURE = join(ROOT, 'tests/fixtures/recordings/five-minutes.rec');

describe('run links across hosts', () => {
  let browser, site, link;
  before(async () => {
    const dir = await mkdtemp(join(tmpdir(), 'drubble-link-test-'));
    try {
      const { stdout } = await promisify(execFile)(DESKTOP, ['--link', FIXTURE], { env: { ...process.env, XDG_CONFIG_HOME: dir } });
      link = stdout.trim();
    } finally {
      await rm(dir, { recursive: true, force: true });
    }
    [browser, site] = await Promise.all([launch(), servePage()]);
  });
  after(async () => { await browser.close(); await site.close(); });

  it('the page reads the desktop link and makes the same one', async () => {
    assert.match(link, /^https:\/\/drubble\.example\/#run=[A-Za-z0-9_-]+$/);
    assert.ok(link.length <= 8192, `a five-minute session's link is ${link.length} characters`);
    const context = await browser.newContext();
    const page = await openPage(context, site.url);
    const call = (l) => page.evaluate((x) => Module.ccall('drubble_run_link', 'string', ['string'], [x]), l);
    assert.equal(await call(link), link);
    assert.equal(await call(link.slice(link.indexOf('#'))), link);
    assert.match(await call(link.slice(0, -40)), /^error: /);
    assert.match(await call(link.replace('#run=', '#run=!')), /^error: the run link is damaged: not base64url/);
    await context.close();
  });
});
