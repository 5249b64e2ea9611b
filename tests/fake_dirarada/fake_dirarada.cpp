// The test DIRARADA: the five functions of dirarada.h over the state of fake_dirarada.h.
#include "fake_dirarada.h"

#include <dirarada.h>

#include <cstring>

namespace fake_dirarada {

State &Fake() {
  static State state;
  return state;
}

void Reset() { Fake() = State(); }

std::vector<std::string> Commands() {
  std::vector<std::string> commands;
  for (const Call &call : Fake().calls)
    if (call.function == "Execute") commands.push_back(call.text);
  return commands;
}

int CountOf(const std::string &function) {
  int n = 0;
  for (const Call &call : Fake().calls) n += call.function == function;
  return n;
}

namespace {

// Records the call; false when the test wants it to fail.
bool Take(const char *function, const char *text) {
  Call call{function, text ? text : ""};
  Fake().calls.push_back(call);
  if (Fake().fails && Fake().fails(call)) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  return true;
}

// Delivers a text whole with its NUL within the size, as the library does, or not at all
// (ERROR_INSUFFICIENT_BUFFER); size 0 asks for the size that the text needs.
INT Deliver(const std::string &text, LPSTR buffer, INT size) {
  if (size == 0) return static_cast<INT>(text.size() + 1);
  if (!buffer || size < 0 || text.size() + 1 > static_cast<size_t>(size)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

}  // namespace
}  // namespace fake_dirarada

using namespace fake_dirarada;

INT WINAPI ConnectToProgman(void) { return Take("Connect", nullptr); }

INT WINAPI DisconnectFromProgman(void) { return Take("Disconnect", nullptr); }

INT WINAPI ProgmanExecuteString(LPCSTR commands, DWORD reserved) {
  if (!Take("Execute", commands)) return 0;
  if (Fake().onExecute) Fake().onExecute(commands);
  return 1;
}

INT WINAPI ProgmanGetGroupNames(LPSTR buffer, INT size) {
  if (!Take("GetGroupNames", nullptr)) return 0;
  return Deliver(Fake().groupNames, buffer, size);
}

INT WINAPI ProgmanGetProgramNames(LPCSTR group, LPSTR buffer, INT size) {
  if (!Take("GetProgramNames", group)) return 0;
  auto found = Fake().contents.find(group ? group : "");
  if (found == Fake().contents.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return Deliver(found->second, buffer, size);
}
