// msgbox_icons.h: the layer's own system icons (application, hand, question, exclamation,
// asterisk), 32 x 32, drawn in code. Shared by MessageBox and LoadIcon(NULL, IDI_*).
#pragma once

#include <windows.h>

namespace user {

// The shared icon for IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION or IDI_ASTERISK
// (and their aliases); null for any other name. The icons live as long as the process: callers
// never destroy them.
HICON SystemIcon(LPCSTR idi);

}  // namespace user
