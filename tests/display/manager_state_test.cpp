// The iconic state of a surface from the window manager's word: each sequence of what the
// manager (or the program) did gives the events reported, in order.
#include "display/manager_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using display::EventType;
using display::ManagerState;
using WmState = ManagerState::WmState;
using Step = std::function<EventType(ManagerState *)>;

Step Shown(bool on) {
  return [on](ManagerState *s) { return display::NoteShown(s, on); };
}
Step Mapped(bool on) {
  return [on](ManagerState *s) { return display::NoteMapped(s, on); };
}
Step State(WmState state) {
  return [state](ManagerState *s) { return display::NoteWmState(s, state); };
}
Step Hidden(bool on) {
  return [on](ManagerState *s) { return display::NoteHidden(s, on); };
}
Step Focused() {
  return [](ManagerState *s) { return display::NoteFocused(s); };
}

const char *Name(EventType type) {
  switch (type) {
    case EventType::Iconified:
      return "Iconified";
    case EventType::Restored:
      return "Restored";
    default:
      return "?";
  }
}

TEST(ManagerStateTest, FollowsTheManagersWord) {
  struct Case {
    const char *what;
    std::vector<Step> steps;
    std::vector<std::string> events;
    bool iconic;
  } cases[] = {
      {"shown and managed", {Shown(true), Mapped(true), State(WmState::Normal)}, {}, false},
      {"a classic iconify and restore",
       {Shown(true), Mapped(true), State(WmState::Normal), State(WmState::Iconic), Mapped(false), Mapped(true),
        State(WmState::Normal)},
       {"Iconified", "Restored"},
       false},
      {"Iconic while mapped (a compositing manager)",
       {Shown(true), Mapped(true), State(WmState::Normal), Hidden(true), State(WmState::Iconic)},
       {"Iconified"},
       true},
      {"restored in steps: Normal first, hidden taken away last",
       {Shown(true), Mapped(true), State(WmState::Iconic), State(WmState::Normal), Hidden(false)},
       {"Iconified", "Restored"},
       false},
      {"_NET_WM_STATE_HIDDEN alone", {Shown(true), Mapped(true), Hidden(true), Hidden(false)},
       {"Iconified", "Restored"}, false},
      {"activated while Iconic, then its state follows",
       {Shown(true), Mapped(true), Hidden(true), State(WmState::Iconic), Focused(), State(WmState::Normal),
        Hidden(false)},
       {"Iconified", "Restored"},
       false},
      {"activated, then iconified afresh",
       {Shown(true), Mapped(true), State(WmState::Iconic), Focused(), State(WmState::Normal),
        State(WmState::Iconic)},
       {"Iconified", "Restored", "Iconified"},
       true},
      {"an unmapped window's focus proves nothing",
       {Shown(true), Mapped(true), State(WmState::Iconic), Mapped(false), Focused()}, {"Iconified"}, true},
      {"an unmap under WM_STATE Normal (another desktop) is no iconify",
       {Shown(true), Mapped(true), State(WmState::Normal), Mapped(false), Mapped(true)}, {}, false},
      {"no manager: an unmap that nobody asked for, then a map",
       {Shown(true), Mapped(true), Mapped(false), Mapped(true)}, {"Iconified", "Restored"}, false},
      {"not yet mapped once shown: no iconify", {Shown(true), Mapped(false)}, {}, false},
      {"hidden by the program: nothing reported",
       {Shown(true), Mapped(true), State(WmState::Iconic), Shown(false), Mapped(false),
        State(WmState::Withdrawn)},
       {"Iconified"},
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ManagerState state;
    std::vector<std::string> events;
    for (const Step &step : c.steps)
      if (EventType e = step(&state); e != EventType::None) events.push_back(Name(e));
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(state.iconic, c.iconic);
  }
}

}  // namespace
