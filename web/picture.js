// The picture on the page: the largest 4:3 size that fits the room the controls leave, centred.
// Where a whole number of device pixels for each of the game's pixels fills most of that room,
// the picture is shown at it, every pixel a sharp square. Otherwise it is scaled as the best
// emulators scale to a fractional size (sharp-bilinear): enlarged by a whole factor first, pixel
// for pixel, then smoothed down once to its size, so that no column looks wider than the next and
// the checker fills do not shimmer. The canvas holds the enlarged picture: its own pixels are
// always the game's pixels at a whole factor. The window follows the same rule
// (src/platform/picture_fit.h), and WHOLE_FACTOR_FILLS comes from it.
import {HEIGHT, WHOLE_FACTOR_FILLS, WIDTH} from './constants.js';

export function makePicture(canvas) {
  // The game's screen at its own size; the canvas gets it enlarged.
  const source = new OffscreenCanvas(WIDTH, HEIGHT);
  const sourceContext = source.getContext('2d', {alpha: false});
  let context = canvas.getContext('2d', {alpha: false});

  // Columns x0 .. x1 - 1 of rows y0 .. y1 - 1 of the source onto the canvas, enlarged; the whole
  // picture by default.
  function draw({x0, y0, x1, y1} = {x0: 0, y0: 0, x1: WIDTH, y1: HEIGHT}) {
    const factor = canvas.width / WIDTH;
    context.imageSmoothingEnabled = false;
    context.drawImage(source, x0, y0, x1 - x0, y1 - y0, x0 * factor, y0 * factor,
                      (x1 - x0) * factor, (y1 - y0) * factor);
  }

  // The room: the page, less its padding and the controls beside or below the picture.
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
    if (canvas.width !== WIDTH * factor) {
      canvas.width = WIDTH * factor;
      canvas.height = HEIGHT * factor;
      context = canvas.getContext('2d', {alpha: false});
      draw();
    }
  }

  // The controls change their height (a line shown, a message): the room changes with them.
  new ResizeObserver(() => fit()).observe(document.getElementById('controls'));

  // The picture waiting for the next display frame, and the part of it that changed since the one
  // on the canvas (every picture handed over since adds its own part).
  const NOTHING = {x0: 0, y0: 0, x1: 0, y1: 0};
  let waiting = null;
  let part = NOTHING;
  function showWaiting() {
    if (waiting === null) return;  // shown already, by flush
    const {x0, y0, x1, y1} = part;
    if (x1 > x0 && y1 > y0) {
      // Only that part: putImageData's dirty rectangle, then the part enlarged.
      sourceContext.putImageData(new ImageData(waiting, WIDTH, HEIGHT), 0, 0, x0, y0, x1 - x0,
                                 y1 - y0);
      draw(part);
    }
    waiting = null;
    part = NOTHING;
  }

  return {
    fit,
    // Puts a 640 x 480 picture, four bytes a pixel, on the canvas at the next display frame (only
    // its columns x0 .. x1 - 1 of rows y0 .. y1 - 1, which are all that changed since the
    // picture before), not at once: a task of the game may hand over several pictures, and only
    // the last before a frame is ever seen, so the canvas takes one upload a frame at most,
    // outside the game's own tasks. `rgba` is a view of the program's memory (which never
    // grows), so it holds the latest picture when the frame comes.
    show(rgba, x0 = 0, y0 = 0, x1 = WIDTH, y1 = HEIGHT) {
      if (waiting === null) requestAnimationFrame(showWaiting);
      waiting = rgba;
      if (x1 > x0 && y1 > y0) {
        const had = part.x1 > part.x0 && part.y1 > part.y0;
        part = had ? {x0: Math.min(part.x0, x0), y0: Math.min(part.y0, y0),
                      x1: Math.max(part.x1, x1), y1: Math.max(part.y1, y1)}
                   : {x0, y0, x1, y1};
      }
    },
    // The waiting picture at once: the game waits for a key or has ended, and nothing follows it.
    flush: showWaiting,
    usable: () => !!context,
  };
}
