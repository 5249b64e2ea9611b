// The drive table, read from /proc/self/mountinfo, and the drive functions (GetLogicalDrives,
// GetLogicalDriveStrings, GetDriveType).
//
// C: is always the root file system. Another mount gets a letter (D:, E:, ... in the order of
// their mount points) when it is a disk file system: one backed by a block device (its source is
// a /dev/ node) of a type that is not virtual or an image (squashfs snaps, overlays), or a
// network file system (NFS, SMB, sshfs, ...), or ZFS (whose source is a pool name). Bind mounts
// and other second mounts of one file system (same device number) get one letter: the mount of
// the file system's own root, else the shortest mount point. A mount point mounted over twice is
// the upper mount. Letters stop at Z:.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "kernel32/paths.h"

namespace kernel32 {
namespace {

// Types that never hold files of their own, even with a /dev/ source.
const std::set<std::string_view> kVirtualTypes = {
    "proc",      "sysfs",      "devtmpfs",    "devpts",          "tmpfs",
    "ramfs",     "cgroup",     "cgroup2",     "securityfs",      "debugfs",
    "tracefs",   "pstore",     "bpf",         "mqueue",          "hugetlbfs",
    "configfs",  "fusectl",    "binfmt_misc", "autofs",          "overlay",
    "aufs",      "squashfs",   "nsfs",        "efivarfs",        "rpc_pipefs",
    "selinuxfs", "fuse.lxcfs", "fuse.portal", "fuse.gvfsd-fuse", "devfs",
    "nfsd"};

const std::set<std::string_view> kNetworkTypes = {
    "nfs",       "nfs4",           "cifs",        "smb3",         "smbfs",      "ncpfs",      "afs",
    "ceph",      "glusterfs",      "9p",          "virtiofs",     "davfs",      "fuse.sshfs", "fuse.rclone",
    "fuse.s3fs", "fuse.glusterfs", "fuse.davfs2", "fuse.gcsfuse", "fuse.cephfs"};

// mountinfo escapes space, tab, newline and backslash as \ooo.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      const char *o = s.data() + i + 1;
      if (o[0] >= '0' && o[0] <= '3' && o[1] >= '0' && o[1] <= '7' && o[2] >= '0' && o[2] <= '7') {
        out += static_cast<char>((o[0] - '0') * 64 + (o[1] - '0') * 8 + (o[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

struct Mount {
  std::string root, mountPoint, fsType, source;
  unsigned major = 0, minor = 0;
};

std::optional<Mount> ParseLine(std::string_view line) {
  std::vector<std::string_view> f;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) f.push_back(line.substr(start, i - start));
  }
  // id parent major:minor root mountpoint options [optional...] - type source superoptions
  if (f.size() < 9) return std::nullopt;
  size_t dash = 6;
  while (dash < f.size() && f[dash] != "-") ++dash;
  if (dash + 2 >= f.size()) return std::nullopt;
  Mount m;
  std::string dev(f[2]);
  unsigned maj, min;
  char extra;
  if (sscanf(dev.c_str(), "%u:%u%c", &maj, &min, &extra) != 2) return std::nullopt;
  m.major = maj;
  m.minor = min;
  m.root = Unescape(f[3]);
  m.mountPoint = Unescape(f[4]);
  m.fsType = std::string(f[dash + 1]);
  m.source = Unescape(f[dash + 2]);
  if (m.mountPoint.empty() || m.mountPoint[0] != '/') return std::nullopt;
  while (m.mountPoint.size() > 1 && m.mountPoint.back() == '/') m.mountPoint.pop_back();
  return m;
}

bool IsNetwork(const Mount &m) {
  return kNetworkTypes.count(m.fsType) != 0;
}

bool IsDisk(const Mount &m) {
  if (IsNetwork(m) || m.fsType == "zfs") return true;
  if (kVirtualTypes.count(m.fsType)) return false;
  return m.source.rfind("/dev/", 0) == 0;
}

// Reads a one-line sysfs file; empty when it is missing.
std::string ReadSysfs(const std::string &path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

UINT TypeOf(const Mount &m) {
  if (IsNetwork(m)) return DRIVE_REMOTE;
  if (m.fsType == "iso9660" || m.fsType == "udf") return DRIVE_CDROM;
  if (m.source.rfind("/dev/sr", 0) == 0) return DRIVE_CDROM;
  if (m.major != 0) {
    // A partition has no "removable" of its own; its disk, one folder up, has.
    std::string dev = "/sys/dev/block/" + std::to_string(m.major) + ":" + std::to_string(m.minor);
    std::string removable = ReadSysfs(dev + "/removable");
    if (removable.empty()) removable = ReadSysfs(dev + "/../removable");
    if (removable == "1") return DRIVE_REMOVABLE;
  }
  return DRIVE_FIXED;
}

Drive MakeDrive(char letter, const Mount &m) {
  return Drive{letter, m.mountPoint, m.fsType, m.source, m.major, m.minor, TypeOf(m)};
}

}  // namespace

std::vector<Drive> DrivesFromMountInfo(std::string_view text) {
  // The upper mount of each mount point, in table order.
  std::vector<Mount> mounts;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    if (std::optional<Mount> m = ParseLine(text.substr(i, end - i))) {
      std::erase_if(mounts, [&](const Mount &o) { return o.mountPoint == m->mountPoint; });
      mounts.push_back(std::move(*m));
    }
    i = end + 1;
  }

  std::vector<Drive> drives;
  const Mount *root = nullptr;
  for (const Mount &m : mounts)
    if (m.mountPoint == "/") root = &m;
  if (root) {
    drives.push_back(MakeDrive('C', *root));
    drives.back().type = IsNetwork(*root) ? DRIVE_REMOTE : DRIVE_FIXED;
  } else {
    drives.push_back(Drive{'C', "/", "", "", 0, 0, DRIVE_FIXED});
  }

  // One mount per file system: its own root first, then the shortest mount point.
  std::vector<const Mount *> disks;
  for (const Mount &m : mounts) {
    if (&m == root || !IsDisk(m)) continue;
    if (root && m.major == root->major && m.minor == root->minor) continue;
    disks.push_back(&m);
  }
  auto better = [](const Mount *a, const Mount *b) {
    bool ar = a->root == "/", br = b->root == "/";
    if (ar != br) return ar;
    if (a->mountPoint.size() != b->mountPoint.size()) return a->mountPoint.size() < b->mountPoint.size();
    return a->mountPoint < b->mountPoint;
  };
  std::vector<const Mount *> chosen;
  for (const Mount *m : disks) {
    auto same = std::find_if(chosen.begin(), chosen.end(),
                             [&](const Mount *c) { return c->major == m->major && c->minor == m->minor; });
    if (same == chosen.end()) {
      chosen.push_back(m);
    } else if (better(m, *same)) {
      *same = m;
    }
  }
  std::sort(chosen.begin(), chosen.end(),
            [](const Mount *a, const Mount *b) { return a->mountPoint < b->mountPoint; });
  char letter = 'D';
  for (const Mount *m : chosen) {
    if (letter > 'Z') break;
    drives.push_back(MakeDrive(letter++, *m));
  }
  return drives;
}

namespace {

struct Table {
  bool loaded = false;
  int pollFd = -1;
  int64_t lastPollMs = 0;
  std::optional<std::string> testText;
  std::vector<Drive> drives;
};

Table &TheTable() {
  static Table t;
  return t;
}

std::string ReadMountInfo() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

const std::vector<Drive> &CurrentDrives() {
  Table &t = TheTable();
  if (t.testText) {
    if (!t.loaded) t.drives = DrivesFromMountInfo(*t.testText);
    t.loaded = true;
    return t.drives;
  }
  // The kernel marks the open mountinfo file with POLLPRI when the mount table changes. Path
  // functions ask here on every call, so the file is polled at most every 100 ms (by the
  // coarse clock, which costs no system call): a new mount shows within that time.
  if (t.pollFd < 0) t.pollFd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  bool changed = !t.loaded;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const int64_t nowMs = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  if (t.pollFd >= 0 && (changed || nowMs - t.lastPollMs >= 100)) {
    t.lastPollMs = nowMs;
    pollfd p{t.pollFd, POLLPRI, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR))) changed = true;
  }
  if (changed) {
    t.drives = DrivesFromMountInfo(ReadMountInfo());
    t.loaded = true;
  }
  return t.drives;
}

const Drive *FindDrive(char letter) {
  if (letter >= 'a' && letter <= 'z') letter -= 32;
  for (const Drive &d : CurrentDrives())
    if (d.letter == letter) return &d;
  return nullptr;
}

void SetMountInfoForTesting(const char *mountInfo) {
  Table &t = TheTable();
  if (mountInfo) {
    t.testText = mountInfo;
  } else {
    t.testText.reset();
  }
  t.loaded = false;
}

}  // namespace kernel32

using namespace kernel32;

extern "C" DWORD WINAPI GetLogicalDrives(void) {
  DWORD mask = 0;
  for (const Drive &d : CurrentDrives()) mask |= 1u << (d.letter - 'A');
  return mask;
}

extern "C" DWORD WINAPI GetLogicalDriveStrings(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string all;
  for (const Drive &d : CurrentDrives()) {
    all += d.letter;
    all += ":\\";
    all += '\0';
  }
  // Returns the length without the final terminator, or the size needed with it.
  const DWORD needed = static_cast<DWORD>(all.size() + 1);
  if (!lpBuffer || nBufferLength < needed) return needed;
  memcpy(lpBuffer, all.data(), all.size());
  lpBuffer[all.size()] = '\0';
  return needed - 1;
}

extern "C" UINT WINAPI GetDriveType(LPCSTR lpRootPathName) {
  char letter;
  if (!lpRootPathName) {
    char cur[MAX_PATH];
    if (GetCurrentDirectory(MAX_PATH, cur) == 0) return DRIVE_UNKNOWN;
    letter = cur[0];
  } else {
    // The root must be given with its trailing separator: "C:\".
    std::string_view s = lpRootPathName;
    if (s.size() != 3 || s[1] != ':' || (s[2] != '\\' && s[2] != '/')) return DRIVE_NO_ROOT_DIR;
    letter = s[0];
  }
  const Drive *d = FindDrive(letter);
  return d ? d->type : DRIVE_NO_ROOT_DIR;
}
