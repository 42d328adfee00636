// "Send to another device": a link to this page with the pet's save in its fragment (which
// browsers never send to a server), to copy or to scan as a QR code. Opened in another browser,
// the page shows the incoming pet's report and asks before it replaces the pet kept there; the
// fragment leaves the address bar as soon as it is read. The link's form and its check are the
// game's side (page/pet_link.cpp, in the page's second program).
import * as status from './status_module.js';
import {showStatus} from './status_view.js';

const page = window.kudlenPage;
const box = document.getElementById('send-pet');
const field = document.getElementById('send-link');
const code = document.getElementById('send-qr');

// The fragment this page was opened with, taken out of the address bar at once.
const incoming = location.hash.length > 1 ? location.hash.slice(1) : null;
if (incoming !== null) history.replaceState(null, '', location.pathname + location.search);

// Debian's qrcode-generator (qrcode.js), loaded when a link is first asked for.
let qrLibrary = null;

document.getElementById('send').addEventListener('click', async () => {
  const bytes = page.storedSave();
  if (!page.started() || !bytes) {
    page.say('There is no save yet: Kudlen is saved when you leave with Esc or close the page.');
    return;
  }
  const fragment = await status.petLink(bytes);
  const link = location.origin + location.pathname + '#' + fragment;
  field.value = link;
  box.hidden = false;
  try {
    const qr = (await (qrLibrary ??= status.loadScript('qrcode.js', 'qrcode')))(0, 'M');
    qr.addData(link, 'Byte');
    qr.make();
    const image = new Image();
    image.src = qr.createDataURL(4, 16);
    image.alt = '';
    code.replaceChildren(image);
  } catch (e) {
    code.textContent = 'No QR code here (' + e.message + '): copy the link.';
  }
});

document.getElementById('copy-link').addEventListener('click', async () => {
  try {
    await navigator.clipboard.writeText(field.value);
    page.say('The link is copied.');
  } catch (e) {
    field.select();  // for the player to copy by hand
    page.say('Copy the selected link by hand.');
  }
});

async function receive() {
  let fragment = incoming;
  try { fragment = decodeURIComponent(incoming); } catch (e) { /* read as it is: refused */ }
  const linked = await status.readLink(fragment);
  if (!linked) return;  // not a pet's link
  if (linked.why) {
    page.say('This link brings no Kudlen: ' + linked.why + '. The pet kept here stays as he was.');
    return;
  }
  showStatus(document.getElementById('incoming-report'), await status.statusJson(linked.save));
  const warning = document.getElementById('incoming-warning');
  warning.textContent = await status.incomingWarning(linked.save);
  warning.hidden = !warning.textContent;
  document.getElementById('incoming-question').textContent = page.storedSave() ?
      'Put him in the place of the pet kept in this browser? That pet is given up.' :
      'Keep him in this browser?';
  if (await page.ask(document.getElementById('incoming'))) {
    page.replacePet(linked.save);
  } else {
    page.say('The pet kept here stays as he was.');
  }
}
// Read once the game runs (the status program loads then).
if (incoming !== null) receive();
