// kernel32's internal helpers for file facts: attributes and times in the platform's form.
#pragma once

#include <sys/stat.h>
#include <windows.h>

#include <string_view>

namespace kernel32 {

// The platform attributes of a file. `st` describes the file itself (a link's target, when the
// link leads somewhere); `isLink` says that the name is a symbolic link, `isMountPoint` that it is
// a directory on which another file system is mounted (both give FILE_ATTRIBUTE_REPARSE_POINT).
// A name starting with '.' is hidden ("." and ".." are not); a file that its owner may not write
// is read-only; a file with none of these is FILE_ATTRIBUTE_NORMAL.
DWORD AttributesOf(const struct stat &st, std::string_view name, bool isLink, bool isMountPoint);

// A POSIX time as a FILETIME: 100-nanosecond intervals since 1601-01-01 UTC.
FILETIME FileTimeFromTimespec(const struct timespec &ts);

}  // namespace kernel32
