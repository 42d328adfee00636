/*
 * Turns SDL's controller events into the keys they stand for. Pads are opened and closed as they
 * come and go, and both maps are keyed by the joystick's instance id, which axis and removal
 * events carry. Buttons go through a fixed table; the stick presses a key once per push, judged
 * against the side remembered for its pad.
 */
#include "platform/window/gamepad.h"

#include "keyboard/key_codes.h"

namespace kudlen::window {
namespace {

constexpr KeyPress Char(uint8_t code) { return {KeyPress::kCodes, CharacterKey(code)}; }
constexpr KeyPress Ext(uint8_t second) { return {KeyPress::kCodes, ExtendedKey(second)}; }
constexpr KeyPress kEnter = Char(kKeyEnter), kEsc = Char(kKeyEsc), kSpace = Char(kKeySpace);
constexpr KeyPress kF1 = Ext(kKeyF1), kLeft = Ext(kKeyLeft), kRight = Ext(kKeyRight),
                   kUp = Ext(kKeyUp), kDown = Ext(kKeyDown);

struct ButtonRow {
  SDL_GameControllerButton button;
  KeyPress key;
};

constexpr ButtonRow kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kRight},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kUp},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kDown},
    {SDL_CONTROLLER_BUTTON_A, kEnter},        {SDL_CONTROLLER_BUTTON_START, kEsc},
    {SDL_CONTROLLER_BUTTON_BACK, kF1},
};

KeyPress ButtonKey(int button) {
  for (const ButtonRow& row : kButtons)
    if (row.button == button) return row.key;
  return kSpace;
}

}  // namespace

Gamepads::~Gamepads() { CloseAll(); }

// Empties the maps as well as closing the pads, so the destructor's call after an explicit one
// closes nothing twice.
void Gamepads::CloseAll() {
  for (auto& [id, pad] : open_) SDL_GameControllerClose(pad);
  open_.clear();
  stick_.clear();
}

std::optional<KeyPress> Gamepads::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:  // `which` is the device index here
      if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (open_.contains(id)) {
          SDL_GameControllerClose(pad);  // announced twice: keep the one reference
        } else {
          open_[id] = pad;
        }
      }
      return std::nullopt;
    case SDL_CONTROLLERDEVICEREMOVED:  // and the instance id here
      if (auto it = open_.find(event.cdevice.which); it != open_.end()) {
        SDL_GameControllerClose(it->second);
        open_.erase(it);
      }
      stick_.erase(event.cdevice.which);
      return std::nullopt;
    case SDL_CONTROLLERBUTTONDOWN:
      return ButtonKey(event.cbutton.button);
    case SDL_CONTROLLERAXISMOTION: {
      if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) return std::nullopt;
      const int value = event.caxis.value;
      // A pad's first reading starts from 0. Between the two thresholds the side stays as it was,
      // so a trembling stick does not repeat: 16500 gives Right, 15000 and then 16200 give
      // nothing, and after 7999 the next 16000 gives Right again.
      int& side = stick_[event.caxis.which];
      if (side != 0 && value > -kStickRelease && value < kStickRelease) side = 0;
      // Tested against this side only, not for the middle: a stick thrown from right to left
      // between two readings still gives Left.
      if (side != -1 && value <= -kStickPress) {
        side = -1;
        return kLeft;
      }
      if (side != 1 && value >= kStickPress) {
        side = 1;
        return kRight;
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace kudlen::window
