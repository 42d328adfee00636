// The page around the game (kudlen.js): the canvas and its scaling, the keys and the on-screen
// buttons, the speaker, and the save file kept in the browser. The game reaches all of it through
// Module.kudlen (browser.js); the page reaches the game through a few exported calls.
'use strict';

(() => {
  const WIDTH = 640, HEIGHT = 480;
  const GAME_FOLDER = '/kudlen';
  const SAVE_NAME = 'kudlen.dat';
  // The save file's bytes, as hexadecimal digits, under this name in localStorage.
  const STORE_KEY = 'kudlen.dat';
  const SOUND_KEY = 'kudlen.sound';
  // The window build's loudness at its default volume.
  const VOLUME = 0.15;
  // The speaker plays each switch this long after the game made it, so that every tone is
  // placed on the audio clock ahead of time and lasts exactly as long as the game let it.
  const AUDIO_LATENCY_S = 0.04;
  const params = new URLSearchParams(location.search);

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const message = document.getElementById('message');

  function say(text) { message.textContent = text; }

  // ---- The save file in the browser's storage ----

  const store = {
    works: true,
    read() {
      try {
        const hex = localStorage.getItem(STORE_KEY);
        if (hex === null || !/^([0-9a-f]{2})*$/.test(hex)) return null;
        return Uint8Array.from(hex.match(/../g) || [], (b) => parseInt(b, 16));
      } catch (e) {
        this.failed(e);
        return null;
      }
    },
    write(bytes) {
      try {
        if (bytes === null) {
          localStorage.removeItem(STORE_KEY);
        } else {
          localStorage.setItem(STORE_KEY,
              Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(''));
        }
      } catch (e) {
        this.failed(e);
      }
    },
    failed(e) {
      if (!this.works) return;
      this.works = false;
      say('This browser does not let the page keep Kudlen (' + e.message +
          '): the pet lasts only while the page is open.');
    },
  };

  // The save file as the game's folder holds it now (any letter case), or null.
  function saveFileBytes() {
    const FS = Module.FS;
    const name = FS.readdir(GAME_FOLDER).find((n) => n.toLowerCase() === SAVE_NAME);
    if (!name) return null;
    const path = GAME_FOLDER + '/' + name;
    if (!FS.isFile(FS.stat(path).mode)) return null;
    return FS.readFile(path);
  }

  // Every change the game makes to its folder (a file closed, renamed or removed) is copied to
  // the storage at once, with a synchronous store, so that nothing waits to be written when the
  // tab goes away.
  function keepSaveFileInStorage() {
    const FS = Module.FS;
    const inFolder = (path) => typeof path === 'string' &&
        (path.startsWith(GAME_FOLDER + '/') || !path.startsWith('/'));
    let syncing = false;  // reading the file back closes it too
    const sync = () => {
      if (syncing) return;
      syncing = true;
      try {
        store.write(saveFileBytes());
      } finally {
        syncing = false;
      }
    };
    const close = FS.close;
    FS.close = function(stream) {
      const result = close.apply(this, arguments);
      if (stream && inFolder(stream.path)) sync();
      return result;
    };
    for (const name of ['rename', 'unlink']) {
      const original = FS[name];
      FS[name] = function(path) {
        const result = original.apply(this, arguments);
        if (inFolder(path)) sync();
        return result;
      };
    }
  }

  function loadSaveFileFromStorage() {
    const bytes = store.read();
    if (bytes) Module.FS.writeFile(GAME_FOLDER + '/' + SAVE_NAME, bytes);
  }

  // ---- The picture ----

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const main = canvas.parentElement;
    const spare = main.offsetHeight - canvas.offsetHeight;  // the keys, buttons and links
    const roomWidth = Math.max(main.clientWidth - 16, 160);
    // On a short screen (a phone on its side) the picture keeps most of the height and the
    // buttons scroll.
    const roomHeight = Math.max(window.innerHeight - spare, window.innerHeight * 0.7, 120);
    let width;
    if (Math.min(roomWidth / WIDTH, roomHeight / HEIGHT) >= 1) {
      // A whole number of device pixels for each of the game's pixels.
      const factor = Math.floor(Math.min(roomWidth * ratio / WIDTH, roomHeight * ratio / HEIGHT));
      width = WIDTH * factor / ratio;
    } else {
      // Smaller than the game's screen: the largest picture that keeps its 4:3 shape.
      width = Math.min(roomWidth, roomHeight * WIDTH / HEIGHT);
    }
    canvas.style.width = width + 'px';
    canvas.style.height = width * HEIGHT / WIDTH + 'px';
  }

  // ---- The speaker: the window build's square wave, switched on the audio clock ----

  // The wave is rendered on the audio thread (speaker_worklet.js) by the window build's own code
  // (speaker.wasm), so that both builds sound the same: the pitch the PC timer's divisor gives,
  // every switch in order at its time, a click at least 0.1 ms long, band-limited edges.
  const speakerWasm = fetch('speaker.wasm').then((r) => {
    if (!r.ok) throw new Error('speaker.wasm: ' + r.status);
    return r.arrayBuffer();
  });
  speakerWasm.catch(() => { /* the game plays on without sound */ });

  const speaker = {
    context: null,
    node: null,     // the worklet, once it has started
    gain: null,
    hertz: 0,       // what the game last switched the speaker to
    offset: null,   // audio time minus performance time, in seconds, while the anchor holds
    lastEdge: 0,    // audio time of the last switch
    muted: false,
    // Made and resumed from a key or a tap: browsers start sound only from a player's action.
    wake() {
      if (this.muted) return;
      try {
        if (!this.context) {
          const c = this.context = new AudioContext({latencyHint: 'interactive'});
          this.gain = c.createGain();
          this.gain.gain.value = VOLUME;
          this.gain.connect(c.destination);
          Promise.all([c.audioWorklet.addModule('speaker_worklet.js'), speakerWasm])
              .then(([, wasm]) => {
                this.node = new AudioWorkletNode(c, 'kudlen-speaker',
                    {numberOfInputs: 0, outputChannelCount: [1], processorOptions: {wasm}});
                this.node.connect(this.gain);
                // A tone the game is playing now sounds from here on.
                if (this.hertz > 0) this.node.port.postMessage({at: c.currentTime, hertz: this.hertz});
              })
              .catch((e) => console.warn('no speaker:', e.message));
        }
        if (this.context.state === 'suspended') this.context.resume();
        if (this.gain) this.gain.gain.setValueAtTime(VOLUME, this.context.currentTime);
      } catch (e) {
        this.context = null;
      }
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

  // ---- The game's side (browser.js calls these) ----

  let shownPicture = null;   // the picture to draw at the next display frame
  function drawPicture() {
    context.putImageData(new ImageData(shownPicture, WIDTH, HEIGHT), 0, 0);
    shownPicture = null;
  }

  let wakeGame = null;       // wakes the game's sleep early
  let waitingForKey = false;
  let started = false;       // the game has started its graphics
  let running = true;
  let leaving = false;       // the tab goes away; the game leaves at its wait
  let replacing = false;     // a loaded save takes the pet's place: nothing is saved on leaving

  const kudlen = {
    openDisplay() {
      started = true;
      fitCanvas();
      return !!context;
    },
    closeDisplay() {
      speaker.silence();
    },
    // The picture goes to the canvas at the next display frame, not at once: a task of the game
    // may hand over several pictures, and only the last one before a frame is ever seen, so the
    // canvas takes one upload a frame at most, outside the game's own tasks. `rgba` is a view of
    // the program's memory (which never grows), so it holds the latest picture when the frame
    // comes.
    show(rgba) {
      if (shownPicture === null) requestAnimationFrame(drawPicture);
      shownPicture = rgba;
    },
    sleep(untilMs, forKey, wakeUp) {
      let timer = null;
      waitingForKey = forKey;
      wakeGame = () => {
        if (timer !== null) clearTimeout(timer);
        wakeGame = null;
        waitingForKey = false;
        wakeUp();
      };
      if (leaving) {
        timer = setTimeout(wakeGame, 0);
      } else if (untilMs > 0) {
        timer = setTimeout(wakeGame, Math.max(0, untilMs - performance.now()));
      }
    },
    speaker(atMs, hertz) {
      speaker.switchAt(atMs, hertz);
    },
    ended(code, why) {
      running = false;
      speaker.silence();
      if (leaving) return;
      document.getElementById('again').hidden = false;
      if (code === 1) {
        say('Kudlen cannot start: ' + (why || 'no picture') + '.');
      } else if (code === 255) {
        say('Stopped by Ctrl+Break; nothing was saved.');
      } else if (code === 0) {
        say(saveFileBytes() ? 'Kudlen is saved in this browser.' : 'Goodbye, Kudlen.');
      } else if (!message.textContent) {
        say('Kudlen stopped (' + code + ').');
      }
    },
  };

  // ---- Keys and buttons ----

  // The game's exports are called directly: emscripten's ccall, called while the game sleeps,
  // gives a promise of the game's end instead of the call's result.
  function withBytes(bytes, call) {
    const at = Module._malloc(bytes.length + 1);
    try {
      Module.HEAPU8.set(bytes, at);
      Module.HEAPU8[at + bytes.length] = 0;
      return call(at);
    } finally {
      Module._free(at);
    }
  }
  const encoder = new TextEncoder();
  const cString = (text, call) => withBytes(encoder.encode(text), call);

  function press(code, key, modifiers) {
    if (!started || !running) return false;
    const taken = cString(code, (c) => cString(key, (k) =>
        Module._kudlen_web_key(c, k, modifiers))) !== 0;
    if (taken && waitingForKey && wakeGame) wakeGame();
    return taken;
  }

  // Keys the browser keeps for itself even while they also reach the game.
  function browserKeeps(e) {
    return e.ctrlKey || e.altKey || e.metaKey || e.key === 'F5' || e.key === 'F11' ||
        e.key === 'F12';
  }

  document.addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLInputElement || document.querySelector('dialog[open]')) return;
    speaker.wake();
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
        (e.metaKey ? 8 : 0);
    if (press(e.code, e.key, modifiers) && !browserKeeps(e)) e.preventDefault();
  });

  function ask(dialog) {
    return new Promise((resolve) => {
      const done = () => {
        dialog.removeEventListener('close', done);
        resolve(dialog.returnValue === 'yes');
      };
      dialog.returnValue = '';
      dialog.addEventListener('close', done);
      dialog.showModal();
    });
  }

  for (const button of document.querySelectorAll('#pad button')) {
    // The buttons never take the keyboard's focus, so that a key never presses one.
    button.addEventListener('pointerdown', (e) => e.preventDefault());
    button.addEventListener('click', async () => {
      speaker.wake();
      if (!running) return;
      if (button.dataset.confirm && !(await ask(document.getElementById('new-pet')))) return;
      press(button.dataset.code, button.dataset.key, 0);
    });
  }

  const soundButton = document.getElementById('sound');
  function showSound() {
    soundButton.textContent = speaker.muted ? 'Sound off' : 'Sound on';
    soundButton.setAttribute('aria-pressed', String(!speaker.muted));
  }
  try { speaker.muted = localStorage.getItem(SOUND_KEY) === 'off'; } catch (e) { /* no storage */ }
  showSound();
  soundButton.addEventListener('click', () => {
    speaker.muted = !speaker.muted;
    try { localStorage.setItem(SOUND_KEY, speaker.muted ? 'off' : 'on'); } catch (e) { /* */ }
    if (speaker.muted) speaker.silence(); else speaker.wake();
    showSound();
  });

  // ---- Moving a pet between the browser and the desktop game ----

  document.getElementById('download').addEventListener('click', (e) => {
    const bytes = store.read() || (running && Module.FS ? saveFileBytes() : null);
    if (!bytes) {
      e.preventDefault();
      say('There is no save yet: Kudlen is saved when you leave with Esc or close the page.');
      return;
    }
    const link = e.currentTarget;
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });

  document.getElementById('upload').addEventListener('change', async (e) => {
    const input = e.target;
    const file = input.files[0];
    input.value = '';
    if (!file) return;
    if (!started) {
      say('Wait for the opening picture, then load the save again.');
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const why = checkSaveFile(bytes);
    if (why) {
      say('"' + file.name + '" is not a Kudlen save file: ' + why + '. Kudlen is kept as he was.');
      return;
    }
    if (store.read() && !(await ask(document.getElementById('replace')))) return;
    replacing = true;
    store.write(bytes);
    location.reload();
  });

  function checkSaveFile(bytes) {
    return withBytes(bytes, (at) => Module.UTF8ToString(Module._kudlen_web_check_save(at,
        bytes.length)));
  }

  // ---- Leaving: closing or reloading the tab is closing the game's window ----

  window.addEventListener('pagehide', () => {
    if (!started || !running || leaving) return;
    leaving = true;
    if (replacing) return;
    // The game leaves at its wait as on a closed window, saving a whole pet; it runs to its end
    // here and now, and every file it writes reaches the storage before the page is gone.
    Module._kudlen_web_close();
    if (wakeGame) wakeGame();
  });
  // A page brought back from the browser's back-forward cache has a game that has left: start
  // it anew from the storage.
  window.addEventListener('pageshow', (e) => { if (e.persisted) location.reload(); });

  // A page added to a phone's home screen has no reload button of its own.
  document.getElementById('again').addEventListener('click', () => location.reload());

  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(() => { /* plays on without */ });
  }

  window.Module = {
    kudlen,
    arguments: params.has('speaker-log') ? ['--speaker-log'] : [],
    preRun: [() => {
      loadSaveFileFromStorage();
      keepSaveFileInStorage();
    }],
    print: (text) => say(text),
    printErr: (text) => console.warn(text),
  };
  // For tests and the curious: the speaker log of this run, when the page was opened with
  // ?speaker-log.
  window.kudlenSpeakerLog = () => Module.UTF8ToString(Module._kudlen_web_speaker_log());

  // One game at a time in this browser: two tabs would each hold the pet, and the one left last
  // would undo what was done in the other. The lock is held until the tab goes away.
  function startGame() {
    const script = document.createElement('script');
    script.src = 'kudlen.js';
    document.body.appendChild(script);
  }
  if (navigator.locks) {
    // A reload gets the lock as soon as the page it replaces lets go of it; a second tab waits
    // and starts when the first goes away.
    const waiting = setTimeout(() => say('Kudlen is already open in another tab or window of ' +
        'this browser: play with him there, or close it and he comes here.'), 1000);
    navigator.locks.request('kudlen', () => {
      clearTimeout(waiting);
      say('');
      startGame();
      return new Promise(() => {});
    });
  } else {
    startGame();
  }
})();
