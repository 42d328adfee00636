// A stand-in for the desktop's notification service, for the reminder's test on a private session
// bus: owns org.freedesktop.Notifications, answers every Notify with a new id and prints its
// summary, body and urgency hint on standard output, one line each, flushed. Prints "ready" once
// the name is owned; runs until killed.
#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

uint32_t next_id = 1;

int Notify(sd_bus_message* m, void*, sd_bus_error*) {
  const char *app, *icon, *summary, *body;
  uint32_t replaces;
  if (sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body) < 0) return -EINVAL;
  if (sd_bus_message_skip(m, "as") < 0) return -EINVAL;
  int urgency = -1;  // none given
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return -EINVAL;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* hint;
    if (sd_bus_message_read(m, "s", &hint) < 0) return -EINVAL;
    uint8_t byte;
    if (std::strcmp(hint, "urgency") == 0 && sd_bus_message_read(m, "v", "y", &byte) >= 0)
      urgency = byte;
    else if (sd_bus_message_skip(m, "v") < 0)
      return -EINVAL;
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  std::printf("summary: %s\nbody: %s\nurgency: %d\n", summary, body, urgency);
  std::fflush(stdout);
  return sd_bus_reply_method_return(m, "u", next_id++);
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", Notify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main() {
  sd_bus* bus = nullptr;
  int r = sd_bus_open_user(&bus);
  if (r >= 0)
    r = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/Notifications",
                                 "org.freedesktop.Notifications", kVtable, nullptr);
  if (r >= 0) r = sd_bus_request_name(bus, "org.freedesktop.Notifications", 0);
  if (r < 0) {
    std::fprintf(stderr, "notification service: %s\n", std::strerror(-r));
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    r = sd_bus_process(bus, nullptr);
    if (r < 0) return 1;
    if (r == 0 && sd_bus_wait(bus, UINT64_MAX) < 0) return 1;
  }
}
