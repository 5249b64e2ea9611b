// Telling the desktops about a run of changes: the merge file's time, the desktop-file
// database, KDE's service cache, the icon theme cache and GNOME's application folders.
// Changes are noted as they happen and refreshed once the run ends: after a quiet time, or
// at disconnect, so that a run of thousands of adds runs each tool once.
#pragma once

#include <string>

#include "dirarada/store.h"

namespace dirarada {

// Notes that a group of the root was made, changed or deleted. Runs nothing.
void NoteChange(const Root &root, const std::string &groupId);

// Refreshes now for every change noted so far (at disconnect).
void RefreshNow();

// For tests: the quiet time after which a run of changes counts as ended, and the time a
// tool may take before it is killed.
void SetRefreshTiming(int quietMs, int toolTimeoutMs);

// True when the current desktop ($XDG_CURRENT_DESKTOP, a list) includes `name`.
bool DesktopIs(const char *name);

// The GVariant text of a string array, and its reading back (false when the text is not
// exactly such an array).
std::string StringArrayText(const std::vector<std::string> &items);
bool ParseStringArray(const std::string &text, std::vector<std::string> *items);

}  // namespace dirarada
