// The speaker: the window build's square wave, switched on the audio clock.
import {VOLUME} from './constants.js';

// The speaker plays each switch this long after the game made it, so that every tone is
// placed on the audio clock ahead of time and lasts exactly as long as the game let it.
const AUDIO_LATENCY_S = 0.04;

// The wave is rendered on the audio thread (speaker_worklet.js) by the window build's own code
// (speaker.wasm), so that both builds sound the same: the pitch the PC timer's divisor gives,
// every switch in order at its time, a click at least 0.1 ms long, band-limited edges.
export const speaker = {
  context: null,
  node: null,     // the worklet, once it has started
  gain: null,
  hertz: 0,       // what the game last switched the speaker to
  offset: null,   // audio time minus performance time, in seconds, while the anchor holds
  lastEdge: 0,    // audio time of the last switch
  muted: false,
  // This browser or page can make no audio context with its worklet.
  unavailable: !('audioWorklet' in (globalThis.BaseAudioContext?.prototype ?? {})),
  // Makes the audio context, suspended, with its worklet: once the title picture is up, before
  // the first key. Making a context takes a browser tens of milliseconds; made inside a key's
  // task, it held up the picture that key brings. A player's key or tap then only resumes it
  // (wake): browsers start sound only from a player's action.
  // A page that is no secure context (a plain http:// host) has no audio worklet: the game plays
  // silent there, and the speaker is never half made (a context without its worklet).
  prepare() {
    if (this.context || this.unavailable) return;
    let c = null;
    try {
      c = new AudioContext({latencyHint: 'interactive'});
      if (!c.audioWorklet) throw new Error('no audio worklet');
      if (c.state === 'running') c.suspend();
      const gain = c.createGain();
      gain.gain.value = VOLUME;
      gain.connect(c.destination);
      this.context = c;
      this.gain = gain;
      const wasm = fetch('speaker.wasm').then((r) => {
        if (!r.ok) throw new Error('speaker.wasm: ' + r.status);
        return r.arrayBuffer();
      });
      Promise.all([c.audioWorklet.addModule('speaker_worklet.js'), wasm])
          .then(([, bytes]) => {
            this.node = new AudioWorkletNode(c, 'kudlen-speaker',
                {numberOfInputs: 0, outputChannelCount: [1], processorOptions: {wasm: bytes}});
            this.node.connect(this.gain);
            // A tone the game is playing now sounds from here on.
            if (this.hertz > 0 && c.state === 'running')
              this.node.port.postMessage({at: c.currentTime, hertz: this.hertz});
          })
          .catch((e) => console.warn('no speaker:', e.message));  // the game plays on silent
    } catch (e) {
      this.unavailable = true;
      this.context = null;
      this.gain = null;
      c?.close().catch(() => {});
    }
  },
  // Resumed from a key or a tap.
  wake() {
    if (this.muted) return;
    this.prepare();
    const c = this.context;
    if (!c) return;
    if (c.state === 'suspended') {
      c.resume().then(() => {
        // A tone the game started while the context was held sounds from here on.
        if (this.node && this.hertz > 0) this.node.port.postMessage({at: c.currentTime, hertz: this.hertz});
      }, () => { /* stays silent */ });
    }
    if (this.gain) this.gain.gain.setValueAtTime(VOLUME, c.currentTime);
  },
  // The audio time of the moment `ms` of the performance clock, plus the latency. The two
  // clocks are tied anew only while the speaker is silent, so that no tone is stretched.
  when(ms) {
    const c = this.context;
    if (this.offset === null || (!this.hertz && c.currentTime > this.lastEdge + 0.5)) {
      this.offset = c.currentTime - performance.now() / 1000 + AUDIO_LATENCY_S;
    }
    return Math.max(ms / 1000 + this.offset, c.currentTime, this.lastEdge);
  },
  switchAt(ms, hertz) {
    const c = this.context;
    if (this.node && c.state === 'running') {
      const at = this.when(ms);
      this.node.port.postMessage({at, hertz});
      this.lastEdge = at;
    }
    this.hertz = hertz;
  },
  silence() {
    if (this.gain) this.gain.gain.setValueAtTime(0, this.context.currentTime);
  },
};
