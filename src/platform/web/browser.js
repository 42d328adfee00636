// The web platform's calls into the page (browser.h). Each hands over to the page's object
// Module.kudlen (page.js), which owns the canvas, the keys, the speaker and the save's storage.
mergeInto(LibraryManager.library, {
  kudlen_web_open_display: function() { return Module.kudlen.openDisplay(); },
  kudlen_web_close_display: function() { Module.kudlen.closeDisplay(); },
  kudlen_web_show: function(rgba, x0, y0, x1, y1) {
    Module.kudlen.show(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4), x0, y0, x1, y1);
  },
  kudlen_web_now: function() { return performance.now(); },
  kudlen_web_sleep: function(untilMs, forKey) {
    Asyncify.handleSleep(function(wakeUp) { Module.kudlen.sleep(untilMs, forKey, wakeUp); });
  },
  kudlen_web_speaker: function(atMs, hertz) { Module.kudlen.speaker(atMs, hertz); },
  kudlen_web_save_changed: function(bytes, size) {
    Module.kudlen.saveChanged(size < 0 ? null : HEAPU8.slice(bytes, bytes + size));
  },
  kudlen_web_ended: function(code, why) { Module.kudlen.ended(code, UTF8ToString(why)); },
});
