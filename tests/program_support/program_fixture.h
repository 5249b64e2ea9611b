// The program's tests: its start-up run headless up to the message loop, the loop's work done
// on demand, message boxes answered as a user would, and pointer moves over the main dialog.
#pragma once

#include <windows.h>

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
// that comes when no answer is left is answered with Esc, so that a test never hangs.
void AnswerBoxes(std::vector<int> answers);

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

}  // namespace program
