// The C runtime's fopen for programs (winlayer_fopen, which the program's <stdio.h> puts in place
// of fopen): platform paths, and the platform's text mode on a stream of the C library's own,
// made with fopencookie, so that every stdio function works on it unchanged. Binary files are
// plain C library streams. No sharing modes, no "x", "c", "n" or encoding flags in the mode.
//
// Text mode writes LF as CR LF, reads CR LF as LF and a lone CR as itself, and stops reading at
// a byte 0x1A. Positions (ftell, fseek) count the bytes on the program's side of the translation,
// as the C library's buffer arithmetic does (the platform's count the bytes on disk: either kind
// is only good for going back to), so moving to one reads the file up to it, from the start when
// it lies behind the bytes at hand.
//
//   Mode        the mode string and the open flags
//   Reading     the read-ahead buffer, the translation, moving to a position
//   Streams     the stream's read, write, seek and close; opening one
//   fopen       winlayer_fopen
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <new>
#include <string>

#include "kernel32/paths.h"

namespace crt {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kChunk = 4096;
constexpr off64_t kUnknown = -1;

// ---- Mode ----

struct Mode {
  char access;  // 'r', 'w' or 'a'
  bool update;  // '+'
  bool text;    // 't', or neither 't' nor 'b': text is the platform's default translation mode
};

bool ParseMode(const char *mode, Mode *m) {
  if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
  *m = {mode[0], false, true};
  bool translation = false;
  for (const char *p = mode + 1; *p; ++p) {
    if (*p == '+' && !m->update) {
      m->update = true;
    } else if ((*p == 't' || *p == 'b') && !translation) {
      translation = true;
      m->text = *p == 't';
    } else {
      return false;
    }
  }
  return true;
}

int OpenFlags(const Mode &m) {
  int flags = m.update ? O_RDWR : (m.access == 'r' ? O_RDONLY : O_WRONLY);
  if (m.access == 'w') flags |= O_CREAT | O_TRUNC;
  if (m.access == 'a') flags |= O_CREAT | O_APPEND;
  return flags | O_CLOEXEC;  // a program started later does not inherit the file
}

// The mode for the C library, without the translation letter.
const char *LibraryMode(const Mode &m) {
  static const char *const kModes[] = {"r", "r+", "w", "w+", "a", "a+"};
  return kModes[(m.access == 'r' ? 0 : m.access == 'w' ? 2 : 4) + (m.update ? 1 : 0)];
}

int ErrnoFromLastError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EINVAL;
  }
}

// ---- Reading ----

// An open text file. buf[pos, len) are bytes of the file read ahead and not yet translated,
// buf[0, pos) the ones just before them. `position` is the stream's position in translated
// bytes; kUnknown after an append, until someone asks (it is then the file's end). A stream that
// only writes finds positions through a second descriptor, `scanFd`, which reads.
struct TextFile {
  int fd;
  bool readable, append;
  int scanFd = -1;
  off64_t position = 0;
  size_t pos = 0, len = 0;
  char buf[kChunk];
};

// The descriptor that reads: the stream's own, or for a stream that only writes, a second one on
// the same file, opened when a position is first looked for.
int Reader(TextFile *f) {
  if (f->readable) return f->fd;
  if (f->scanFd < 0) {
    char self[32];
    snprintf(self, sizeof self, "/proc/self/fd/%d", f->fd);
    f->scanFd = open(self, O_RDONLY | O_CLOEXEC);
  }
  return f->scanFd;
}

// Keeps the bytes not yet translated at the front of the buffer and reads more after them.
// Returns the count read, 0 at the end of the file, -1 with errno on an error.
ssize_t Fill(TextFile *f) {
  const size_t keep = f->len - f->pos;
  memmove(f->buf, f->buf + f->pos, keep);
  f->pos = 0;
  f->len = keep;
  ssize_t n;
  do {
    n = read(Reader(f), f->buf + keep, sizeof f->buf - keep);
  } while (n < 0 && errno == EINTR);
  if (n > 0) f->len += static_cast<size_t>(n);
  return n;
}

// Translates up to `size` bytes into out (null: they are only counted), at least one unless the
// file ends; returns the count, 0 at the end, -1 with errno on a read error. Reading text stops
// before a 0x1A (and stays there); a position counts it as any other byte.
ssize_t Translate(TextFile *f, char *out, size_t size, bool stopAtCtrlZ) {
  size_t n = 0;
  bool atEnd = false;
  while (n < size) {
    const size_t avail = f->len - f->pos;
    // A CR that ends the bytes at hand may begin a CR LF: the next byte decides.
    if (avail == 0 || (avail == 1 && f->buf[f->pos] == '\r' && !atEnd)) {
      if (n > 0) break;  // what there is now, rather than wait for more
      ssize_t got = Fill(f);
      if (got < 0) return -1;
      if (got == 0) {
        if (avail == 0) break;
        atEnd = true;  // the CR is the file's last byte
      }
      continue;
    }
    char c = f->buf[f->pos];
    if (c == kCtrlZ && stopAtCtrlZ) break;
    if (c == '\r' && avail >= 2 && f->buf[f->pos + 1] == '\n') {
      c = '\n';
      ++f->pos;
    }
    ++f->pos;
    if (out) out[n] = c;
    ++n;
  }
  if (f->position != kUnknown) f->position += static_cast<off64_t>(n);
  return static_cast<ssize_t>(n);
}

// Goes to the start of the file.
bool Restart(TextFile *f) {
  if (lseek(Reader(f), 0, SEEK_SET) < 0) return false;
  f->pos = f->len = 0;
  f->position = 0;
  return true;
}

// After a scan by a stream that only writes, puts its own descriptor where the scan ended.
bool SyncWriter(TextFile *f) {
  if (f->readable) return true;
  const off_t at = lseek(f->scanFd, 0, SEEK_CUR) - static_cast<off_t>(f->len - f->pos);
  f->pos = f->len = 0;
  return at >= 0 && lseek(f->fd, at, SEEK_SET) >= 0;
}

// Learns the stream's position after an append: the translated length of the whole file.
bool Locate(TextFile *f) {
  if (f->position != kUnknown) return true;
  if (!Restart(f)) return false;
  ssize_t n;
  while ((n = Translate(f, nullptr, kChunk, false)) > 0) {
  }
  return n == 0 && SyncWriter(f);
}

// Moves on by `count` translated bytes, past the end of the file if need be.
bool Skip(TextFile *f, off64_t count) {
  while (count > 0) {
    ssize_t n = Translate(f, nullptr, static_cast<size_t>(std::min<off64_t>(count, kChunk)), false);
    if (n < 0) return false;
    if (n == 0) {  // the end: what is beyond it counts byte for byte
      if (lseek(Reader(f), count, SEEK_CUR) < 0) return false;
      f->position += count;
      return true;
    }
    count -= n;
  }
  return true;
}

// Moves back by `count` translated bytes within the buffer, when they are all there. An LF just
// after a CR was one translated byte with it.
bool StepBack(TextFile *f, off64_t count) {
  size_t at = f->pos;
  for (off64_t left = count; left > 0; --left) {
    if (at == 0) return false;
    at -= (at >= 2 && f->buf[at - 1] == '\n' && f->buf[at - 2] == '\r') ? 2 : 1;
  }
  f->pos = at;
  f->position -= count;
  return true;
}

bool MoveTo(TextFile *f, off64_t target) {
  if (!Locate(f)) return false;
  if (target == f->position) return true;
  if (target > f->position) return Skip(f, target - f->position) && SyncWriter(f);
  if (StepBack(f, f->position - target)) return true;
  return Restart(f) && Skip(f, target) && SyncWriter(f);
}

// Puts the descriptor where the stream is, dropping what was read ahead, before a write.
bool DropReadAhead(TextFile *f) {
  const off_t ahead = static_cast<off_t>(f->len - f->pos);
  f->pos = f->len = 0;
  return ahead == 0 || lseek(f->fd, -ahead, SEEK_CUR) >= 0;
}

// Writes every byte or fails with errno.
bool WriteAll(int fd, const char *bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// ---- Streams ----

ssize_t ReadText(void *cookie, char *out, size_t size) {
  return Translate(static_cast<TextFile *>(cookie), out, size, true);
}

// Returns the count of the program's bytes whose translation is all written; fewer than `size`
// tells the C library that the write failed (errno says why), and it marks the stream so.
ssize_t WriteText(void *cookie, const char *bytes, size_t size) {
  auto *f = static_cast<TextFile *>(cookie);
  if (!DropReadAhead(f)) return 0;
  char out[2 * kChunk];
  size_t done = 0;
  while (done < size) {
    const size_t take = std::min(size - done, kChunk);
    size_t n = 0;
    for (size_t i = 0; i < take; ++i) {
      if (bytes[done + i] == '\n') out[n++] = '\r';
      out[n++] = bytes[done + i];
    }
    if (!WriteAll(f->fd, out, n)) break;
    done += take;
  }
  if (f->append)
    f->position = kUnknown;  // written at the end, wherever the stream was
  else if (f->position != kUnknown)
    f->position += static_cast<off64_t>(done);
  return static_cast<ssize_t>(done);
}

int SeekText(void *cookie, off64_t *offset, int whence) {
  auto *f = static_cast<TextFile *>(cookie);
  off64_t base = 0;
  if (whence == SEEK_CUR || whence == SEEK_END) {
    if (whence == SEEK_END) f->position = kUnknown;  // the end is where Locate leaves the file
    if (!Locate(f)) return -1;
    base = f->position;
  } else if (whence != SEEK_SET) {
    errno = EINVAL;
    return -1;
  }
  const off64_t target = base + *offset;
  if (target < 0) {
    errno = EINVAL;
    return -1;
  }
  if (!MoveTo(f, target)) return -1;
  *offset = target;
  return 0;
}

int CloseText(void *cookie) {
  auto *f = static_cast<TextFile *>(cookie);
  const int rc = close(f->fd);
  const int err = errno;
  if (f->scanFd >= 0) close(f->scanFd);
  delete f;
  errno = err;
  return rc == 0 ? 0 : -1;
}

// Text opened for reading and writing loses a 0x1A that ends it, so that what is written next
// is not hidden behind it.
bool DropTrailingCtrlZ(int fd, const struct stat &st) {
  char last;
  if (!S_ISREG(st.st_mode) || st.st_size == 0 || pread(fd, &last, 1, st.st_size - 1) != 1 || last != kCtrlZ)
    return true;
  return ftruncate(fd, st.st_size - 1) == 0;
}

FILE *OpenText(int fd, const Mode &m, const struct stat &st) {
  if (m.update && !DropTrailingCtrlZ(fd, st)) return nullptr;
  auto *f = new (std::nothrow) TextFile;
  if (!f) {
    errno = ENOMEM;
    return nullptr;
  }
  f->fd = fd;
  f->readable = m.access == 'r' || m.update;
  f->append = m.access == 'a';
  if (f->append) {  // the stream starts at the end, as the C library's appending streams do
    f->position = kUnknown;
    lseek(fd, 0, SEEK_END);
  }
  cookie_io_functions_t io = {ReadText, WriteText, SeekText, CloseText};
  FILE *file = fopencookie(f, LibraryMode(m), io);
  if (!file) delete f;
  return file;
}

}  // namespace
}  // namespace crt

// ---- fopen ----

using namespace crt;

extern "C" FILE *winlayer_fopen(const char *path, const char *mode) {
  Mode m;
  if (!path || !*path || !ParseMode(mode, &m)) {
    errno = EINVAL;
    return nullptr;
  }
  std::string posix;
  if (!kernel32::PlatformToPosix(path, &posix)) {
    errno = ErrnoFromLastError(GetLastError());
    return nullptr;
  }
  // Made with 0666 less the umask, as fopen makes files.
  int fd = open(posix.c_str(), OpenFlags(m), 0666);
  if (fd < 0) {
    if (errno == EISDIR) errno = EACCES;  // a folder, as the platform's runtime reports it
    return nullptr;
  }
  struct stat st;
  FILE *file = nullptr;
  if (fstat(fd, &st) != 0) {
    // errno says why
  } else if (S_ISDIR(st.st_mode)) {
    errno = EACCES;
  } else {
    file = m.text ? OpenText(fd, m, st) : fdopen(fd, LibraryMode(m));
  }
  if (!file) {
    const int err = errno;
    close(fd);
    errno = err;
  }
  return file;
}
