// bridge.cpp: starting the accessibility library: the check for an accessibility bus, the
// at-spi2-atk bridge, and GLib's main context run inside the display's wait (display.h's
// LoopSource), so that the bridge's D-Bus traffic and the library's deferred work are served
// while the program waits for input or peeks at its queue.
#include <windows.h>

#include <dbus/dbus.h>

#include <atk-bridge.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "oleacc/accessible.h"
#include "oleacc/oleacc.h"

namespace oleacc {
namespace {

// GLib's default main context, one turn per wait of the display.
class MainContextSource : public display::LoopSource {
 public:
  void Prepare(std::vector<pollfd> *fds, int *timeoutMs) override {
    GMainContext *context = g_main_context_default();
    if (!acquired_) acquired_ = g_main_context_acquire(context);
    gboolean ready = g_main_context_prepare(context, &priority_);
    gint timeout = -1;
    polled_.resize(8);
    gint n;
    while ((n = g_main_context_query(context, priority_, &timeout, polled_.data(), static_cast<gint>(polled_.size()))) >
           static_cast<gint>(polled_.size()))
      polled_.resize(static_cast<size_t>(n));
    polled_.resize(static_cast<size_t>(n));
    for (const GPollFD &p : polled_) fds->push_back(pollfd{p.fd, static_cast<short>(p.events), 0});
    if (ready) timeout = 0;
    if (timeout >= 0 && (*timeoutMs < 0 || timeout < *timeoutMs)) *timeoutMs = timeout;
  }

  void Dispatch(const pollfd *fds, size_t count) override {
    GMainContext *context = g_main_context_default();
    for (size_t i = 0; i < polled_.size() && i < count; ++i) polled_[i].revents = static_cast<gushort>(fds[i].revents);
    if (g_main_context_check(context, priority_, polled_.data(), static_cast<gint>(polled_.size())))
      g_main_context_dispatch(context);
  }

 private:
  bool acquired_ = false;
  gint priority_ = 0;
  std::vector<GPollFD> polled_;
};

MainContextSource loop;
bool installed = false;
int started = 0;  // 0 not tried, 1 running, -1 not started

bool Set(const char *name) {
  const char *value = std::getenv(name);
  return value && *value;
}

// Whether the session bus at `address` has an accessibility bus running now. It is asked
// not to start one: a session without a reader stays as it is.
bool AccessibilityBusRunning(const char *address) {
  if (std::strncmp(address, "autolaunch:", 11) == 0) return false;  // it would start a bus
  DBusError error;
  dbus_error_init(&error);
  DBusConnection *bus = dbus_connection_open_private(address, &error);
  bool running = false;
  if (bus && dbus_bus_register(bus, &error)) {
    DBusMessage *call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    if (call) {
      dbus_message_set_auto_start(call, FALSE);
      DBusMessage *reply = dbus_connection_send_with_reply_and_block(bus, call, 2000, &error);
      const char *a11y = nullptr;
      running = reply && dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &a11y, DBUS_TYPE_INVALID) && a11y && *a11y;
      if (reply) dbus_message_unref(reply);
      dbus_message_unref(call);
    }
  }
  if (bus) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
  }
  dbus_error_free(&error);
  return running;
}

}  // namespace

void Install() {
  if (installed) return;
  installed = true;
  InstallUtil();
  SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, OnWinEvent, 0, 0, WINEVENT_INCONTEXT);
  display::SetLoopSource(&loop);
}

bool Start() {
  if (started) return started == 1;
  started = -1;
  if (const char *off = std::getenv("NO_AT_BRIDGE"); off && std::strcmp(off, "1") == 0) return false;
  bool bus = Set("AT_SPI_BUS_ADDRESS");
  if (!bus && Set("DBUS_SESSION_BUS_ADDRESS")) bus = AccessibilityBusRunning(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
  if (!bus) return false;
  Install();
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) return false;
  started = 1;
  return true;
}

}  // namespace oleacc
