// Sample files of installed packages (see package_files.h).
#include "package_files.h"

#include <sstream>

#include "run_command.h"

namespace testsupport {

std::string NsisDir() {
  std::string out;
  if (RunCommand({"dpkg", "-L", "nsis-common"}, &out)) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
      if (line.size() > 6 && line.compare(line.size() - 6, 6, "/Stubs") == 0)
        return line.substr(0, line.size() - 6);
  }
  return {};
}

}  // namespace testsupport
