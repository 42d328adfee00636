// What the game writes on its screen, as text for screen readers, in a polite live region: the
// greeting, the status line when its numbers change, the help page's lines, the ending's cause.
// The game's side (page/screen_text.cpp) picks the lines from the texts it draws; the lines
// drawn between two waits of the game make one message.
const region = document.getElementById('screen-text');
let lines = null;
Module.screenText = (line) => {
  if (lines === null) {
    lines = [];
    // The game draws a screen in one go and then waits: that is when the page runs again.
    queueMicrotask(() => {
      region.textContent = lines.join('\n');
      lines = null;
      window.dispatchEvent(new Event('kudlen-screen-text'));
    });
  }
  lines.push(line);
};
