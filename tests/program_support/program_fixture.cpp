// The program's test fixture: start-up, the queue, message boxes and the pointer.
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "display/headless/headless.h"
#include "fake_dirarada.h"
#include "search.h"
#include "progman.h"
#include "statusbar.h"
#include "tavrik.h"
#include "user32/dialog_internal.h"

namespace program {
namespace {

// The state is global because a timer callback gets no pointer to a test's own data.
std::vector<ShownBox> shown;
std::vector<int> answers;
std::vector<DialogAction> dialogActions;
std::vector<std::string> dialogsSeen;
// Windows already handed over, so that later ticks leave them alone.
std::set<HWND> handled;
std::map<HWND, int> stuckTicks;
UINT_PTR answerTimer = 0;

// Everything is recorded before the click, because the click ends the box. The message is read
// from the box's first child window.
void AnswerBox(HWND box) {
  ShownBox seen;
  char text[1024] = "";
  GetWindowText(box, text, sizeof text);
  seen.caption = text;
  text[0] = '\0';
  HWND label = GetWindow(box, GW_CHILD);
  if (label) GetWindowText(label, text, sizeof text);
  seen.text = text;
  user::IsMessageBox(box, &seen.type);
  seen.owner = GetWindow(box, GW_OWNER);
  shown.push_back(seen);
  // Without an answer given: Cancel, or No, or OK, whichever the box has.
  int answer = GetDlgItem(box, IDCANCEL) ? IDCANCEL : GetDlgItem(box, IDNO) ? IDNO : IDOK;
  if (!answers.empty()) {
    answer = answers.front();
    answers.erase(answers.begin());
  }
  Click(box, answer);
}

// Runs inside the modal loop of a box or dialog: hands it, once, to its answer or action.
void CALLBACK AnswerOpenWindow(HWND, UINT, UINT_PTR, DWORD) {
  HWND active = GetActiveWindow();
  // A disabled window has a further modal window open over it, so it is not the one to answer.
  if (!active || active == MainDialog || !IsWindowEnabled(active)) return;
  char className[32] = "";
  GetClassName(active, className, sizeof className);
  // "#32770" is the window class of dialogs and message boxes alike; other active windows are left
  // alone.
  if (lstrcmp(className, "#32770") != 0) return;
  // Ticks count only while the dialog is active and enabled, so one waiting behind a nested dialog
  // does not run out of time. At 5 ms a tick, 400 are about two seconds; testing for equality
  // reports it once.
  if (handled.count(active)) {
    // An action that left its dialog open would hang the test: end it, and say so.
    if (++stuckTicks[active] == 400) {
      ADD_FAILURE() << "a dialog was left open by its action";
      EndDialog(active, IDCANCEL);
    }
    return;
  }
  // Marked before the action runs: an action can open another dialog, whose modal loop calls this
  // function again.
  handled.insert(active);
  if (user::IsMessageBox(active, nullptr)) {
    AnswerBox(active);
    return;
  }
  char caption[256] = "";
  GetWindowText(active, caption, sizeof caption);
  dialogsSeen.push_back(caption);
  if (dialogActions.empty()) {
    Click(active, IDCANCEL);
    return;
  }
  // Taken off the list before it runs, so that a dialog opened by this action gets the next one,
  // or the one HandleNext puts in front.
  DialogAction action = dialogActions.front();
  dialogActions.erase(dialogActions.begin());
  action(active);
}

}  // namespace

// With a button, the call returns after the command is handled, nested dialogs included. The
// posted command is handled only later, by the loop that takes it from the queue.
void Click(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button)
    SendMessage(button, BM_CLICK, 0, 0);
  else
    PostMessage(dialog, WM_COMMAND, id, 0);
}

void HandleDialogs(std::vector<DialogAction> actions) { dialogActions = std::move(actions); }
void HandleNext(DialogAction action) { dialogActions.insert(dialogActions.begin(), std::move(action)); }
std::vector<std::string> &Dialogs() { return dialogsSeen; }

// -1 means that no quit message has been seen since the last start.
int QuitCode = -1;

std::vector<ShownBox> &Boxes() { return shown; }
void ForgetBoxes() { shown.clear(); }
void AnswerBoxes(std::vector<int> next) { answers = std::move(next); }

void StartAnswering() {
  // One timer serves the whole process; it has no window, so whichever loop dispatches messages
  // runs the callback.
  if (!answerTimer) answerTimer = SetTimer(NULL, 0, 5, AnswerOpenWindow);
}

// Answers and dialog actions are not reset here, so a test can give them in BeforeStart for boxes
// that start-up itself shows.
bool StartMainDialog() {
  static bool registered = false;
  HINSTANCE instance = GetModuleHandle(NULL);
  ProgramInstance = instance;
  IconWidth = (WORD)GetSystemMetrics(SM_CXICON);
  IconHeight = (WORD)GetSystemMetrics(SM_CYICON);
  DialogBaseUnitX = 0;
  AddRunning = SearchRunning = ConfirmEach = ShowIcons = AllSelected = ReadyShown = 0;
  LastHelpId = NO_HELP_ID;
  EmptyFoundTable();
  GroupTable.Count = 0;
  shown.clear();
  dialogsSeen.clear();
  handled.clear();
  stuckTicks.clear();
  QuitCode = -1;
  // Must come before the main window is created, or a modal box during start-up would wait
  // forever.
  StartAnswering();
  // Window classes last as long as the process, so a second registration would fail; a failed one
  // is tried again at the next start.
  if (!registered) registered = RegisterStatusClasses(instance);
  return registered && CreateMainWindow(instance);
}

void EndMainDialog() {
  if (MainDialog) DestroyWindow(MainDialog);
  MainDialog = NULL;
  StatusLine = NULL;
  MSG message;
  // Messages are removed without being dispatched, so a leftover quit message cannot end the next
  // test's loop.
  while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
  }
  answers.clear();
  dialogActions.clear();
}

bool RunQueue() {
  MSG message;
  while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      QuitCode = (int)message.wParam;
      return true;
    }
    // A message that IsDialogMessage has handled, such as a Tab key, must not be dispatched a
    // second time.
    if (!MainDialog || !IsDialogMessage(MainDialog, &message)) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  }
  return false;
}

void PointAt(HWND window, int x, int y) {
  POINT point = {x, y};
  // The injected pointer position is in screen coordinates.
  ClientToScreen(window, &point);
  display::headless::InjectPointerMove(point.x, point.y);
  RunQueue();
}

std::string StatusText() {
  char text[256] = "";
  GetWindowText(StatusLine, text, sizeof text);
  return text;
}

void MainDialogTest::SetUp() {
  // The order matters: a reset after BeforeStart would wipe its settings, and start-up reads them.
  // The queue is run last so that messages posted during start-up are handled before the test
  // begins.
  fake_dirarada::Reset();
  BeforeStart();
  ASSERT_TRUE(StartMainDialog());
  RunQueue();
}

HWND MainDialogTest::Item(int id) { return GetDlgItem(MainDialog, id); }

std::string MainDialogTest::Text(int id) {
  char text[512] = "";
  GetDlgItemText(MainDialog, id, text, sizeof text);
  return text;
}

}  // namespace program
