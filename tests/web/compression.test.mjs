// The build's brotli and gzip copies: served with Content-Encoding to a request that accepts the
// encoding, decoded to the very bytes of the plain file, the plain file to one that accepts none;
// and the page plays from the compressed files.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { get } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { acceptedEncodings } from '../../web/serve.mjs';
import { PHONE, WEB, launch, openPage, servePage } from './support.mjs';

function fetchRaw(url, headers) {
  return new Promise((resolve, reject) => {
    get(url, { headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}
const DECODE = { br: brotliDecompressSync, gzip: gunzipSync };

describe('compressed files', () => {
  let browser, site;
  before(async () => { [browser, site] = await Promise.all([launch(), servePage()]); });
  after(async () => { await browser.close(); await site.close(); });

  const ASKS = [
    { accept: 'gzip, deflate, br', encoding: 'br' },
    { accept: 'gzip', encoding: 'gzip' },
    { accept: 'br;q=0, gzip;q=0.8', encoding: 'gzip' },
    { accept: 'identity', encoding: null },
    { accept: null, encoding: null },
  ];
  const FILES = ['', 'page.js', 'drubble.js', 'drubble.wasm', 'drubble-nosimd.wasm', 'drubble-core.data', 'drubble-2x.data',
                 'audio-worklet.js', 'settings.json', 'sw.js'];
  for (const a of ASKS) {
    it(`Accept-Encoding ${a.accept === null ? 'absent' : JSON.stringify(a.accept)}: ${a.encoding || 'the plain files'}`, async () => {
      for (const f of FILES) {
        const plain = await readFile(join(WEB, f || 'index.html'));
        const res = await fetchRaw(site.url + f, a.accept === null ? {} : { 'Accept-Encoding': a.accept });
        assert.equal(res.status, 200, f);
        assert.equal(res.headers['content-encoding'], a.encoding || undefined, f);
        assert.match(res.headers.vary || '', /Accept-Encoding/, f);
        assert.equal(Number(res.headers['content-length']), res.body.length, f);
        const decoded = a.encoding ? DECODE[a.encoding](res.body) : res.body;
        assert.ok(decoded.equals(plain), `${f}: the decoded bytes are the file's`);
        if (a.encoding && /\.(wasm|js)$/.test(f)) assert.ok(res.body.length < plain.length / 2, `${f}: ${res.body.length} of ${plain.length}`);
      }
    });
  }

  it('keeps an encoding\'s validator apart from the plain file\'s', async () => {
    const br = await fetchRaw(site.url + 'drubble.wasm', { 'Accept-Encoding': 'br' });
    const plain = await fetchRaw(site.url + 'drubble.wasm', {});
    assert.notEqual(br.headers.etag, plain.headers.etag);
    assert.equal((await fetchRaw(site.url + 'drubble.wasm', { 'Accept-Encoding': 'br', 'If-None-Match': br.headers.etag })).status, 304);
    assert.equal((await fetchRaw(site.url + 'drubble.wasm', { 'If-None-Match': br.headers.etag })).status, 200);
  });

  it('reads Accept-Encoding as browsers and proxies write it', () => {
    const CASES = [
      ['gzip, deflate, br', ['br', 'gzip']], ['GZIP', ['gzip']], ['br;q=0', []], ['gzip;q=0.0, br;q=1', ['br']],
      ['*', ['br', 'gzip']], ['*;q=0.5, gzip;q=0', ['br']], ['identity;q=1', []], ['', []], [undefined, []],
    ];
    for (const [header, want] of CASES) assert.deepEqual(acceptedEncodings(header), want, String(header));
  });

  it('the page plays from the compressed files on a phone', async () => {
    const context = await browser.newContext({ ...PHONE, serviceWorkers: 'block' });
    const encodings = new Map();
    context.on('response', async (r) => encodings.set(new URL(r.url()).pathname, (await r.allHeaders())['content-encoding'] || null));
    const page = await openPage(context, site.url);
    await page.waitForFunction(() => document.body.dataset.started);
    // Chromium asks for brotli over secure origins only; plain http gets gzip.
    for (const p of ['/', '/page.js', '/drubble.js', '/drubble.wasm', '/drubble-core.data', '/drubble-2x.data']) {
      assert.match(String(encodings.get(p)), /^(br|gzip)$/, `${p}: ${encodings.get(p)}`);
    }
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});
