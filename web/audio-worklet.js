// The game's mix on the audio thread: blocks of interleaved stereo frames at the mixer's rate come
// from the page by message; this plays them at the context's rate (linear resampling when the two
// differ) and asks for more before the queue runs dry.
'use strict';

class DrubbleMixer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = (options && options.processorOptions) || {};
    this.step = (o.mixRate || 44100) / sampleRate;  // mixer frames per output frame
    this.target = o.target || 4096;  // mixer frames kept queued
    this.asking = o.asking !== false;  // the page's test mode hands blocks over unasked
    this.queue = [];
    this.at = 0;  // next frame of queue[0]
    this.queued = 0;  // frames queued
    this.asked = 0;  // frames asked for and not come yet
    // The two frames the output lies between, and how far past the first it is.
    this.l0 = 0; this.r0 = 0; this.l1 = 0; this.r1 = 0; this.frac = 0;
    this.received = 0;
    this.digest = 0;
    this.underruns = 0;
    this.port.onmessage = (e) => {
      const d = e.data || {};
      if (d.frames instanceof Float32Array) {
        const n = d.frames.length >> 1;
        this.queue.push(d.frames);
        this.queued += n;
        this.asked = Math.max(0, this.asked - n);
        this.received += n;
        if (d.digest) this.digest = digestOf(this.digest, d.frames);
      }
      if (d.report) this.port.postMessage({ received: this.received, digest: this.digest, underruns: this.underruns });
    };
    this.ask();
  }

  ask() {
    if (!this.asking) return;
    const want = this.target - this.queued - this.asked;
    // In pieces of a few render quanta: fewer messages, never a long wait.
    if (want >= 512) {
      this.asked += want;
      this.port.postMessage({ need: want });
    }
  }

  // Moves one mixer frame on; silence (counted) when the page has not kept up.
  advance() {
    this.l0 = this.l1;
    this.r0 = this.r1;
    const b = this.queue[0];
    if (!b) {
      this.l1 = this.r1 = 0;
      ++this.underruns;
      return;
    }
    this.l1 = b[2 * this.at];
    this.r1 = b[2 * this.at + 1];
    --this.queued;
    if (++this.at * 2 >= b.length) {
      this.queue.shift();
      this.at = 0;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    const n = left.length;
    if (this.queued === 0 && this.received === 0) {
      left.fill(0);
      if (right !== left) right.fill(0);
      this.ask();
      return true;
    }
    const step = this.step;
    for (let i = 0; i < n; ++i) {
      const f = this.frac;
      // At the mixer's own rate f stays 0 and the frames pass through unchanged.
      left[i] = this.l0 + (this.l1 - this.l0) * f;
      right[i] = this.r0 + (this.r1 - this.r0) * f;
      this.frac += step;
      while (this.frac >= 1) {
        this.frac -= 1;
        this.advance();
      }
    }
    this.ask();
    return true;
  }
}

// A running digest of blocks' bits, so the page can check what arrived without sending it back.
function digestOf(h, frames) {
  const words = new Uint32Array(frames.buffer, frames.byteOffset, frames.length);
  for (let i = 0; i < words.length; ++i) h = (Math.imul(h ^ words[i], 0x01000193) + i) >>> 0;
  return h;
}

registerProcessor('drubble-mixer', DrubbleMixer);
