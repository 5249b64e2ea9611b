// Whole-file operations: DeleteFile, MoveFile and MoveFileEx, ReplaceFile, GetTempFileName.
// MoveFileEx moves within one file system only (no MOVEFILE_COPY_ALLOWED) and delays nothing
// until a restart. ReplaceFile makes no backup file and replaces regular files only.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "kernel32/paths.h"

namespace kernel32 {
namespace {

// The platform's read-only attribute is the owner's missing write permission (see AttributesOf);
// such a file is neither deleted nor replaced.
bool IsReadOnlyFile(const struct stat &st) {
  return !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR);
}

std::string ParentOf(const std::string &posix) {
  size_t slash = posix.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : posix.substr(0, slash);
}

// The last component of a platform path as written.
std::string_view LastComponent(std::string_view platform) {
  size_t sep = platform.find_last_of("\\/");
  if (sep != std::string_view::npos) return platform.substr(sep + 1);
  if (platform.size() >= 2 && platform[1] == ':') return platform.substr(2);
  return platform;
}

// Flushes a file or folder to the disk; false with errno set when that fails.
bool SyncPath(const std::string &posix, bool directory) {
  int fd = open(posix.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (directory ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  const int err = errno;
  close(fd);
  errno = err;
  return ok;
}

// rename, refusing to replace an existing target when `replace` is false. File systems that
// cannot refuse in the call itself were checked for a target just before.
int RenameFile(const std::string &from, const std::string &to, bool replace) {
  if (replace) return rename(from.c_str(), to.c_str());
  int rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) {
      errno = EEXIST;
      return -1;
    }
    rc = rename(from.c_str(), to.c_str());
  }
  return rc;
}

DWORD MoveError(int err, const std::string &target) {
  switch (err) {
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EISDIR:
    case ENOTEMPTY:
      return ERROR_ACCESS_DENIED;
    default:
      return ErrorFromErrno(err, target);
  }
}

}  // namespace
}  // namespace kernel32

using namespace kernel32;

extern "C" BOOL WINAPI DeleteFile(LPCSTR lpFileName) {
  std::string posix;
  if (!PlatformToPosix(lpFileName, &posix)) return FALSE;
  struct stat st;
  if (lstat(posix.c_str(), &st) != 0) {
    SetLastError(ErrorFromErrno(errno, posix));
    return FALSE;
  }
  // A folder is removed by RemoveDirectory, and a read-only file not at all.
  if (S_ISDIR(st.st_mode) || IsReadOnlyFile(st)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(posix.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno, posix));
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  if (!lpExistingFileName || !lpNewFileName ||
      (dwFlags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string from, to;
  if (!PlatformToPosix(lpExistingFileName, &from) || !PlatformToPosix(lpNewFileName, &to)) return FALSE;
  struct stat src, dst;
  if (lstat(from.c_str(), &src) != 0) {
    SetLastError(ErrorFromErrno(errno, from));
    return FALSE;
  }
  const bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
  if (from == to) {
    // The new name finds the file itself: at most its case changes, as the platform allows.
    std::string_view written = LastComponent(lpNewFileName);
    std::string renamed = ParentOf(from) + "/" + std::string(written);
    if (written.empty() || renamed == from) return TRUE;
    to = renamed;
  } else if (lstat(to.c_str(), &dst) == 0 && (dst.st_dev != src.st_dev || dst.st_ino != src.st_ino)) {
    if (!replace) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    // Replacing works on files only, and never on a read-only one.
    if (S_ISDIR(src.st_mode) || S_ISDIR(dst.st_mode) || IsReadOnlyFile(dst)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }

  // Write-through: the file's data is on the disk before its new name, and the folders' entries
  // after it.
  const bool writeThrough = dwFlags & MOVEFILE_WRITE_THROUGH;
  if (writeThrough && !S_ISLNK(src.st_mode) && !SyncPath(from, S_ISDIR(src.st_mode))) {
    SetLastError(ErrorFromErrno(errno, from));
    return FALSE;
  }
  if (RenameFile(from, to, replace) != 0) {
    SetLastError(MoveError(errno, to));
    return FALSE;
  }
  if (writeThrough) {
    const std::string toDir = ParentOf(to), fromDir = ParentOf(from);
    if (!SyncPath(toDir, true) || (fromDir != toDir && !SyncPath(fromDir, true))) {
      SetLastError(ErrorFromErrno(errno));
      return FALSE;
    }
  }
  return TRUE;
}

// The replacement takes the replaced file's name and what it keeps of its identity here: its
// owner, group and permissions. Failing before the rename, both files keep their names and
// contents; an owner that cannot be given (only the superuser gives files away) fails the call
// with ERROR_ACCESS_DENIED unless REPLACEFILE_IGNORE_MERGE_ERRORS says to go on without it.
extern "C" BOOL WINAPI ReplaceFile(LPCSTR lpReplacedFileName, LPCSTR lpReplacementFileName, LPCSTR lpBackupFileName,
                                   DWORD dwReplaceFlags, LPVOID lpExclude, LPVOID lpReserved) {
  constexpr DWORD kKnownFlags =
      REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS;
  if (!lpReplacedFileName || !lpReplacementFileName || lpBackupFileName || lpExclude || lpReserved ||
      (dwReplaceFlags & ~kKnownFlags)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string replaced, replacement;
  if (!PlatformToPosix(lpReplacedFileName, &replaced) || !PlatformToPosix(lpReplacementFileName, &replacement))
    return FALSE;
  struct stat old, fresh;
  if (lstat(replaced.c_str(), &old) != 0) {
    SetLastError(ErrorFromErrno(errno, replaced));
    return FALSE;
  }
  if (lstat(replacement.c_str(), &fresh) != 0) {
    SetLastError(ErrorFromErrno(errno, replacement));
    return FALSE;
  }
  // Regular files only, two of them, and the caller must be able to write the replaced one.
  if (!S_ISREG(old.st_mode) || !S_ISREG(fresh.st_mode) || IsReadOnlyFile(old) ||
      access(replaced.c_str(), W_OK) != 0 || (old.st_dev == fresh.st_dev && old.st_ino == fresh.st_ino)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (old.st_dev != fresh.st_dev) {
    SetLastError(ERROR_NOT_SAME_DEVICE);
    return FALSE;
  }
  int fd = open(replacement.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno, replacement));
    return FALSE;
  }
  const bool ignoreMerge = dwReplaceFlags & REPLACEFILE_IGNORE_MERGE_ERRORS;
  bool merged = (old.st_uid == fresh.st_uid && old.st_gid == fresh.st_gid) ||
                fchown(fd, old.st_uid, old.st_gid) == 0 || ignoreMerge;
  // After the owner, which may clear the set-id bits.
  merged = merged && (fchmod(fd, old.st_mode & 07777) == 0 || ignoreMerge);
  const bool synced = merged && (!(dwReplaceFlags & REPLACEFILE_WRITE_THROUGH) || fsync(fd) == 0);
  const int err = errno;
  close(fd);
  if (!merged) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!synced) {
    SetLastError(ErrorFromErrno(err, replacement));
    return FALSE;
  }
  if (rename(replacement.c_str(), replaced.c_str()) != 0) {
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    return FALSE;
  }
  if ((dwReplaceFlags & REPLACEFILE_WRITE_THROUGH) && !SyncPath(ParentOf(replaced), true)) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  return MoveFileEx(lpExistingFileName, lpNewFileName, 0);
}

extern "C" UINT WINAPI GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                       LPSTR lpTempFileName) {
  if (!lpPathName || !lpPrefixString || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The folder leaves 14 characters of MAX_PATH for a separator, the name and the terminator.
  const size_t pathLength = strlen(lpPathName);
  if (pathLength > MAX_PATH - 14) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  std::string base(lpPathName, pathLength);
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  // Up to three characters of the prefix, whole UTF-8 sequences.
  size_t prefixEnd = 0;
  for (int chars = 0; lpPrefixString[prefixEnd] && chars < 3; ++chars) {
    ++prefixEnd;
    while ((static_cast<unsigned char>(lpPrefixString[prefixEnd]) & 0xC0) == 0x80) ++prefixEnd;
  }
  base.append(lpPrefixString, prefixEnd);

  auto nameFor = [&base](UINT number) {
    char digits[16];
    snprintf(digits, sizeof digits, "%X.TMP", number & 0xFFFF);
    return base + digits;
  };
  if (base.size() + strlen("FFFF.TMP") >= MAX_PATH) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }

  // A number given is used as it is, and nothing is made.
  if (uUnique != 0) {
    const std::string name = nameFor(uUnique);
    memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return uUnique;
  }

  // Otherwise the number starts from the time and counts up past every name already taken,
  // found case-insensitively; the file that ends the search is made, empty.
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  UINT number = static_cast<UINT>(now.tv_sec * 1000 + now.tv_nsec / 1000000 + getpid()) & 0xFFFF;
  for (int tries = 0; tries < 0xFFFF; ++tries, number = (number + 1) & 0xFFFF) {
    if (number == 0) number = 1;
    const std::string name = nameFor(number);
    std::string posix;
    if (!PlatformToPosix(name.c_str(), &posix)) return 0;
    int fd = open(posix.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      memcpy(lpTempFileName, name.c_str(), name.size() + 1);
      return number;
    }
    if (errno != EEXIST) {
      SetLastError(ErrorFromErrno(errno, posix));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}
