// The desktop tests' common ground: the main dialog with the test DIRARADA, a temporary folder,
// and the file dialogs answered with a path typed into their name field.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fake_dirarada.h"
#include "platform_path.h"
#include "program_fixture.h"
#include "tavrik.h"
#include "temp_folder.h"

namespace desktop_test {

constexpr int kFileNameEdit = 0x480;  // the file dialogs' name field (edt1)

// A desktop save file's first line, a group line, an item line, and the add-item command that a
// restore sends for such an item line.
inline constexpr char kHeader[] = "Tavrik Desktop Save File\r\n";
inline std::string Group(const std::string &name, int items) {
  return "\"" + name + "\",tavrik-u1.menu," + std::to_string(items) + ",1\r\n";
}
inline std::string ItemLine(const std::string &name, const std::string &command = "C:\\APP.EXE") {
  return "\"" + name + "\",\"" + command + "\",C:\\WORK,C:\\APP.ICO,10,20,1,1601,1\r\n";
}
inline std::string AddOf(const std::string &name, const std::string &command = "C:\\APP.EXE") {
  return "[AddItem(" + command + "," + name + ",C:\\APP.ICO,1,10,20,C:\\WORK,1601,1)]";
}

class DesktopTest : public program::MainDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MainDialogTest::SetUp());
    fake_dirarada::Fake().calls.clear();
  }

  // A file dialog action: the path typed as its file name, then OK.
  static program::DialogAction ChooseFile(const std::string &path) {
    return [path](HWND dialog) {
      SetDlgItemText(dialog, kFileNameEdit, path.c_str());
      program::Click(dialog, IDOK);
    };
  }
  std::string PlatformPathOf(const std::string &name) { return testsupport::PlatformPath(dir_.path() + "/" + name); }
  std::string Read(const std::string &name) {
    std::ifstream in(dir_.path() + "/" + name, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  void Write(const std::string &name, const std::string &bytes) {
    std::ofstream(dir_.path() + "/" + name, std::ios::binary) << bytes;
  }
  void Command(int id) {
    SendMessage(MainDialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(MainDialog, id));
    program::RunQueue();
  }

  testsupport::TempFolder dir_;
};

}  // namespace desktop_test
