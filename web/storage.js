// The save file's bytes in the browser's storage.

// The save file's bytes, as hexadecimal digits, under this name in localStorage.
const STORE_KEY = 'kudlen.dat';

export function makeStore(say) {
  return {
    works: true,
    read() {
      try {
        const hex = localStorage.getItem(STORE_KEY);
        if (hex === null || !/^([0-9a-f]{2})*$/.test(hex)) return null;
        return Uint8Array.from(hex.match(/../g) || [], (b) => parseInt(b, 16));
      } catch (e) {
        this.failed(e);
        return null;
      }
    },
    write(bytes) {
      try {
        if (bytes === null) {
          localStorage.removeItem(STORE_KEY);
        } else {
          localStorage.setItem(STORE_KEY,
              Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(''));
        }
      } catch (e) {
        this.failed(e);
      }
    },
    failed(e) {
      if (!this.works) return;
      this.works = false;
      say('This browser does not let the page keep Kudlen (' + e.message +
          '): the pet lasts only while the page is open.');
    },
  };
}
