// kernel32's process start-up state: the program's arguments, given by the process entry,
// behind GetCommandLine. Not part of the platform's interface.
#pragma once

#include <string>
#include <vector>

namespace kernel32 {

// Remembers the program's argv (the process entry calls this before WinMain). Without it,
// GetCommandLine reads the arguments from /proc/self/cmdline.
void SetProgramArguments(int argc, char **argv);

// Joins the program's name and its arguments into one command line by the platform's quoting
// rules, so that splitting it again (the C runtime's rules) gives the same arguments back.
std::string JoinCommandLine(const std::vector<std::string> &args);

// The command line after the program's name and the blanks that follow it (WinMain's
// lpCmdLine): points into GetCommandLine's text.
char *CommandLineArguments();

}  // namespace kernel32
