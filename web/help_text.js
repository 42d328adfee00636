// While the game shows its help page, its text under the picture in the page's own type, which a
// phone's screen shows at a size to read (the picture's lines are a few pixels high there). The
// text is the help page's own, paragraph by paragraph, from the game's side
// (page/screen_text.cpp); the game tells when the page comes up and when it is gone.
const section = document.getElementById('help-text');
const title = document.getElementById('help-title');
const paragraphs = document.getElementById('help-paragraphs');

function fill() {
  const [heading, ...rest] = Module.UTF8ToString(Module._kudlen_web_help_text()).trimEnd()
      .split('\n');
  title.textContent = heading;
  paragraphs.replaceChildren(...rest.map((text) => {
    const p = document.createElement('p');
    p.textContent = text;
    return p;
  }));
}

Module.helpPage = (shown) => {
  // Once the game's code has come to its wait: its calls are not made while it runs.
  queueMicrotask(() => {
    if (shown && !title.textContent) fill();
    section.hidden = !shown;
  });
};
