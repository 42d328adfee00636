// The picture's size on the page.
import {HEIGHT, WIDTH} from './constants.js';

export function fitCanvas(canvas) {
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
