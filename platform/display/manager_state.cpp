// manager_state.cpp: the iconic state of a surface from the window manager's word.
//
// ICCCM's WM_STATE is the manager's own record and decides where it exists; EWMH's
// _NET_WM_STATE_HIDDEN marks a minimized window even where the manager keeps it mapped (a
// compositing manager does). Where no manager keeps WM_STATE, an unmap that the program did
// not ask for is an iconify and the next map its restore. An unmap under WM_STATE Normal
// (a virtual desktop switched away, a frame being made) is no iconify. The keyboard focus
// given by the manager shows the window is on screen, whatever it said before, until it
// iconifies the window afresh: managers restore in several steps, in any order.
#include "display/manager_state.h"

namespace display {
namespace {

EventType Reconcile(ManagerState *s) {
  if (!s->wanted) {
    s->iconic = false;
    return EventType::None;
  }
  const bool now = SaysIconic(*s);
  if (now == s->iconic) return EventType::None;
  s->iconic = now;
  return now ? EventType::Iconified : EventType::Restored;
}

}  // namespace

bool SaysIconic(const ManagerState &s) {
  if (!s.wanted || s.activated) return false;
  if (s.hidden || s.wmState == ManagerState::WmState::Iconic) return true;
  if (s.wmState == ManagerState::WmState::Normal) return false;
  return !s.mapped && s.everMapped;
}

EventType NoteShown(ManagerState *s, bool shown) {
  s->wanted = shown;
  s->everMapped = shown && s->mapped;
  s->activated = false;
  return Reconcile(s);
}

EventType NoteMapped(ManagerState *s, bool mapped) {
  if (mapped == s->mapped) return EventType::None;
  s->mapped = mapped;
  if (mapped && s->wanted) s->everMapped = true;
  if (!mapped) s->activated = false;
  return Reconcile(s);
}

EventType NoteWmState(ManagerState *s, ManagerState::WmState wmState) {
  if (wmState == s->wmState) return EventType::None;
  s->wmState = wmState;
  if (wmState == ManagerState::WmState::Iconic) s->activated = false;
  return Reconcile(s);
}

EventType NoteHidden(ManagerState *s, bool hidden) {
  if (hidden == s->hidden) return EventType::None;
  s->hidden = hidden;
  if (hidden) s->activated = false;
  return Reconcile(s);
}

EventType NoteFocused(ManagerState *s) {
  if (!s->iconic || !s->mapped) return EventType::None;  // an unmapped window takes no focus
  s->activated = true;
  return Reconcile(s);
}

}  // namespace display
