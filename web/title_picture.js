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
    // A pixel a word: each colour's four bytes read as one, in the machine's own byte order.
    const words = new Uint32Array(rgba.buffer);
    const word = colours.map((c) => new Uint32Array(new Uint8Array([c >> 16, (c >> 8) & 255, c & 255,
      255]).buffer)[0]);
    let at = 0;
    for (let i = 0; i < runs.length; i += 2) {
      const pair = runs.charCodeAt(i), n = runs.charCodeAt(i + 1);
      const left = word[pair >> 4], right = word[pair & 15];
      if (left === right) {
        words.fill(left, at, at + 2 * n);
        at += 2 * n;
      } else {
        for (const end = at + 2 * n; at < end; at += 2) {
          words[at] = left;
          words[at + 1] = right;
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
