// The program's test fixture: start-up, the queue, message boxes and the pointer.
#include "program_fixture.h"

#include "display/headless/headless.h"
#include "fake_dirarada.h"
#include "search.h"
#include "progman.h"
#include "statusbar.h"
#include "tavrik.h"
#include "user32/dialog_internal.h"

namespace program {
namespace {

std::vector<ShownBox> shown;
std::vector<int> answers;
UINT_PTR answerTimer = 0;
HWND lastAnswered = nullptr;

HWND OpenMessageBox() {
  HWND active = GetActiveWindow();
  return user::IsMessageBox(active, nullptr) ? active : nullptr;
}

// Runs inside the modal loop of a box: records it and answers it.
void CALLBACK AnswerOpenBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = OpenMessageBox();
  if (!box || box == lastAnswered) return;
  lastAnswered = box;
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
  int answer = IDCANCEL;
  if (!answers.empty()) {
    answer = answers.front();
    answers.erase(answers.begin());
  }
  HWND button = GetDlgItem(box, answer);
  if (button)
    SendMessage(button, BM_CLICK, 0, 0);
  else
    PostMessage(box, WM_COMMAND, answer, 0);
}

}  // namespace

int QuitCode = -1;

std::vector<ShownBox> &Boxes() { return shown; }
void ForgetBoxes() { shown.clear(); }
void AnswerBoxes(std::vector<int> next) { answers = std::move(next); }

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
  lastAnswered = nullptr;
  QuitCode = -1;
  if (!answerTimer) answerTimer = SetTimer(NULL, 0, 5, AnswerOpenBox);
  if (!registered) registered = RegisterStatusClasses(instance);
  return registered && CreateMainWindow(instance);
}

void EndMainDialog() {
  if (MainDialog) DestroyWindow(MainDialog);
  MainDialog = NULL;
  StatusLine = NULL;
  MSG message;
  while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
  }
  answers.clear();
}

bool RunQueue() {
  MSG message;
  while (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      QuitCode = (int)message.wParam;
      return true;
    }
    if (!MainDialog || !IsDialogMessage(MainDialog, &message)) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  }
  return false;
}

void PointAt(HWND window, int x, int y) {
  POINT point = {x, y};
  ClientToScreen(window, &point);
  display::headless::InjectPointerMove(point.x, point.y);
  RunQueue();
}

std::string StatusText() {
  char text[256] = "";
  GetWindowText(StatusLine, text, sizeof text);
  return text;
}

}  // namespace program
