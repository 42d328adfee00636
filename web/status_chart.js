// The chart under the status: health, weight and love over the last days, from the diary kept
// beside the save, and what a start on each of the next days would bring, as `kudlen --chart`
// draws it (the same C++ code, status/chart.cpp). Made anew whenever the stored save or the diary
// changes and at every full hour, as the status is.
import * as status from './status_module.js';
import {CHART_DAYS} from './constants.js';

const page = window.kudlenPage;
const figure = document.getElementById('chart');
const picture = document.getElementById('chart-picture');

let queued = false;
function refresh() {
  if (queued || !page.started()) return;
  queued = true;
  // In a task of its own: the game's step that changed the save is not made longer by it.
  page.nextTask(async () => {
    queued = false;
    const diary = page.storedDiary();
    const save = page.storedSave();
    figure.hidden = !save && !diary;
    if (figure.hidden) return;
    // The program's own SVG, made from numbers alone: no text of the player's reaches it.
    picture.innerHTML = await status.chart(save, diary, CHART_DAYS);
  });
}

window.addEventListener('kudlen-started', refresh);
window.addEventListener('kudlen-stored', refresh);
window.addEventListener('kudlen-diary', refresh);
refresh();
status.atEveryFullHour(refresh);
