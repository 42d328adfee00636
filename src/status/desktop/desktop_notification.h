// One desktop notification through the session bus's notification service
// (org.freedesktop.Notifications), sent with sd-bus. Only `kudlen --remind` opens the bus: the
// game itself starts where no session bus runs.
#pragma once

#include <cstdint>
#include <string>

namespace kudlen::status {

// Sends the notification with its urgency (0 low, 1 normal, 2 critical: the desktop keeps a
// critical one on the screen until it is dismissed) and waits for the service's answer. "" when it
// was taken, else why not (no session bus, no notification service, ...).
std::string SendDesktopNotification(const std::string& summary, const std::string& body,
                                    uint8_t urgency);

}  // namespace kudlen::status
