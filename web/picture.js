// The picture on the page, sized by the fit rule the page's first steps brought
// (first_picture.js, kudlenFirst.fit): the canvas holds the game's picture enlarged by a whole
// factor, which the page's style may smooth down.
import {HEIGHT, WIDTH} from './constants.js';

export function makePicture(canvas) {
  // The game's screen at its own size; the canvas gets it enlarged.
  const source = new OffscreenCanvas(WIDTH, HEIGHT);
  const sourceContext = source.getContext('2d', {alpha: false});
  let context = canvas.getContext('2d', {alpha: false});
  // The title picture drawn ahead (title_picture.js) until the game shows its own.
  if (kudlenTitle) sourceContext.drawImage(kudlenTitle, 0, 0);

  // Columns x0 .. x1 - 1 of rows y0 .. y1 - 1 of the source onto the canvas, enlarged; the whole
  // picture by default.
  function draw({x0, y0, x1, y1} = {x0: 0, y0: 0, x1: WIDTH, y1: HEIGHT}) {
    const factor = canvas.width / WIDTH;
    context.imageSmoothingEnabled = false;
    context.drawImage(source, x0, y0, x1 - x0, y1 - y0, x0 * factor, y0 * factor,
                      (x1 - x0) * factor, (y1 - y0) * factor);
  }

  function fit() {
    if (!kudlenFirst.fit()) return;
    context = canvas.getContext('2d', {alpha: false});
    draw();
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
