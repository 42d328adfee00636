// The two key maps index the one PC keyboard table: the window (SDL's keys) and the page (the
// browser's keys) give the same codes for the same key and modifier, except where a front end
// keeps the key for itself.
#include "keyboard/pc_keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/web/keymap.h"
#include "platform/window/keymap.h"

namespace kudlen {
namespace {

struct Key {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  const char* dom_code;
  const char* dom_key;  // unshifted
  const char* dom_shifted_key;
};

constexpr Key kKeys[] = {
    {"F1", SDL_SCANCODE_F1, SDLK_F1, "F1", "F1", "F1"},
    {"F7", SDL_SCANCODE_F7, SDLK_F7, "F7", "F7", "F7"},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, "F10", "F10", "F10"},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, "F12", "F12", "F12"},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, "Home", "Home", "Home"},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, "ArrowLeft", "ArrowLeft", "ArrowLeft"},
    {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, "PageDown", "PageDown", "PageDown"},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, "Delete", "Delete", "Delete"},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, "Enter", "Enter", "Enter"},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "Escape", "Escape", "Escape"},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, "Backspace", "Backspace", "Backspace"},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, "Tab", "Tab", "Tab"},
    {"N", SDL_SCANCODE_N, SDLK_n, "KeyN", "n", "N"},
    {"X", SDL_SCANCODE_X, SDLK_x, "KeyX", "x", "X"},
    {"7", SDL_SCANCODE_7, SDLK_7, "Digit7", "7", "&"},
    {"comma", SDL_SCANCODE_COMMA, SDLK_COMMA, "Comma", ",", "<"},
};

struct Modifier {
  const char* name;
  uint16_t sdl;
  bool shift, ctrl, alt;
};

constexpr Modifier kModifiers[] = {
    {"", 0, false, false, false},
    {"Shift+", KMOD_LSHIFT, true, false, false},
    {"Ctrl+", KMOD_LCTRL, false, true, false},
    {"Alt+", KMOD_LALT, false, false, true},
};

TEST(PcKeyboard, TheWindowAndThePageGiveTheSameCodes) {
  int compared = 0;
  for (const Key& key : kKeys)
    for (const Modifier& m : kModifiers) {
      const std::string what = std::string(m.name) + key.name;
      const KeyPress w = window::MapKey(key.scancode, key.sym, m.sdl);
      const KeyPress b = web::MapKey(
          {key.dom_code, m.shift ? key.dom_shifted_key : key.dom_key, m.shift, m.ctrl, m.alt});
      // Each front end keeps some keys (full screen, the browser's menus, tabs and zoom): those
      // give no codes there.
      if (w.kind != KeyPress::kCodes || b.kind != KeyPress::kCodes) continue;
      EXPECT_EQ(b.codes, w.codes) << what;
      ++compared;
    }
  // Most keys are compared; only the few each front end keeps are not.
  EXPECT_GT(compared, int(std::size(kKeys) * std::size(kModifiers)) * 2 / 3);
}

}  // namespace
}  // namespace kudlen
