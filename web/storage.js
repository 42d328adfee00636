// The save file's bytes in the browser's storage, and the storage's own faults: a stored value
// that the page cannot read is put aside under a key of its own, never deleted; the browser is
// asked to keep the storage when the first save is stored.

// The save file's bytes, as hexadecimal digits, under this name in localStorage.
const STORE_KEY = 'kudlen.dat';
// A stored value that is no save's digits goes here (or under ASIDE_KEY.2, .3, ...) as it was.
const ASIDE_KEY = 'kudlen.dat.unreadable';
// The diary of the games (kudlen-diary.csv of the desktop game), as its text.
const DIARY_KEY = 'kudlen-diary.csv';
// Set once the page has said that the browser would not promise to keep the storage.
const REFUSED_KEY = 'kudlen.persist-refused';

const readable = (value) => /^([0-9a-f]{2})*$/i.test(value);

export function makeStore(say) {
  return {
    works: true,
    asked: false,
    // The stored save's bytes, or null when there is none (or none the page can read).
    read() {
      try {
        const hex = localStorage.getItem(STORE_KEY);
        if (hex === null || !readable(hex)) return null;
        return Uint8Array.from(hex.match(/../g) || [], (b) => parseInt(b, 16));
      } catch (e) {
        this.failed(e);
        return null;
      }
    },
    // A stored value that is not hexadecimal digits in pairs is moved under a key of its own, as
    // it is. Gives that value, or null when there was none to move.
    setAsideUnreadable() {
      try {
        const value = localStorage.getItem(STORE_KEY);
        if (value === null || readable(value)) return null;
        let key = ASIDE_KEY;
        for (let n = 2; localStorage.getItem(key) !== null; ++n) key = ASIDE_KEY + '.' + n;
        localStorage.setItem(key, value);
        localStorage.removeItem(STORE_KEY);
        return value;
      } catch (e) {
        // It could not be moved: the game must not write over it.
        this.failed(e);
        return null;
      }
    },
    // The stored diary's text, or null when there is none.
    readDiary() {
      try {
        return localStorage.getItem(DIARY_KEY);
      } catch (e) {
        return null;
      }
    },
    // A storage too full for the new diary keeps the old one: the diary never stands in the save's
    // way, and its failure is not the save's.
    writeDiary(text) {
      if (!this.works) return;
      try {
        localStorage.setItem(DIARY_KEY, text);
      } catch (e) { /* kept as it was */ }
    },
    write(bytes) {
      if (!this.works) return;
      try {
        if (bytes === null) {
          localStorage.removeItem(STORE_KEY);
        } else {
          localStorage.setItem(STORE_KEY,
              Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(''));
          this.askToKeep();
        }
      } catch (e) {
        this.failed(e);
      }
    },
    // Some browsers clear a site's storage after days without a visit, which for this game is a
    // pet that silently becomes a new puppy: the browser is asked to keep it, once a visit.
    askToKeep() {
      if (this.asked || !navigator.storage || !navigator.storage.persist) return;
      this.asked = true;
      navigator.storage.persisted()
          .then((kept) => kept || navigator.storage.persist())
          .then((kept) => {
            if (kept || localStorage.getItem(REFUSED_KEY)) return;
            localStorage.setItem(REFUSED_KEY, '1');
            say('This browser does not promise to keep Kudlen: it may clear him after days ' +
                'without a visit. "Download save" keeps a copy.');
          })
          .catch(() => { /* asked again at the next visit */ });
    },
    failed(e) {
      if (!this.works) return;
      this.works = false;
      say('This browser does not let the page keep Kudlen (' + e.message +
          '): the pet lasts only while the page is open.');
    },
  };
}
