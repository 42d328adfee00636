#include "status/desktop/desktop_notification.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>

namespace kudlen::status {
namespace {

struct BusUnref {
  // No flush: the call has had its answer, or the bus is given up (a flush would wait on it).
  void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
struct MessageUnref {
  void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};

// A bus or a service that hangs is given up: the connection, its handshake and the call together
// take no longer than this.
constexpr uint64_t kAnswerWithinUs = 10 * 1000 * 1000;

uint64_t NowUs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return uint64_t(t.tv_sec) * 1000000 + uint64_t(t.tv_nsec) / 1000;
}

// Waits until the bus has made its connection and its handshake, until `deadline` at most (the
// library's own bound for the handshake is 90 s). Empty when it is ready, else why not.
std::string WaitUntilReady(sd_bus* bus, uint64_t deadline) {
  for (;;) {
    int r = sd_bus_is_ready(bus);
    if (r > 0) return "";
    if (r == 0) r = sd_bus_process(bus, nullptr);
    if (r > 0) continue;
    if (r < 0) return std::string("the session bus: ") + std::strerror(-r);
    const uint64_t now = NowUs();
    if (now >= deadline) return "the session bus did not answer within 10 s";
    r = sd_bus_wait(bus, deadline - now);
    if (r < 0) return std::string("the session bus: ") + std::strerror(-r);
  }
}

}  // namespace

std::string SendDesktopNotification(const std::string& summary, const std::string& body,
                                    uint8_t urgency) {
  sd_bus* raw_bus = nullptr;
  if (const int r = sd_bus_open_user(&raw_bus); r < 0)
    return std::string("no session bus: ") + std::strerror(-r);
  const std::unique_ptr<sd_bus, BusUnref> bus(raw_bus);
  const uint64_t deadline = NowUs() + kAnswerWithinUs;
  if (std::string why = WaitUntilReady(bus.get(), deadline); !why.empty()) return why;
  const uint64_t now = NowUs();
  sd_bus_set_method_call_timeout(bus.get(), deadline > now ? deadline - now : 1);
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
