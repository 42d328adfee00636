// The speaker on the audio thread: the speaker's square wave, the window's too (speaker.wasm,
// made from src/speaker/square_wave.cpp) rendered block by block. The page sends the wasm's bytes when it makes the node and
// then each switch as {at, hertz}: `at` in seconds of the audio clock, hertz 0 for off. Switches
// given with the bytes (processorOptions.switches, [at, hertz] pairs) play from the start, as
// when a test renders a known list offline.
'use strict';

class KudlenSpeaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const module = new WebAssembly.Module(options.processorOptions.wasm);
    const instance = new WebAssembly.Instance(module, {
      wasi_snapshot_preview1: {proc_exit: (code) => { throw new Error('speaker exit ' + code); }},
    });
    this.wave = instance.exports;
    this.wave._initialize();
    this.wave.speaker_start(sampleRate);
    this.first = null;  // the audio clock's frame of the wave's sample 0
    this.pending = options.processorOptions.switches || [];  // to play from the first block
    this.port.onmessage = (e) => this.switchAt(e.data.at, e.data.hertz);
  }

  switchAt(at, hertz) {
    if (this.first === null) {
      this.pending.push([at, hertz]);
    } else {
      this.wave.speaker_switch(at * sampleRate - this.first, hertz);
    }
  }

  process(inputs, outputs) {
    if (this.first === null) {
      this.first = currentFrame;
      for (const [at, hertz] of this.pending) this.switchAt(at, hertz);
      this.pending = [];
    }
    const out = outputs[0][0];
    const at = this.wave.speaker_render(out.length);
    out.set(new Float32Array(this.wave.memory.buffer, at, out.length));
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    return true;
  }
}

registerProcessor('kudlen-speaker', KudlenSpeaker);
