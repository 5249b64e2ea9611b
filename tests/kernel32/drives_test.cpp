// The drive table from mountinfo text, and the drive functions over it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kernel32/paths.h"

namespace {

// Root on /dev/vda; virtual mounts; disks in table order z, a; a bind mount of one of them; a
// network share; an overlay and a snap image; a mount point with a space (escaped \040); and a
// mount point mounted over twice (the upper one counts).
const char kMountInfo[] =
    "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
    "22 28 0:21 / /proc rw - proc proc rw\n"
    "23 28 0:22 / /sys rw - sysfs sysfs rw\n"
    "24 28 0:6 / /dev rw - devtmpfs devtmpfs rw\n"
    "26 24 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
    "32 23 0:29 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "40 28 8:17 / /mnt/zdisk rw shared:5 - ext4 /dev/sdb1 rw\n"
    "41 28 8:33 / /media/usb rw - vfat /dev/sdc1 rw\n"
    "42 28 8:17 /sub /srv/bound rw - ext4 /dev/sdb1 rw\n"
    "43 28 0:50 / /net/share rw - nfs4 server:/export rw\n"
    "44 28 0:51 / /var/lib/docker/x rw - overlay overlay rw\n"
    "45 28 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
    "46 28 8:49 / /mnt/with\\040space rw - xfs /dev/sdd1 rw\n"
    "47 28 8:65 / /mnt/over rw - ext4 /dev/sde1 rw\n"
    "48 28 0:52 / /mnt/over rw - tmpfs tmpfs rw\n"
    "49 28 254:0 /home /home rw - ext4 /dev/vda rw\n"
    "garbage line\n";

TEST(DrivesTest, TableFromMountInfo) {
  std::vector<kernel32::Drive> drives = kernel32::DrivesFromMountInfo(kMountInfo);
  struct Want {
    char letter;
    const char *mountPoint;
    UINT type;
  } want[] = {
      {'C', "/", DRIVE_FIXED},
      {'D', "/media/usb", DRIVE_FIXED},
      {'E', "/mnt/with space", DRIVE_FIXED},
      {'F', "/mnt/zdisk", DRIVE_FIXED},
      {'G', "/net/share", DRIVE_REMOTE},
  };
  ASSERT_EQ(drives.size(), std::size(want));
  for (size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].letter, want[i].letter) << i;
    EXPECT_EQ(drives[i].mountPoint, want[i].mountPoint) << i;
    EXPECT_EQ(drives[i].type, want[i].type) << i;
  }
  EXPECT_EQ(kernel32::DrivesFromMountInfo("").size(), 1u);  // no table: C: is still the root
}

TEST(DrivesTest, DamagedLinesArePassedOver) {
  // Each line is broken in another way; none may crash the reader or give a drive.
  const char *lines[] = {
      "40 28 8:17",                                         // cut short
      "40 28 8:17 / /mnt/a rw shared:5 ext4 /dev/sdb1 rw",  // no separator
      "40 28 8:17 / /mnt/a rw -",                           // nothing after the separator
      "40 28 8:x / /mnt/a rw - ext4 /dev/sdb1 rw",          // bad device number
      "40 28 8:17:9 / /mnt/a rw - ext4 /dev/sdb1 rw",
      "40 28 8:17 / relative rw - ext4 /dev/sdb1 rw",   // not an absolute mount point
      "40 28 8:17 / /mnt/a\\04 rw - ext4 /dev/sdb1\\",  // escapes cut short: kept as text
      "",
      "			",
  };
  for (const char *line : lines) {
    std::string text = std::string("28 1 254:0 / / rw - ext4 /dev/vda rw\n") + line + "\n";
    std::vector<kernel32::Drive> drives = kernel32::DrivesFromMountInfo(text);
    ASSERT_GE(drives.size(), 1u) << line;
    EXPECT_EQ(drives[0].mountPoint, "/") << line;
    if (drives.size() > 1) {
      EXPECT_EQ(drives[1].mountPoint, "/mnt/a\\04") << line;
    }
  }
}

TEST(DrivesTest, DriveFunctions) {
  kernel32::SetMountInfoForTesting(kMountInfo);
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6));
  char buf[64];
  const char want[] = "C:\\\0D:\\\0E:\\\0F:\\\0G:\\\0";  // and the final terminator
  EXPECT_EQ(GetLogicalDriveStrings(sizeof buf, buf), 20u);
  EXPECT_EQ(std::string(buf, 21), std::string(want, 21));
  EXPECT_EQ(GetLogicalDriveStrings(20, buf), 21u);  // too small: the size needed
  EXPECT_EQ(GetLogicalDriveStrings(0, nullptr), 21u);
  struct Case {
    const char *root;
    UINT type;
  } cases[] = {
      {"C:\\", DRIVE_FIXED},       {"g:\\", DRIVE_REMOTE},    {"G:/", DRIVE_REMOTE},
      {"Q:\\", DRIVE_NO_ROOT_DIR}, {"C:", DRIVE_NO_ROOT_DIR}, {"C:\\Windows\\", DRIVE_NO_ROOT_DIR},
  };
  for (const Case &c : cases) EXPECT_EQ(GetDriveType(c.root), c.type) << c.root;
  std::string posix;
  ASSERT_TRUE(kernel32::PlatformToPosix("E:\\x", &posix));
  EXPECT_EQ(posix, "/mnt/with space/x");
  std::string platform;
  ASSERT_TRUE(kernel32::PosixToPlatform("/srv/bound/f", &platform));
  EXPECT_EQ(platform, "C:\\srv\\bound\\f");  // a bind mount has no letter of its own
  kernel32::SetMountInfoForTesting(nullptr);
  EXPECT_TRUE(GetLogicalDrives() & (1u << 2));  // the real table has a C: too
}

}  // namespace
