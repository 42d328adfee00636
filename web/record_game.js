// "Record this game": the game from its start, as `kudlen --record` writes it (the game's own
// recorder, recording/, built into the page's program): the save the game starts from and every
// key with its moment, for `kudlen-replay --play` to play the same game again. The switch starts
// the game anew from the kept pet (kept as on leaving), so that the recording holds it whole.
const RECORD_KEY = 'kudlen.record';
const toggle = document.getElementById('record');
const link = document.getElementById('recording');

let text = '';
toggle.checked = sessionStorage.getItem(RECORD_KEY) === 'on';
if (toggle.checked) {
  Module.arguments.push('--record');
  // The recording's lines, whole, as the game writes them.
  Module.recording = (lines) => {
    text += lines;
    link.hidden = false;
  };
}

toggle.addEventListener('change', () => {
  if (toggle.checked) {
    sessionStorage.setItem(RECORD_KEY, 'on');
    location.reload();
  } else {
    // The recording so far stays to download; the next start records nothing.
    sessionStorage.removeItem(RECORD_KEY);
    Module.recording = null;
  }
});

link.addEventListener('click', () => window.kudlenPage.pointAt(link, text, 'text/plain'));
