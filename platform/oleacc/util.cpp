// util.cpp: ATK's AtkUtil for this layer: the root (the application object), the toolkit's
// name and version, and the global event listeners through which the bridge hears every
// object's signals ("Toolkit:Type:signal" becomes an emission hook on that type's signal).
// Key event listeners are left out: keys reach the program as they do without a reader.
#include <windows.h>

#include <map>

#include "oleacc/accessible.h"
#include "oleacc/oleacc.h"

namespace oleacc {
namespace {

struct Listener {
  guint signal;
  gulong hook;
};
std::map<guint, Listener> listeners;
guint lastListener = 0;

guint AddGlobalEventListener(GSignalEmissionHook listener, const gchar *eventType) {
  gchar **parts = g_strsplit(eventType, ":", 3);
  guint id = 0;
  // The two-part form ("window:create") is the old way of window events; the bridge then
  // asks for AtkWindow's signals, which the frames and dialogs emit.
  if (g_strv_length(parts) == 3) {
    GType type = g_type_from_name(parts[1]);
    guint signal = type ? g_signal_lookup(parts[2], type) : 0;
    if (signal) {
      gulong hook = g_signal_add_emission_hook(signal, 0, listener, nullptr, nullptr);
      id = ++lastListener;
      listeners[id] = Listener{signal, hook};
    }
  }
  g_strfreev(parts);
  return id;
}

void RemoveGlobalEventListener(guint id) {
  auto it = listeners.find(id);
  if (it == listeners.end()) return;
  g_signal_remove_emission_hook(it->second.signal, it->second.hook);
  listeners.erase(it);
}

AtkObject *GetRoot() { return Root(); }
const gchar *GetToolkitName() { return "winlayer"; }
const gchar *GetToolkitVersion() { return TAVRIK_VERSION; }

}  // namespace

void InstallUtil() {
  auto *util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
  util->add_global_event_listener = AddGlobalEventListener;
  util->remove_global_event_listener = RemoveGlobalEventListener;
  util->get_root = GetRoot;
  util->get_toolkit_name = GetToolkitName;
  util->get_toolkit_version = GetToolkitVersion;
  // Interface signals exist once an interface is initialised: the listeners look them up.
  for (GType iface : {ATK_TYPE_COMPONENT, ATK_TYPE_ACTION, ATK_TYPE_TEXT, ATK_TYPE_EDITABLE_TEXT,
                      ATK_TYPE_SELECTION, ATK_TYPE_VALUE, ATK_TYPE_WINDOW})
    g_type_default_interface_ref(iface);
}

}  // namespace oleacc
