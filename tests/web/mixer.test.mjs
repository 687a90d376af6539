// The mixer's rules in the page's own build, where size_t has 32 bits: the check program
// (tests/web/mixer-check.cpp, built beside the page in both builds) run under node.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { promisify } from 'node:util';

import { ROOT } from './support.mjs';

describe('the mixer in the wasm build', () => {
  for (const dir of ['build/wasm', 'build/wasm-nosimd']) {
    it(`counts a voice's age past 32 bits and keeps its start rules (${dir})`, async () => {
      // Node loads a wasm file from disk only without its own fetch.
      const run = await promisify(execFile)(process.execPath, ['--no-experimental-fetch', join(ROOT, dir, 'drubble_mixer_check.js')])
        .catch((e) => e);
      const out = String(run.stdout);
      assert.match(out, /size_t is 32 bits/);
      assert.doesNotMatch(out, /FAILED/);
      assert.ok((out.match(/^ok /gm) || []).length >= 9, out);
      assert.equal(run.code || 0, 0, out + run.stderr);
    });
  }
});
