#include "status/desktop/desktop_notification.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace kudlen::status {
namespace {

struct BusUnref {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
  void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};

constexpr uint64_t kAnswerWithinUs = 10 * 1000 * 1000;  // a service that hangs is given up

}  // namespace

std::string SendDesktopNotification(const std::string& summary, const std::string& body,
                                    uint8_t urgency) {
  sd_bus* raw_bus = nullptr;
  if (const int r = sd_bus_open_user(&raw_bus); r < 0)
    return std::string("no session bus: ") + std::strerror(-r);
  const std::unique_ptr<sd_bus, BusUnref> bus(raw_bus);
  sd_bus_set_method_call_timeout(bus.get(), kAnswerWithinUs);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* raw_reply = nullptr;
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
  // the hints name the desktop entry, so that the desktop shows the game's name and icon, and the
  // urgency.
  const int r = sd_bus_call_method(
      bus.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "Notify", &error, &raw_reply, "susssasa{sv}i", "Kudlen",
      uint32_t{0}, "kudlen", summary.c_str(), body.c_str(), 0, 2, "desktop-entry", "s", "kudlen",
      "urgency", "y", urgency, int32_t{-1});
  const std::unique_ptr<sd_bus_message, MessageUnref> reply(raw_reply);
  std::string why;
  if (r < 0)
    why = std::string("the notification service did not take it: ") +
          (error.message ? error.message : std::strerror(-r));
  sd_bus_error_free(&error);
  return why;
}

}  // namespace kudlen::status
