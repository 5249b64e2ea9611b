// WinEvents: what the core and the controls report through NotifyWinEvent (made, shown, focused,
// renamed, enabled, hidden, destroyed; a check, an edit's text, a list's items and selection),
// the event range of a hook, and a hook that unhooks while it is being called.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "user_fixture.h"

namespace {

struct Event {
  DWORD event;
  HWND hwnd;
  LONG object;
  LONG child;
  bool operator==(const Event &) const = default;
};
std::vector<Event> events;

void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject, LONG idChild, DWORD, DWORD) {
  events.push_back(Event{event, hwnd, idObject, idChild});
}

class WinEventTest : public usertest::UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Record, 0, 0, WINEVENT_INCONTEXT);
    ASSERT_NE(hook, nullptr);
    events.clear();
  }
  void TearDown() override {
    UnhookWinEvent(hook);
    UserTest::TearDown();
  }
  // The events of `hwnd` only, with `event` among `which`.
  std::vector<Event> Of(HWND hwnd, std::vector<DWORD> which = {}) {
    std::vector<Event> out;
    for (const Event &e : events)
      if (e.hwnd == hwnd && (which.empty() || std::find(which.begin(), which.end(), e.event) != which.end()))
        out.push_back(e);
    return out;
  }
  HWINEVENTHOOK hook = nullptr;
};

TEST_F(WinEventTest, TheCoreReportsAWindowsLife) {
  HWND top = usertest::MakeTop("Top", WS_OVERLAPPEDWINDOW, 10, 10, 200, 150);
  HWND child = CreateWindowEx(0, "Button", "&Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 60, 20, top,
                              reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ShowWindow(top, SW_SHOW);
  SetFocus(child);
  SetWindowText(child, "&Stop");
  EnableWindow(child, FALSE);
  EnableWindow(child, FALSE);  // no change, no event
  ShowWindow(child, SW_HIDE);
  DestroyWindow(child);
  std::vector<Event> want = {
      {EVENT_OBJECT_CREATE, child, OBJID_WINDOW, CHILDID_SELF},
      {EVENT_OBJECT_SHOW, child, OBJID_WINDOW, CHILDID_SELF},
      {EVENT_OBJECT_FOCUS, child, OBJID_CLIENT, CHILDID_SELF},
      {EVENT_OBJECT_NAMECHANGE, child, OBJID_WINDOW, CHILDID_SELF},
      {EVENT_OBJECT_STATECHANGE, child, OBJID_WINDOW, CHILDID_SELF},
      {EVENT_OBJECT_HIDE, child, OBJID_WINDOW, CHILDID_SELF},
      {EVENT_OBJECT_DESTROY, child, OBJID_WINDOW, CHILDID_SELF},
  };
  EXPECT_EQ(Of(child), want);
  EXPECT_EQ(Of(top, {EVENT_SYSTEM_FOREGROUND}), (std::vector<Event>{{EVENT_SYSTEM_FOREGROUND, top, OBJID_WINDOW, 0}}));
}

TEST_F(WinEventTest, ControlsReportChecksTextsItemsAndSelection) {
  HWND top = usertest::MakeTop("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  HWND check = CreateWindowEx(0, "Button", "Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 5, 5, 80, 20, top,
                              nullptr, nullptr, nullptr);
  HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 5, 30, 80, 20, top, nullptr, nullptr, nullptr);
  HWND list = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_MULTIPLESEL | LBS_HASSTRINGS, 5, 60, 80, 80,
                             top, nullptr, nullptr, nullptr);
  events.clear();
  SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);  // already checked: no event
  SetWindowText(edit, "abc");
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
  SendMessage(list, LB_SETSEL, TRUE, 1);
  SendMessage(list, LB_SETSEL, FALSE, 1);
  SendMessage(list, LB_DELETESTRING, 0, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(Of(check), (std::vector<Event>{{EVENT_OBJECT_STATECHANGE, check, OBJID_CLIENT, 0}}));
  EXPECT_EQ(Of(edit, {EVENT_OBJECT_VALUECHANGE}), (std::vector<Event>{{EVENT_OBJECT_VALUECHANGE, edit, OBJID_CLIENT, 0}}));
  std::vector<Event> want = {
      {EVENT_OBJECT_CREATE, list, OBJID_CLIENT, 1},
      {EVENT_OBJECT_CREATE, list, OBJID_CLIENT, 2},
      {EVENT_OBJECT_SELECTIONADD, list, OBJID_CLIENT, 2},
      {EVENT_OBJECT_SELECTIONREMOVE, list, OBJID_CLIENT, 2},
      {EVENT_OBJECT_DESTROY, list, OBJID_CLIENT, 1},
      {EVENT_OBJECT_REORDER, list, OBJID_CLIENT, CHILDID_SELF},
  };
  EXPECT_EQ(Of(list), want);
}

HWINEVENTHOOK selfRemoving = nullptr;
int selfRemovingCalls = 0;
void CALLBACK UnhookOnFirstCall(HWINEVENTHOOK hook, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
  ++selfRemovingCalls;
  UnhookWinEvent(hook);
}

TEST_F(WinEventTest, RangesOwnThreadAndUnhookingInsideTheCall) {
  std::vector<Event> seenBefore = events;
  HWINEVENTHOOK nameOnly = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, Record, 0, 0,
                                           WINEVENT_OUTOFCONTEXT);
  HWINEVENTHOOK skipsUs =
      SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, Record, 0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  selfRemoving = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, UnhookOnFirstCall, 0, 0, WINEVENT_INCONTEXT);
  ASSERT_NE(nameOnly, nullptr);
  ASSERT_NE(skipsUs, nullptr);
  EXPECT_EQ(SetWinEventHook(EVENT_OBJECT_HIDE, EVENT_OBJECT_SHOW, nullptr, Record, 0, 0, 0), nullptr);  // min > max
  HWND top = usertest::MakeTop("Top", WS_OVERLAPPEDWINDOW, 10, 10, 200, 150);
  events.clear();
  SetWindowText(top, "Renamed");
  ShowWindow(top, SW_SHOW);
  // The fixture's hook hears both; the name-only hook the name; the skipping hook nothing.
  EXPECT_EQ(Of(top, {EVENT_OBJECT_NAMECHANGE}).size(), 2u);
  EXPECT_EQ(Of(top, {EVENT_OBJECT_SHOW}).size(), 1u);
  EXPECT_EQ(selfRemovingCalls, 1);
  EXPECT_TRUE(UnhookWinEvent(nameOnly));
  EXPECT_TRUE(UnhookWinEvent(skipsUs));
  EXPECT_FALSE(UnhookWinEvent(nameOnly));
}

}  // namespace
