// The status of a pet (`kudlen --status --format json`, docs/status-json.md) laid out for the
// screen it is on: short paragraphs that wrap, and a card for each care action that the page's
// width puts in columns or under each other, where the text report's fixed-width table would run
// off a phone's screen. The words are the text report's.

const element = (tag, text, attributes = {}) => {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  for (const [name, value] of Object.entries(attributes)) e.setAttribute(name, value);
  return e;
};
// "08:00" as the text report writes it: "8:00".
const hour = (time) => time.replace(/^0(\d)/, '$1');
const numbers = (n) => `age ${n.age}, love ${n.love} %, health ${n.health} %, weight ${n.weight} kg`;

function actionCard(a) {
  const card = element('li', undefined, {'data-action': a.action});
  card.append(element('strong', a.action));
  const list = element('dl');
  const goodHours = a.helps_while_health_below !== null ?
    `while health is below ${a.helps_while_health_below}` :
    a.good_hours.map((span) => `${hour(span.from)}-${hour(span.to)}`).join(', ');
  for (const [term, value] of [
    ['used today', String(a.used_today)],
    ['daily limit', a.daily_limit === null ? 'none' : String(a.daily_limit)],
    ['next good hour', a.next_good_hour ? a.next_good_hour.text : '-'],
    ['a use now', a.use_now.text],
    ['good hours', goodHours],
  ]) {
    list.append(element('dt', term), element('dd', value));
  }
  card.append(list);
  return card;
}

// Fills `box` with the status `json` (the program's text).
export function showStatus(box, json) {
  const s = JSON.parse(json);
  const parts = [element('p', `Kudlen on ${s.date} at ${hour(s.time)}`)];
  if (!s.pet) {
    parts.push(element('p', s.no_pet));
    box.replaceChildren(...parts);
    return;
  }
  const saved = s.saved;
  parts.push(element('p', `Saved: love ${saved.love} %, health ${saved.health} %, weight ` +
      `${saved.weight} kg, age ${saved.age} day(s); last reckoned on ${saved.reckoned}.`));
  const now = s.start_now;
  parts.push(element('p', now.dies_of ? `A start now finds the pet dead, of ${now.dies_of}.` :
    `A start now: ${numbers(now)}.`));
  if (s.actions) {
    const list = element('ul', undefined, {class: 'pet-actions'});
    list.append(...s.actions.map(actionCard));
    parts.push(list);
  }
  if (s.forecast.length) {
    parts.push(element('p', 'If the game is next started on'));
    const list = element('ul', undefined, {class: 'pet-forecast'});
    list.append(...s.forecast.map((day) => element('li', `${day.date}: ${day.days_counted} ` +
        `day(s) counted; ${day.dies_of ? `the pet dies of ${day.dies_of}` : numbers(day)}`)));
    parts.push(list);
  }
  if (s.death_day) {
    parts.push(element('p', `If nobody comes, a start on ${s.death_day.date} finds the pet dead, ` +
        `of ${s.death_day.cause}.`));
  }
  parts.push(element('p', `The first start in ${s.new_year.kills_at_first_start_in} or later ` +
      'kills the pet, however recently it was looked after.'));
  box.replaceChildren(...parts);
}
