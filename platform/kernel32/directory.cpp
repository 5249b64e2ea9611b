// Path functions on files and folders: GetFullPathName, GetFileAttributes, GetTempPath, and the
// attribute and time helpers that find.cpp shares (files.h).
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "kernel32/files.h"
#include "kernel32/paths.h"

namespace kernel32 {

DWORD AttributesOf(const struct stat &st, std::string_view name, bool isLink, bool isMountPoint) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  if (name.size() > 1 && name[0] == '.' && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  if (isLink || isMountPoint) a |= FILE_ATTRIBUTE_REPARSE_POINT;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

FILETIME FileTimeFromTimespec(const struct timespec &ts) {
  // 1601-01-01 to 1970-01-01 is 11644473600 seconds.
  const int64_t kEpochDiff = 11644473600LL;
  int64_t ticks = (static_cast<int64_t>(ts.tv_sec) + kEpochDiff) * 10000000LL + ts.tv_nsec / 100;
  if (ticks < 0) ticks = 0;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return ft;
}

}  // namespace kernel32

using namespace kernel32;

extern "C" DWORD WINAPI GetFullPathName(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                                        LPSTR *lpFilePart) {
  std::string full;
  if (!FullPlatformPath(lpFileName, &full)) return 0;
  // Too small a buffer: the size needed, with the terminator; otherwise the length without it.
  if (!lpBuffer || nBufferLength <= full.size()) return static_cast<DWORD>(full.size() + 1);
  memcpy(lpBuffer, full.c_str(), full.size() + 1);
  if (lpFilePart) *lpFilePart = full.back() == '\\' ? nullptr : lpBuffer + full.rfind('\\') + 1;
  return static_cast<DWORD>(full.size());
}

extern "C" DWORD WINAPI GetFileAttributes(LPCSTR lpFileName) {
  std::string posix;
  if (!PlatformToPosix(lpFileName, &posix)) return INVALID_FILE_ATTRIBUTES;
  struct stat lst, st;
  if (lstat(posix.c_str(), &lst) != 0) {
    SetLastError(ErrorFromErrno(errno, posix));
    return INVALID_FILE_ATTRIBUTES;
  }
  const bool isLink = S_ISLNK(lst.st_mode);
  if (!isLink || stat(posix.c_str(), &st) != 0) st = lst;  // a dangling link describes itself

  // A folder on which another file system is mounted, unless it is a drive's own root.
  bool isMountPoint = false;
  std::string trimmed = posix;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (!isLink && S_ISDIR(st.st_mode) && trimmed != "/") {
    struct stat parent;
    if (stat((trimmed + "/..").c_str(), &parent) == 0 && parent.st_dev != st.st_dev) {
      isMountPoint = true;
      for (const Drive &d : CurrentDrives())
        if (d.mountPoint == trimmed) isMountPoint = false;
    }
  }
  std::string_view name = trimmed;
  name.remove_prefix(name.rfind('/') + 1);
  DWORD attributes = AttributesOf(st, name, isLink, isMountPoint);
  // Devices, FIFOs and sockets are no files to write and rename: the platform marks its devices.
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
    attributes = (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_DEVICE;
  return attributes;
}

extern "C" DWORD WINAPI GetTempPath(DWORD nBufferLength, LPSTR lpBuffer) {
  const char *tmp = getenv("TMPDIR");
  if (!tmp || tmp[0] != '/') tmp = "/tmp";
  std::string path;
  if (!PosixToPlatform(tmp, &path)) return 0;
  if (path.back() != '\\') path += '\\';
  if (path.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  if (!lpBuffer || nBufferLength <= path.size()) return static_cast<DWORD>(path.size() + 1);
  memcpy(lpBuffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
