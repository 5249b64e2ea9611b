// FindFirstFile, FindNextFile, FindClose. A find reads its directory once, front to back
// (getdents64 into a buffer of its own, in the file system's order), and asks for a file's
// details (statx) only when its name matches the pattern. "." and ".." are reported, as the
// platform's file systems list them, in every directory but a drive's root. Names holding '\',
// which no platform path can carry, are left out. Creation time is the birth time where the file
// system keeps one, else the earlier of the change and modification times.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <memory>

#include "kernel32/files.h"
#include "kernel32/handles.h"
#include "kernel32/paths.h"
#include "kernel32/wildcard.h"

namespace kernel32 {
namespace {

constexpr DWORD kReparseTagMountPoint = 0xA0000003;
constexpr DWORD kReparseTagSymlink = 0xA000000C;

constexpr size_t kBufferSize = 32768;

// What a record needs: type, permissions, size and the times. Attributes are taken as cached
// where a network file system keeps them, as a directory listing's are.
constexpr unsigned kStatxMask =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_CTIME | STATX_BTIME;
constexpr int kStatxFlags = AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;

struct FindState : HandleObject {
  explicit FindState(std::string_view pattern) : wildcard(pattern) {}
  bool ClosedByCloseHandle() const override { return false; }

  // The directory's next name; null at the end (*err 0) or on a read error (*err set).
  const char *NextName(int *err) {
    *err = 0;
    if (pos >= length) {
      ssize_t n = getdents64(fd, buffer.get(), kBufferSize);
      if (n <= 0) {
        if (n < 0) *err = readError = errno;
        return nullptr;
      }
      length = static_cast<size_t>(n);
      pos = 0;
    }
    const dirent64 *e = reinterpret_cast<const dirent64 *>(buffer.get() + pos);
    pos += e->d_reclen;
    return e->d_name;
  }

  // The directory's own file system, asked for once, when a subdirectory needs it.
  dev_t Device() {
    if (!haveDevice) {
      struct stat st;
      device = fstat(fd, &st) == 0 ? st.st_dev : 0;
      haveDevice = true;
    }
    return device;
  }

  std::shared_ptr<DirDescriptor> dir;  // the current directory's kept descriptor, or its own
  int fd = -1;                         // dir's
  std::unique_ptr<char[]> buffer{new char[kBufferSize]};
  size_t length = 0, pos = 0;
  dev_t device = 0;  // to tell mount points
  bool haveDevice = false;
  bool isRoot = false;  // a drive's root lists no "." and ".."
  int readError = 0;    // errno of a failed read
  Wildcard wildcard;
};

bool Fill(FindState &f, const char *name, WIN32_FIND_DATAA *data) {
  const int fd = f.fd;
  std::string_view n = name;
  struct statx sx;
  if (n == ".") {
    // The directory itself: asked of the open descriptor, with no name to look up.
    if (statx(fd, "", AT_EMPTY_PATH | kStatxFlags, kStatxMask, &sx) != 0) return false;
    if (!f.haveDevice) {
      f.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
      f.haveDevice = true;
    }
  } else if (statx(fd, name, AT_SYMLINK_NOFOLLOW | kStatxFlags, kStatxMask, &sx) != 0) {
    return false;
  }
  const bool isLink = S_ISLNK(sx.stx_mode);
  if (isLink) {
    struct statx target;
    if (statx(fd, name, kStatxFlags, kStatxMask, &target) == 0) sx = target;
  }
  struct stat st = {};
  st.st_mode = sx.stx_mode;
  const bool dotEntry = n == "." || n == "..";
  const bool isMountPoint = !isLink && !dotEntry && S_ISDIR(sx.stx_mode) &&
                            makedev(sx.stx_dev_major, sx.stx_dev_minor) != f.Device();

  memset(data, 0, sizeof *data);
  data->dwFileAttributes = AttributesOf(st, n, isLink, isMountPoint);
  if (isLink) data->dwReserved0 = kReparseTagSymlink;
  if (isMountPoint) data->dwReserved0 = kReparseTagMountPoint;
  auto ts = [](const statx_timestamp &t) { return timespec{t.tv_sec, static_cast<long>(t.tv_nsec)}; };
  const statx_timestamp &made =
      (sx.stx_mask & STATX_BTIME) ? sx.stx_btime
                                  : (sx.stx_ctime.tv_sec < sx.stx_mtime.tv_sec ? sx.stx_ctime : sx.stx_mtime);
  data->ftCreationTime = FileTimeFromTimespec(ts(made));
  data->ftLastAccessTime = FileTimeFromTimespec(ts(sx.stx_atime));
  data->ftLastWriteTime = FileTimeFromTimespec(ts(sx.stx_mtime));
  if (!S_ISDIR(sx.stx_mode)) {
    data->nFileSizeHigh = static_cast<DWORD>(sx.stx_size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(sx.stx_size & 0xFFFFFFFFu);
  }
  memcpy(data->cFileName, name, n.size() + 1);  // Linux names have at most 255 bytes
  return true;
}

// Moves to the next entry that matches and fills the record. False at the end or on a read
// error, with the last error set to ERROR_NO_MORE_FILES or the error.
bool Next(FindState &f, WIN32_FIND_DATAA *data) {
  for (;;) {
    int err;
    const char *name = f.NextName(&err);
    if (!name) {
      SetLastError(err ? ErrorFromErrno(err) : ERROR_NO_MORE_FILES);
      return false;
    }
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')) && f.isRoot) continue;
    if (!f.wildcard.Matches(name)) continue;
    if (strchr(name, '\\')) continue;
    if (Fill(f, name, data)) return true;  // an entry gone since it was listed is passed over
  }
}

}  // namespace
}  // namespace kernel32

using namespace kernel32;

extern "C" HANDLE WINAPI FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFileName || !lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string_view request = lpFileName;
  size_t cut = request.find_last_of("\\/");
  std::string dirPart;
  std::string_view pattern;
  if (cut != std::string_view::npos) {
    dirPart = request.substr(0, cut + 1);
    pattern = request.substr(cut + 1);
  } else if (request.size() >= 2 && request[1] == ':') {
    dirPart = request.substr(0, 2);  // "C:*.EXE": drive C's current directory
    pattern = request.substr(2);
  } else {
    dirPart = ".";
    pattern = request;
  }
  // A pattern must name something: "C:\dir\" and "" find nothing.
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string fullDir, posixDir;
  if (!FullPlatformPath(dirPart.c_str(), &fullDir)) return INVALID_HANDLE_VALUE;
  if (fullDir.back() != '\\') fullDir += '\\';
  if (fullDir.size() + pattern.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  // The folder as written first; only when that is not found, its case is looked up.
  if (!PlatformToPosixAsWritten(fullDir.c_str(), &posixDir)) return INVALID_HANDLE_VALUE;
  auto state = std::make_shared<FindState>(pattern);
  state->isRoot = fullDir.size() == 3;
  state->dir = OpenDirectoryForReading(posixDir);
  if (!state->dir && errno == ENOENT) {
    if (!PlatformToPosix(fullDir.c_str(), &posixDir)) return INVALID_HANDLE_VALUE;
    state->dir = OpenDirectoryForReading(posixDir);
  }
  if (!state->dir) {
    const int err = errno;
    SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
    return INVALID_HANDLE_VALUE;
  }
  state->fd = state->dir->fd;
  if (!Next(*state, lpFindFileData)) {
    if (GetLastError() == ERROR_NO_MORE_FILES) SetLastError(ERROR_FILE_NOT_FOUND);
    // The open current directory removed since it was entered: as if it were looked up again.
    if (state->readError == ENOENT) SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = AddHandle(HandleKind::kFind, std::move(state));
  return h ? h : INVALID_HANDLE_VALUE;
}

extern "C" BOOL WINAPI FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  FindState *f = Lookup<FindState>(hFindFile, HandleKind::kFind);
  if (!f) return FALSE;
  if (!lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Next(*f, lpFindFileData) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI FindClose(HANDLE hFindFile) {
  return RemoveHandle(hFindFile, HandleKind::kFind) ? TRUE : FALSE;
}
