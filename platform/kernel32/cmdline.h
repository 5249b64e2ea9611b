// Command lines as the platform splits them: the program's name first, then the arguments by
// the C runtime's rules (quotes group, backslashes escape only before a quote).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kernel32 {

// The arguments of a command line after the program's name, by the documented rules:
// white space separates; double quotes group and may sit inside an argument; 2n backslashes
// before a quote give n backslashes and the quote groups, 2n+1 give n and a literal quote;
// other backslashes are literal; a closing quote followed at once by another gives a literal
// quote, and the quoted part ends there.
std::vector<std::string> SplitArguments(std::string_view text);

// The program's name token: up to the first white space outside double quotes, without the
// quotes; backslashes are not special in it. `rest` (when not null) gets what follows.
std::string ProgramToken(std::string_view line, std::string_view *rest);

// Finds the program a command line names, as the platform does for a name with spaces and no
// quotes: "c:\program files\sub dir\app arg" tries "c:\program", "c:\program files\sub", ...
// taking the first that is an existing file (".exe" appended when the name has no extension,
// or the name as it is, since Linux programs have none). A name without a folder is looked for
// in the program's own folder, the current directory, then PATH. Gives the platform name as
// written, its POSIX path and the arguments after it. Fails with the last error set when none
// exists (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED for a folder).
bool ResolveCommandLine(std::string_view line, std::string *program, std::string *posixProgram,
                        std::vector<std::string> *args);

// The same, but an unquoted command line with blanks is tried whole first, then shorter and
// shorter: the longest prefix ending at a blank that names an existing file is the program.
// For a command line that is a path with spaces and no quotes, as a program's own records
// keep them, so that "c:\program files\app.exe" is never taken for "c:\program".
bool ResolveWholeCommandLine(std::string_view line, std::string *program, std::string *posixProgram,
                             std::vector<std::string> *args);

}  // namespace kernel32
