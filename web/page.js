// The page around the game (kudlen.js): the canvas, the keys and the on-screen buttons, and the
// save links; the picture's size (picture.js), the speaker (speaker.js) and the save kept in the
// browser (storage.js) have modules of their own. The game reaches the page through Module.kudlen
// (browser.js); the page reaches the game through a few exported calls.
import {DIARY_NAME, EXIT, GAME_FOLDER, MODIFIER, SAVE_BYTES, SAVE_NAME} from './constants.js';
import {makePicture} from './picture.js';
import {speaker} from './speaker.js';
import {makeStore} from './storage.js';

{
  const SOUND_KEY = 'kudlen.sound';
  const params = new URLSearchParams(location.search);

  const canvas = document.getElementById('screen');
  const picture = makePicture(canvas);
  const message = document.getElementById('message');

  function say(text) { message.textContent = text; }

  // ---- The save file in the browser's storage ----

  const store = makeStore(say);
  // The stored save becomes the save file in the game's folder before the game starts; the game
  // tells the page of every change to it (kudlen.saveChanged), which is stored at once, with a
  // synchronous store, so that nothing waits to be written when the tab goes away.
  function loadSaveFileFromStorage() {
    const unreadable = store.setAsideUnreadable();
    if (unreadable !== null) {
      const link = document.getElementById('aside-download');
      link.href = URL.createObjectURL(new Blob([unreadable], {type: 'text/plain'}));
      document.getElementById('aside').hidden = false;
    }
    const bytes = store.read();
    if (bytes) Module.FS.writeFile(GAME_FOLDER + '/' + SAVE_NAME, bytes);
    // The diary too, which the game appends each game's end to, as the desktop game does.
    const diary = store.readDiary();
    if (diary !== null) Module.FS.writeFile(GAME_FOLDER + '/' + DIARY_NAME, diary);
  }

  // ---- The game's side (browser.js calls these) ----

  let wakeGame = null;       // wakes the game's sleep early
  let waitingForKey = false;
  let started = false;       // the game has started its graphics
  let running = true;
  let leaving = false;       // the tab goes away; the game leaves at its wait
  let replacing = false;     // a loaded save takes the pet's place: nothing is saved on leaving
  let sleepsUntil = 0;       // the end of the game's pause, on the performance clock
  let keysTaken = 0;
  let exitCode = null;
  const hint = document.getElementById('hint');
  const waitingLine = document.getElementById('waiting');
  const waitingSaid = document.getElementById('waiting-said');

  // What the game is doing, for tests that drive the page's clock: 'loading', 'key' (waiting for
  // one), 'pause' (until `untilMs`), 'running' or 'ended' (with its exit code).
  window.kudlenState = () => ({
    waits: !running ? 'ended' : !started ? 'loading' : !wakeGame ? 'running' :
        waitingForKey ? 'key' : 'pause',
    untilMs: sleepsUntil,
    exit: exitCode,
  });

  const kudlen = {
    openDisplay() {
      started = true;
      showControls();
      picture.fit();
      // The keys pressed before the game ran, then every key, go to it from here on.
      kudlenFirst.takeKeys(takeKey);
      window.dispatchEvent(new Event('kudlen-started'));
      return picture.usable();
    },
    closeDisplay() {
      speaker.silence();
    },
    show(rgba, x0, y0, x1, y1) {
      picture.show(rgba, x0, y0, x1, y1);
    },
    sleep(untilMs, forKey, wakeUp) {
      if (forKey) picture.flush();
      afterFirstPicture();
      let timer = null;
      waitingForKey = forKey;
      sleepsUntil = untilMs;
      // The title picture waits for its key: the line under it says how to pass it.
      hint.hidden = !(forKey && keysTaken === 0);
      // Counted once the game's code has come to its wait.
      queueMicrotask(showKeysWaiting);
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
    saveChanged(bytes) {
      store.write(bytes);
      showControls();
      window.dispatchEvent(new Event('kudlen-stored'));
    },
    ended(code, why) {
      picture.flush();
      running = false;
      exitCode = code;
      hint.hidden = true;
      showKeysWaiting();
      speaker.silence();
      if (leaving) return;
      document.getElementById('again').hidden = false;
      if (code === EXIT.noGraphics) {
        say('Kudlen cannot start: ' + (why || 'no picture') + '.');
      } else if (code === EXIT.break) {
        say('Stopped by Ctrl+Break; nothing was saved.');
      } else if (code === EXIT.done) {
        // A storage that failed (a full one) keeps its message: the pet was not kept.
        if (store.works) say(store.read() ? 'Kudlen is saved in this browser.' : 'Goodbye, Kudlen.');
      } else {
        if (!message.textContent) say('Kudlen stopped (' + code + ').');
        // The game stopped on the stored save, which a browser's player cannot reach to mend or
        // delete: the two ways out a desktop player has.
        if (store.read()) document.getElementById('stuck').hidden = false;
      }
    },
  };

  // What the title picture does not need comes after it, in a task of its own once that picture
  // is on the canvas: the speaker's context and its worklet (made suspended; a key resumes it).
  // A task of its own, after the one running: a message to itself, which no timer or display
  // frame holds back (a page in the background, or a test holding the page's clock).
  function nextTask(run) {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      run();
    };
    channel.port2.postMessage(null);
  }
  let restLoading = false;
  function afterFirstPicture() {
    if (restLoading) return;
    restLoading = true;
    // Once the title is painted (the display frame that shows it, then a task after it): a page
    // never shown makes no context, and a key then makes it (wake).
    requestAnimationFrame(() => nextTask(() => {
      if (!speaker.muted) speaker.prepare();
    }));
  }

  // ---- Keys and buttons ----

  // Keys pressed while the game draws (the greeting, an animation) wait in the keyboard buffer,
  // as on the PC, and are read afterwards: the line under the picture says how many, and a
  // screen reader hears it once each time keys start to wait.
  function showKeysWaiting() {
    const count = started && running && !waitingForKey ? Module._kudlen_web_keys_waiting() : 0;
    if (count === 0) {
      waitingLine.hidden = true;
      waitingSaid.textContent = '';
      return;
    }
    const text = (count === 1 ? 'One key waits' : count + ' keys wait') +
        ' for the game, which reads them once it has drawn.';
    if (waitingLine.hidden) waitingSaid.textContent = text;
    waitingLine.textContent = text;
    waitingLine.hidden = false;
  }

  // The controls that act only once there is something to act on.
  const downloadLink = document.getElementById('download');
  const uploadButton = document.getElementById('upload-button');
  function showControls() {
    downloadLink.hidden = !store.read();
    uploadButton.hidden = !started;
  }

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
    if (taken) {
      ++keysTaken;
      hint.hidden = true;
    }
    if (taken && waitingForKey && wakeGame) wakeGame();
    else if (taken) showKeysWaiting();
    return taken;
  }

  // A key for the game (first_picture.js takes the keyboard's keys from the page's start, and
  // hands them here once the game runs): true when the game took it.
  function takeKey(e) {
    speaker.wake();
    const modifiers = (e.shiftKey ? MODIFIER.shift : 0) | (e.ctrlKey ? MODIFIER.ctrl : 0) |
        (e.altKey ? MODIFIER.alt : 0) | (e.metaKey ? MODIFIER.meta : 0);
    return press(e.code, e.key, modifiers);
  }
  // A click or tap on the picture brings the focus back to it.
  canvas.addEventListener('pointerdown', () => canvas.focus({preventScroll: true}));

  // A question in a dialog: the focus goes into it, and back where it was once it is answered
  // (Esc answers no).
  function ask(dialog) {
    const back = document.activeElement;
    return new Promise((resolve) => {
      const done = () => {
        dialog.removeEventListener('close', done);
        if (back && back.isConnected && typeof back.focus === 'function') {
          back.focus({preventScroll: true});
        } else {
          canvas.focus({preventScroll: true});
        }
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
      // Kept for the game until it runs, as the keyboard's keys are.
      if (!started) kudlenFirst.keep({code: button.dataset.code, key: button.dataset.key});
      else press(button.dataset.code, button.dataset.key, 0);
    });
  }

  const soundButton = document.getElementById('sound');
  function showSound() {
    soundButton.textContent = speaker.muted ? 'Sound off' : 'Sound on';
    soundButton.setAttribute('aria-pressed', String(!speaker.muted));
  }
  try { speaker.muted = localStorage.getItem(SOUND_KEY) === 'off'; } catch (e) { /* no storage */ }
  showSound();
  // Where there can be no sound, the page says why instead of offering to turn it on.
  if (speaker.unavailable) {
    soundButton.hidden = true;
    document.getElementById('no-sound').hidden = false;
  }
  soundButton.addEventListener('click', () => {
    speaker.muted = !speaker.muted;
    try { localStorage.setItem(SOUND_KEY, speaker.muted ? 'off' : 'on'); } catch (e) { /* */ }
    if (speaker.muted) speaker.silence(); else speaker.wake();
    showSound();
  });

  // ---- Moving a pet between the browser and the desktop game ----

  document.getElementById('stuck-download').addEventListener('click', () =>
    document.getElementById('download').click());
  document.getElementById('stuck-remove').addEventListener('click', async () => {
    if (!(await ask(document.getElementById('remove')))) return;
    store.write(null);
    location.reload();
  });

  // "Load save" opens the file chooser.
  uploadButton.addEventListener('click', () => document.getElementById('upload').click());

  // Points `link` at `data` for the download its click starts, and lets the data go once that
  // download has had time to begin.
  function pointAt(link, data, type) {
    link.href = URL.createObjectURL(new Blob([data], {type}));
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  // A link that hands over what `read` gives (null: nothing yet, and `none` is said instead).
  function offerOnClick(id, read, type, none) {
    document.getElementById(id).addEventListener('click', (e) => {
      const data = read();
      if (data == null) {
        e.preventDefault();
        say(none);
        return;
      }
      pointAt(e.currentTarget, data, type);
    });
  }
  offerOnClick('download', () => store.read(), 'application/octet-stream',
      'There is no save yet: Kudlen is saved when you leave with Esc or close the page.');
  // The diary kept beside the save, as the desktop game's kudlen-diary.csv.
  offerOnClick('download-diary', () => store.readDiary(), 'text/csv',
      'There is no diary yet: a line goes into it each time a game ends.');

  document.getElementById('upload').addEventListener('change', async (e) => {
    const input = e.target;
    const file = input.files[0];
    input.value = '';
    if (!file) return;
    if (!started) {
      say('Wait for the opening picture, then load the save again.');
      return;
    }
    // A file larger than a save file is refused before it is read.
    if (file.size > SAVE_BYTES) {
      say('"' + file.name + '" is not a Kudlen save file: it holds ' + file.size + ' bytes, and a ' +
          'save file holds ' + SAVE_BYTES + '. Kudlen is kept as he was.');
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const why = checkSaveFile(bytes);
    if (why) {
      say('"' + file.name + '" is not a Kudlen save file: ' + why + '. Kudlen is kept as he was.');
      return;
    }
    // The pet in the file is shown as a link's pet is, with a plain warning when it cannot live
    // on; it is taken in without a question only where no pet is kept and it can live.
    const status = await import('./status_module.js');
    const {showStatus} = await import('./status_view.js');
    showStatus(document.getElementById('replace-report'), await status.statusJson(bytes));
    const warning = document.getElementById('replace-warning');
    warning.textContent = await status.incomingWarning(bytes);
    warning.hidden = !warning.textContent;
    document.getElementById('replace-question').textContent = store.read() ?
        'Put the pet from this file in Kudlen\'s place? The pet kept here now is given up.' :
        'Keep the pet from this file in this browser?';
    if ((store.read() || warning.textContent) && !(await ask(document.getElementById('replace')))) {
      say('Kudlen is kept as he was.');
      return;
    }
    replacePet(bytes);
  });

  // A pet from elsewhere takes the place of the one kept here: the game starts anew with it.
  function replacePet(bytes) {
    replacing = true;
    store.write(bytes);
    location.reload();
  }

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

  window.addEventListener('resize', picture.fit);
  picture.fit();

  // A new build, fetched whole by the service worker, waits while a game runs and takes over at
  // the next start of a game. Only the tab about to start a game asks it to: that tab holds the
  // one-game lock, so no game of the old build runs in any tab. Every tab whose game has not begun
  // then loads anew as the new build (controllerchange), the asking one first; a game that has
  // begun is never reloaded, and its page says the new version is ready. The browser may hold the
  // take-over back until the old build has answered the requests it has in hand (Chromium looks
  // again every second): the page waits for it, for up to 30 s.
  let gameBegun = false;     // this page's program is loading or running
  const workers = 'serviceWorker' in navigator ? navigator.serviceWorker : null;
  let reloading = false;
  workers?.addEventListener('controllerchange', () => {
    if (gameBegun || reloading) return;
    reloading = true;
    location.reload();
  });
  // A service worker that does not answer never holds the game back for long.
  const registered = !workers ? Promise.resolve(null) : Promise.race([
    workers.register('sw.js').catch(() => null),  // plays on without
    new Promise((resolve) => setTimeout(() => resolve(null), 2000)),
  ]);
  registered.then((registration) => registration?.addEventListener('updatefound', () => {
    const worker = registration.installing;
    worker?.addEventListener('statechange', () => {
      if (worker.state === 'installed' && workers.controller && gameBegun && running &&
          !leaving) {
        say('A new version of Kudlen is ready: it starts the next time the page is loaded.');
      }
    });
  }));
  // Resolves once this tab, holding the lock, may start its game as the build it is; never where
  // the page loads anew as the waiting build.
  async function updateFirst() {
    const registration = await registered;
    const waiting = registration?.waiting;
    if (!waiting || !workers.controller) return;
    say('Kudlen is being updated to a new version.');
    let nudge = null;
    let frame = null;
    await new Promise((resolve) => {
      // A build that fails to take over (made redundant by a newer one), or one the browser holds
      // back for long, lets the game start as the build it is: the service worker keeps serving
      // this page from its own build's cache should the new one take over later.
      waiting.addEventListener('statechange', () => {
        if (waiting.state === 'redundant') resolve();
      });
      setTimeout(resolve, 30000);
      waiting.postMessage('kudlen-take-over');
      // Chromium can lose a take-over asked for while the old build's worker is about to stop
      // (a check for updates, which it makes after each page load, comes in between): the new
      // build then waits for minutes. Every page load in the worker's scope makes it look again,
      // so until the new build has taken over, a hidden frame loads a small file of the page's
      // every 3 s (its icon, which every build's worker keeps: no request reaches the host).
      nudge = setInterval(() => {
        frame?.remove();
        frame = document.createElement('iframe');
        frame.hidden = true;  // neither shown, nor focused, nor read out
        frame.src = 'icon-192.png';
        document.body.appendChild(frame);
      }, 3000);
    });
    clearInterval(nudge);
    frame?.remove();
    say('');
  }

  window.Module = {
    kudlen,
    arguments: params.has('speaker-log') ? ['--speaker-log'] : [],
    preRun: [loadSaveFileFromStorage],
    // A game has ended and its line is in the diary: kept beside the save.
    diaryChanged: (text) => {
      store.writeDiary(text);
      window.dispatchEvent(new Event('kudlen-diary'));
    },
    print: (text) => say(text),
    printErr: (text) => console.warn(text),
  };
  // For the page's other parts (live_text.js, status_panel.js, send_pet.js, record_game.js): the
  // stored save, a line in the message, a dialog's question, a task after the one running, a
  // download link pointed at its data. Events on window: 'kudlen-started'
  // once the game runs (its exports can be called from then on), 'kudlen-stored' whenever the
  // game changes the stored save, 'kudlen-diary' whenever a game's end is added to the diary.
  window.kudlenPage = {
    storedSave: () => store.read(),
    storedDiary: () => store.readDiary() || '',
    started: () => started,
    replacePet,
    say,
    ask,
    nextTask,
    pointAt,
  };
  // For tests and the curious: the speaker log of this run, when the page was opened with
  // ?speaker-log.
  window.kudlenSpeakerLog = () => Module.UTF8ToString(Module._kudlen_web_speaker_log());

  // One game at a time in this browser: by Web Locks, or where there are none by tab_lock.js. A
  // tab that loses the lock stops at once and saves nothing: the other tab's game has the pet.
  // The program starts once the page's other modules have run (record_game.js adds to its
  // arguments): they have by DOMContentLoaded, which comes after this module. The program is
  // preloaded, and would otherwise be ready before them.
  const modulesRun = new Promise((resolve) =>
    document.addEventListener('DOMContentLoaded', resolve, {once: true}));
  function startGame() {
    gameBegun = true;
    modulesRun.then(() => {
      const script = document.createElement('script');
      script.src = 'kudlen.js';
      document.body.appendChild(script);
    });
  }
  const elsewhere = 'Kudlen is already open in another tab or window of this browser: play with ' +
      'him there, or close it and he comes here.';
  const lock = {
    start: () => updateFirst().then(() => {
      if (message.textContent === elsewhere) say('');
      startGame();
    }),
    waiting: () => {
      say(elsewhere);
      kudlenFirst.waitElsewhere();
    },
    lost: () => {
      leaving = true;
      replacing = true;
      say(elsewhere);
      location.reload();
    },
  };
  if (navigator.locks) {
    // A reload gets the lock as soon as the page it replaces lets go of it; a second tab waits
    // and starts when the first goes away. The browser lets go of it when the tab goes away.
    const told = setTimeout(lock.waiting, 1000);
    navigator.locks.request('kudlen', () => {
      clearTimeout(told);
      lock.start();
      return new Promise(() => {});
    });
  } else {
    import('./tab_lock.js').then((m) => m.oneGameAtATime(lock));
  }
}
