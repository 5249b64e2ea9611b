// A test DIRARADA for the program's tests: it records every call with its text, answers with the
// group-names and contents texts that a test sets, and fails any call that a test chooses.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fake_dirarada {

struct Call {
  std::string function;  // "Connect", "Disconnect", "Execute", "GetGroupNames", "GetProgramNames"
  std::string text;      // the command of Execute, the group of GetProgramNames; empty otherwise
  bool operator==(const Call &other) const { return function == other.function && text == other.text; }
};

struct State {
  std::vector<Call> calls;
  std::string groupNames;                       // the group-names text
  std::map<std::string, std::string> contents;  // contents text by group name
  // Asked before each call is answered: true makes the call fail (return 0).
  std::function<bool(const Call &)> fails;
  // Asked after each successful Execute, to let a test change the texts as Program Manager would.
  std::function<void(const std::string &command)> onExecute;
};

State &Fake();
void Reset();

// The command texts that Execute received, in order.
std::vector<std::string> Commands();
// How many calls of one function were made.
int CountOf(const std::string &function);

}  // namespace fake_dirarada
