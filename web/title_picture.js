// The title picture as the game draws it, made from the page's head while the style still comes,
// so that first_picture.js finds it ready. The build puts it here from kudlen-replay's picture
// (a run without keys ends on it): its colours, and its rows as runs of pairs of pixels, a byte
// for the pair's two colours and one for how many pairs, in base64. A picture of the game's
// size (an OffscreenCanvas), or null where the browser cannot make one.
window.kudlenTitle = (() => {
  const WIDTH = @WIDTH@, HEIGHT = @HEIGHT@;
  const colours = [@TITLE_COLOURS@];
  const runs = atob('@TITLE_RUNS@');
  try {
    const rgba = new Uint8ClampedArray(WIDTH * HEIGHT * 4);
    let at = 0;
    for (let i = 0; i < runs.length; i += 2) {
      const pair = runs.charCodeAt(i), left = colours[pair >> 4], right = colours[pair & 15];
      for (let n = runs.charCodeAt(i + 1); n > 0; --n) {
        for (const c of [left, right]) {
          rgba[at++] = c >> 16;
          rgba[at++] = (c >> 8) & 255;
          rgba[at++] = c & 255;
          rgba[at++] = 255;
        }
      }
    }
    const picture = new OffscreenCanvas(WIDTH, HEIGHT);
    picture.getContext('2d', {alpha: false}).putImageData(new ImageData(rgba, WIDTH, HEIGHT), 0, 0);
    return picture;
  } catch (e) {
    return null;
  }
})();
