// One desktop notification through the session bus's notification service
// (org.freedesktop.Notifications), sent with sd-bus. Only `kudlen --remind` opens the bus: the
// game itself starts where no session bus runs.
#pragma once

#include <string>

namespace kudlen::status {

// Sends the notification and waits for the service's answer. "" when it was taken, else why not
// (no session bus, no notification service, ...).
std::string SendDesktopNotification(const std::string& summary, const std::string& body);

}  // namespace kudlen::status
