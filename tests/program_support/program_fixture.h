// The program's tests: its start-up run headless up to the message loop, the loop's work done
// on demand, message boxes answered as a user would, and pointer moves over the main dialog.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace program {

struct ShownBox {
  std::string caption;
  std::string text;
  UINT type = 0;  // buttons and icon
  HWND owner = nullptr;
};

// The message boxes shown since the last StartMainDialog (or ForgetBoxes), in order.
std::vector<ShownBox> &Boxes();
void ForgetBoxes();
// The next boxes are answered with these button IDs, in order, by a click on the button. A box
// that comes when no answer is left is answered with Cancel, No or OK, whichever it has, so
// that a test never hangs.
void AnswerBoxes(std::vector<int> answers);

// Dialogs other than message boxes that the program runs modally (confirm, add item, details):
// each is handed, as it appears, to the next action given here, which works its controls and
// ends it (Click). A dialog that comes when no action is left is ended with Cancel. Actions run
// inside the dialog's modal loop; a click that opens a further dialog returns once that one has
// been handled and closed.
using DialogAction = std::function<void(HWND dialog)>;
void HandleDialogs(std::vector<DialogAction> actions);
// Puts an action before the others: for the dialog that the action running now opens.
void HandleNext(DialogAction action);
// The captions of the dialogs handed to actions, in order.
std::vector<std::string> &Dialogs();
// A click on a dialog's button (a command of its ID when it has no such button).
void Click(HWND dialog, int id);

// Starts answering boxes and dialogs without a main dialog (StartMainDialog does it too).
void StartAnswering();

// Sets every process-wide value of the program to its start value, then runs the program's
// start-up (the status bar classes once a process, the main dialog with its status bar).
// False when start-up ended the program.
bool StartMainDialog();
// Destroys the main dialog and empties the queue.
void EndMainDialog();

// Handles what is queued, as the message loop does, until nothing is left or the quit message
// comes. True when it came; its code is in QuitCode.
bool RunQueue();
extern int QuitCode;

// Moves the pointer to a point of a window's client area (from its top left) and handles what
// the move brings.
void PointAt(HWND window, int x, int y);
// The text of the status line.
std::string StatusText();

// A test with the main dialog started, the test DIRARADA reset first; what the DIRARADA is to
// answer at start-up is set in BeforeStart. A test that does more before its cases calls
// ASSERT_NO_FATAL_FAILURE(MainDialogTest::SetUp()) first.
class MainDialogTest : public ::testing::Test {
 protected:
  virtual void BeforeStart() {}
  void SetUp() override;
  void TearDown() override { EndMainDialog(); }
  HWND Item(int id);         // a control of the main dialog
  std::string Text(int id);  // its text
};

}  // namespace program
