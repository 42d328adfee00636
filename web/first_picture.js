// What the page does while it is still being read, before its modules and the program have come:
// the picture's size (the fit rule below, which picture.js applies from then on), the title
// picture drawn ahead, and the keys pressed meanwhile, kept for the game. The title picture is
// constant: the game draws it right after its graphics start, before any save is read, and it
// stays until a key. The build draws it with the game's own code (kudlen-replay, a run without
// keys, which ends on it) and puts it in the page's head (title_picture.js); this script comes
// after the controls, as the picture's room is what they leave. The game's own first picture
// then takes its place on the canvas, the same pixels.
window.kudlenFirst = (() => {
  const WIDTH = @WIDTH@, HEIGHT = @HEIGHT@, WHOLE_FACTOR_FILLS = @WHOLE_FACTOR_FILLS@;
  const canvas = document.getElementById('screen');
  const hint = document.getElementById('hint');

  // Until the game runs, its keys wait here, in order, and are then handed to it as if pressed
  // then: its keyboard buffer takes them by its own rule (15 keys; one pressed while it is full
  // is dropped). More than it could ever take are not kept.
  const EARLY_KEYS = 64;
  const early = [];
  let take = null;  // the page's key handler, once the game runs: true when the key was taken

  // The picture on the page: the largest 4:3 size that fits the room the controls leave, centred.
  // Where a whole number of device pixels for each of the game's pixels fills most of that room,
  // the picture is shown at it, every pixel a sharp square. Otherwise it is scaled as the best
  // emulators scale to a fractional size (sharp-bilinear): enlarged by a whole factor first,
  // pixel for pixel, then smoothed down once to its size, so that no column looks wider than the
  // next and the checker fills do not shimmer. The canvas holds the enlarged picture: its own
  // pixels are always the game's pixels at a whole factor. The window follows the same rule
  // (src/platform/picture_fit.h), and WHOLE_FACTOR_FILLS comes from it.
  function room() {
    const main = canvas.parentElement;
    const controls = document.getElementById('controls');
    const style = getComputedStyle(main);
    const gap = parseFloat(style.rowGap) || 0;
    const padX = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const padY = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
    // The layout viewport's width: a phone's browser widens the window to a page wider than
    // its screen, which this page never is.
    const width = Math.min(window.innerWidth, document.documentElement.clientWidth) - padX;
    const height = window.innerHeight - padY;
    if (style.flexDirection === 'row') {
      return {width: width - controls.offsetWidth - gap, height};
    }
    return {width, height: height - controls.offsetHeight - gap};
  }
  // Sizes the picture to its room; true when the canvas was made anew (and is blank).
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const {width: roomWidth, height: roomHeight} = room();
    // The largest 4:3 picture the room holds, in CSS pixels.
    const largest = Math.max(Math.min(roomWidth, roomHeight * WIDTH / HEIGHT), 160);
    const whole = Math.floor(largest * ratio / WIDTH);
    let width, factor;
    if (whole >= 1 && whole * WIDTH / ratio >= WHOLE_FACTOR_FILLS * largest) {
      factor = whole;
      width = whole * WIDTH / ratio;
      canvas.style.imageRendering = 'pixelated';
    } else {
      // Enlarged to the first whole factor at least as large as the picture, then smoothed down.
      factor = Math.max(1, Math.ceil(largest * ratio / WIDTH));
      width = largest;
      canvas.style.imageRendering = 'auto';
    }
    canvas.style.width = width + 'px';
    canvas.style.height = width * HEIGHT / WIDTH + 'px';
    if (canvas.width === WIDTH * factor) return false;
    canvas.width = WIDTH * factor;
    canvas.height = HEIGHT * factor;
    return true;
  }

  // The title picture (title_picture.js) on the canvas, enlarged; picture.js keeps it as its
  // picture until the game shows one.
  fit();
  if (kudlenTitle) {
    const context = canvas.getContext('2d', {alpha: false});
    context.imageSmoothingEnabled = false;
    context.drawImage(kudlenTitle, 0, 0, canvas.width, canvas.height);
  }
  performance.mark('kudlen-title-drawn');
  // The title waits for its key: the line under it says how to pass it.
  hint.hidden = !kudlenTitle;

  // The game's picture is the game area: while it has the focus (or nothing has), the keys go to
  // the game. A key on one of the page's controls acts on that control alone, and Tab moves the
  // focus through the page (the game never read Tab).
  const takesKeys = (target) => target === canvas || target === document.body ||
      target === document.documentElement;
  // Keys the browser keeps for itself even while they also reach the game.
  const browserKeeps = (e) => e.ctrlKey || e.altKey || e.metaKey || e.key === 'F5' ||
      e.key === 'F11' || e.key === 'F12';
  let keeping = true;  // false while the game cannot start soon (it runs in another tab)
  function keep(key) {
    if (keeping && early.length < EARLY_KEYS) early.push(key);
    hint.hidden = true;
  }
  document.addEventListener('keydown', (e) => {
    if (!takesKeys(e.target) || document.querySelector('dialog[open]') || e.key === 'Tab') return;
    const key = {code: e.code, key: e.key, shiftKey: e.shiftKey, ctrlKey: e.ctrlKey,
      altKey: e.altKey, metaKey: e.metaKey};
    if (take ? take(key) : (keep(key), true)) {
      if (!browserKeeps(e)) e.preventDefault();
    }
  });
  canvas.focus({preventScroll: true});

  // A page whose modules never ran (one failed to load) keeps the title picture, and says why.
  window.addEventListener('load', () => {
    if (window.kudlenPage) return;
    hint.hidden = true;
    document.getElementById('message').textContent =
        'Kudlen cannot start: a part of the page did not load. Reload the page to try again.';
  });

  return {
    fit,
    // A key for the game from elsewhere (a button of the page) while it does not run yet.
    keep,
    // The game waits for another tab's to end: no key is kept for it meanwhile, nor is the line
    // under the title shown.
    waitElsewhere() {
      keeping = false;
      early.length = 0;
      hint.hidden = true;
    },
    // The game runs: the keys kept for it, in order, then every key from now on go to `handler`.
    takeKeys(handler) {
      take = handler;
      for (const key of early.splice(0)) handler(key);
    },
  };
})();
