// What the web platform asks of the page around it (browser.js, linked into kudlen.js): the
// canvas, the clock, the sleeps that hand control back to the browser, and the speaker.
#pragma once

#include <cstdint>

extern "C" {

// The canvas is there to draw on.
bool kudlen_web_open_display();
// The game is over: the page shows so.
void kudlen_web_close_display();
// Puts a 640 x 480 picture, four bytes a pixel (red, green, blue, opaque), on the canvas: its
// columns x0 .. x1 - 1 of rows y0 .. y1 - 1, the only part that changed since the picture before.
void kudlen_web_show(const uint8_t* rgba, int x0, int y0, int x1, int y1);
// The browser's monotonic clock, in milliseconds.
double kudlen_web_now();
// Hands control back to the browser until the clock reaches `until_ms`, or, with `for_key`, until
// a key is pressed. A close (the tab going away) wakes either at once.
void kudlen_web_sleep(double until_ms, bool for_key);
// Switches the speaker to `hertz` (0: off) at the moment `at_ms` of the clock.
void kudlen_web_speaker(double at_ms, int hertz);
// The save file has changed under its name: its `size` bytes at `bytes`, or none (`size` -1)
// when it is gone. The page keeps them in the browser's storage at once.
void kudlen_web_save_changed(const uint8_t* bytes, int size);
// The game has ended with `code`; `why` says why the graphics could not start, when they could not.
void kudlen_web_ended(int code, const char* why);
}
