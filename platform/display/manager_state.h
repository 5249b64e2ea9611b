// manager_state.h: whether a top-level surface is iconic, decided from what the window manager
// says of it (WM_STATE, _NET_WM_STATE_HIDDEN, its map state and the focus it gives), never
// from what the program asked. Both displays keep one per surface; no Xlib here.
#pragma once

#include "display/display.h"

namespace display {

struct ManagerState {
  // WM_STATE as the manager last set it; Absent while it has set none (or no manager runs).
  enum class WmState { Absent, Withdrawn, Normal, Iconic };

  bool wanted = false;      // shown by ShowSurface
  bool mapped = false;      // as the server last reported
  bool everMapped = false;  // mapped since ShowSurface last showed it
  WmState wmState = WmState::Absent;
  bool hidden = false;     // _NET_WM_STATE holds _NET_WM_STATE_HIDDEN
  bool activated = false;  // given the keyboard focus since the manager last iconified it
  bool iconic = false;     // as last reported (Iconified / Restored)
};

// What the manager's word makes of the surface now.
bool SaysIconic(const ManagerState &state);

// Each notes one word of the manager (or the program's show or hide) and returns Iconified or
// Restored when that flips the surface's state, else None. A hidden surface is never iconic
// and reports nothing.
EventType NoteShown(ManagerState *state, bool shown);
EventType NoteMapped(ManagerState *state, bool mapped);
EventType NoteWmState(ManagerState *state, ManagerState::WmState wmState);
EventType NoteHidden(ManagerState *state, bool hidden);
EventType NoteFocused(ManagerState *state);

}  // namespace display
