// The gamepad: SDL's controller events in, the keys they stand for out, as the keyboard buffer
// gets them.
#include "platform/window/gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/window/keymap.h"

namespace kudlen::window {
namespace {

// Feeds SDL controller events to Gamepads::Handle and compares the key press that comes back, or
// the lack of one, with the expected one. The first two tests build their events by hand and do
// not start SDL, while the last takes them from SDL's own queue with a virtual pad. Gamepads
// carries a stick's state from one event to the next, so each table row gets a fresh object.
constexpr KeyPress Char(int c) { return {KeyPress::kCodes, CharacterKey(uint8_t(c))}; }
constexpr KeyPress Ext(int second) { return {KeyPress::kCodes, ExtendedKey(uint8_t(second))}; }

SDL_Event Button(SDL_GameControllerButton button, bool down = true, SDL_JoystickID pad = 0) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = uint8_t(button);
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// SDL reports an axis as a signed 16-bit number, so value must lie from -32768 to 32767. The cast
// would turn 40000 into -25536, a push the other way.
SDL_Event Axis(SDL_GameControllerAxis axis, int value, SDL_JoystickID pad = 0) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = uint8_t(axis);
  e.caxis.value = int16_t(value);
  return e;
}

SDL_Event Unplugged(SDL_JoystickID pad) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = pad;
  return e;
}

// A nonzero code shows as itself, "13", and a two-code key as "0, 75". The stick and virtual pad
// tests compare these strings, so the format is part of what they expect.
std::string Show(const std::optional<KeyPress>& k) {
  if (!k) return "nothing";
  if (k->kind != KeyPress::kCodes) return "not a key";
  return k->codes.code ? std::to_string(k->codes.code) : "0, " + std::to_string(k->codes.second);
}

TEST(Gamepad, EachButtonGivesItsKey) {
  struct Case {
    const char* name;
    SDL_Event event;
    std::optional<KeyPress> want;
  };
  const Case cases[] = {
      {"D-pad left", Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Ext(75)},
      {"D-pad right", Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Ext(77)},
      {"D-pad up", Button(SDL_CONTROLLER_BUTTON_DPAD_UP), Ext(72)},
      {"D-pad down", Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), Ext(80)},
      {"A", Button(SDL_CONTROLLER_BUTTON_A), Char(13)},
      {"Start", Button(SDL_CONTROLLER_BUTTON_START), Char(27)},
      {"Back", Button(SDL_CONTROLLER_BUTTON_BACK), Ext(59)},
      // Any other button is a key that passes a waiting picture and does nothing in the menu.
      {"B", Button(SDL_CONTROLLER_BUTTON_B), Char(32)},
      {"X", Button(SDL_CONTROLLER_BUTTON_X), Char(32)},
      {"Y", Button(SDL_CONTROLLER_BUTTON_Y), Char(32)},
      {"Guide", Button(SDL_CONTROLLER_BUTTON_GUIDE), Char(32)},
      {"left shoulder", Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), Char(32)},
      {"right stick pressed", Button(SDL_CONTROLLER_BUTTON_RIGHTSTICK), Char(32)},
      // A press is one key; letting go is none.
      {"A let go", Button(SDL_CONTROLLER_BUTTON_A, false), std::nullopt},
      {"right stick moved", Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767), std::nullopt},
      {"left stick down", Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767), std::nullopt},
      {"a trigger", Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767), std::nullopt},
  };
  for (const Case& c : cases) {
    Gamepads pads;
    const std::optional<KeyPress> got = pads.Handle(c.event);
    EXPECT_EQ(got, c.want) << c.name << ": got " << Show(got) << ", want " << Show(c.want);
  }
  // N, which gives up the pet, is on no button.
  Gamepads pads;
  // This also reaches buttons the table leaves out, such as the right shoulder. ASSERT_TRUE must
  // come before the reads through got, which are undefined on an empty optional.
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    const std::optional<KeyPress> got = pads.Handle(Button(SDL_GameControllerButton(b)));
    ASSERT_TRUE(got);
    EXPECT_NE(got->codes.code, 'N');
    EXPECT_NE(got->codes.code, 'n');
    EXPECT_NE(got->codes.second, 110) << "Alt+F7 acts as n";
  }
}

TEST(Gamepad, TheLeftStickPressesLeftOrRightOncePerPush) {
  const auto kX = SDL_CONTROLLER_AXIS_LEFTX;
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<std::string> want;
  };
  // The rows bound two levels. 15999 presses nothing and 20000 does; after a press, a return to
  // 10000 still counts as pushed, while -5000 lets the stick press again. Going straight to the
  // other side needs no stop in the middle: 32767 and then -32768 give right and left.
  const Case cases[] = {
      {"a push to the right, held and let go",
       {Axis(kX, 3000), Axis(kX, 20000), Axis(kX, 32767), Axis(kX, 17000), Axis(kX, 0)},
       {"0, 77"}},
      {"two pushes to the left",
       {Axis(kX, -20000), Axis(kX, -5000), Axis(kX, -20000)},
       {"0, 75", "0, 75"}},
      {"not back to the middle: no second press",
       {Axis(kX, 20000), Axis(kX, 10000), Axis(kX, 20000)},
       {"0, 77"}},
      {"from right straight over to left", {Axis(kX, 32767), Axis(kX, -32768)}, {"0, 77", "0, 75"}},
      {"two pads, each its own stick",
       {Axis(kX, 20000, 1), Axis(kX, 20000, 2), Axis(kX, 20000, 1)},
       {"0, 77", "0, 77"}},
      {"a pad unplugged with its stick pushed, plugged again",
       {Axis(kX, 20000, 1), Unplugged(1), Axis(kX, 20000, 1)},
       {"0, 77", "0, 77"}},
      {"never pushed far enough", {Axis(kX, 15999), Axis(kX, -15999)}, {}},
  };
  for (const Case& c : cases) {
    Gamepads pads;
    std::vector<std::string> got;
    for (const SDL_Event& e : c.events)
      if (std::optional<KeyPress> k = pads.Handle(e)) got.push_back(Show(k));
    EXPECT_EQ(got, c.want) << c.name;
  }
}

// SDL's own virtual gamepad, plugged in and out while the game runs: the pad is opened when SDL
// announces it, its buttons reach the keys, and it is let go when it is unplugged.
TEST(Gamepad, APadPluggedInWhilePlayingIsOpenedAndItsButtonsAreKeys) {
  // Must come before SDL_Init, which would otherwise install SDL's handlers for SIGINT and SIGTERM
  // and turn those signals into quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  Gamepads pads;
  std::vector<std::string> keys;
  // The update turns the pads' present state into events, and the loop then empties the queue.
  // keys grows over all the pumps, so it holds the presses in order.
  const auto pump = [&] {
    SDL_GameControllerUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (std::optional<KeyPress> k = pads.Handle(e)) keys.push_back(Show(k));
  };
  pump();
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  pump();  // announced: the pad is opened
  EXPECT_EQ(pads.open_count(), 1u);
  // Attaching gave a device index, so it is first turned into an instance id. SDL finds a joystick
  // by that id only while it is open, and this test opens none itself, so the pad must have been
  // opened by Handle.
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(joystick, nullptr) << "the pad plugged in was not opened";
  // This sets only the virtual state, which SDL reads at the next update. Press and release need a
  // pump between them, or the update would find the button up and report no press.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  pump();
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -30000);
  pump();
  EXPECT_EQ(keys, (std::vector<std::string>{"13", "0, 75"}));
  SDL_JoystickDetachVirtual(index);
  pump();  // unplugged: let go
  EXPECT_EQ(pads.open_count(), 0u);
  pads.CloseAll();
  SDL_Quit();
}

}  // namespace
}  // namespace kudlen::window
