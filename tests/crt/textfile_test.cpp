// The C runtime's files as a program opens them: plain fopen through the program's <stdio.h>,
// platform paths, text mode's bytes on disk and read back, binary mode, positions, errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kernel32/paths.h"
#include "temp_folder.h"

// Last, as a program includes it: C++'s headers above take the C library's macros away.
#include <errno.h>
#include <stdio.h>

namespace {

// The temporary folder is drive D:, holding the folder "Saves".
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string table =
        "28 1 254:0 / / rw - ext4 /dev/vda rw\n40 28 8:17 / " + dir_.path() + " rw - ext4 /dev/sdb1 rw\n";
    kernel32::SetMountInfoForTesting(table.c_str());
    dir_.MakeDir("Saves");
  }
  void TearDown() override { kernel32::SetMountInfoForTesting(nullptr); }

  std::string Disk(const std::string &rel) const {
    std::ifstream in(dir_.path() + "/" + rel, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  void Put(const std::string &rel, const std::string &bytes) const { dir_.MakeFile(rel, bytes); }

  // Writes `text` with fputs in `mode` and closes; false when anything failed.
  static bool WriteFile(const char *path, const char *mode, const std::string &text) {
    FILE *file = fopen(path, mode);
    if (!file) return false;
    bool ok = fputs(text.c_str(), file) != EOF;
    return fclose(file) == 0 && ok;
  }
  // Reads a whole file, byte by byte, and checks that it ended cleanly.
  static std::string ReadFile(const char *path, const char *mode) {
    FILE *file = fopen(path, mode);
    if (!file) return "<no file>";
    std::string text;
    int c;
    while ((c = fgetc(file)) != EOF) text += static_cast<char>(c);
    EXPECT_TRUE(feof(file) && !ferror(file)) << path;
    fclose(file);
    return text;
  }

  testsupport::TempFolder dir_;
};

TEST_F(TextFileTest, TextModeWritesEveryLfAsCrLf) {
  struct Case {
    const char *mode, *text, *disk;
  } cases[] = {
      {"w", "a\nb\r\n", "a\r\nb\r\r\n"},
      {"wt", "\n\nx", "\r\n\r\nx"},
      {"w", "no line end \x1A kept", "no line end \x1A kept"},
      {"wb", "a\nb\r\n", "a\nb\r\n"},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(WriteFile("D:\\Saves\\out.sav", c.mode, c.text)) << c.mode;
    EXPECT_EQ(Disk("Saves/out.sav"), c.disk) << c.mode << " " << c.text;
  }

  // fprintf and a long fwrite, across the buffers' edges.
  std::string lines, expected;
  for (int i = 0; i < 3000; ++i) {
    lines += std::string(i % 7, 'x') + "\n";
    expected += std::string(i % 7, 'x') + "\r\n";
  }
  FILE *file = fopen("D:\\Saves\\out.sav", "w");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(fprintf(file, "%s\n", "head"), 5);
  EXPECT_EQ(fwrite(lines.data(), 1, lines.size(), file), lines.size());
  EXPECT_EQ(fclose(file), 0);
  EXPECT_EQ(Disk("Saves/out.sav"), "head\r\n" + expected);
}

TEST_F(TextFileTest, TextModeReadsCrLfAsLfUntilCtrlZ) {
  struct Case {
    const char *mode, *disk, *text;
  } cases[] = {
      {"r", "a\r\nb\r\n", "a\nb\n"},
      {"rt", "lone\rcr\r", "lone\rcr\r"},
      {"r", "a\r\r\nb\n", "a\r\nb\n"},
      {"r", "\r", "\r"},
      {"r", "text\r\n\x1Ahidden\r\n", "text\n"},
      {"r", "\r\x1A", "\r"},
      {"rb", "a\r\nb\x1A\r", "a\r\nb\x1A\r"},
  };
  for (const Case &c : cases) {
    Put("Saves/in.sav", c.disk);
    EXPECT_EQ(ReadFile("D:\\Saves\\in.sav", c.mode), c.text) << c.mode << " " << c.disk;
  }
}

TEST_F(TextFileTest, CrLfSplitAcrossReadsIsOneLf) {
  // Lines of every length put a CR LF, and a lone CR, at every offset of the buffers' edges.
  std::string disk, text;
  for (int i = 0; i < 4000; ++i) {
    std::string line(i % 13, 'a' + i % 26);
    if (i % 5 == 0) line += "\rz";
    disk += line + "\r\n";
    text += line + "\n";
  }
  Put("Saves/in.sav", disk);
  EXPECT_EQ(ReadFile("D:\\Saves\\in.sav", "r"), text);

  // The same through fgets and through fread in odd sizes.
  FILE *file = fopen("D:\\Saves\\in.sav", "r");
  ASSERT_NE(file, nullptr);
  std::string byLines;
  char line[64];
  while (fgets(line, sizeof line, file)) byLines += line;
  EXPECT_EQ(byLines, text);
  rewind(file);
  std::string byBlocks;
  char block[1021];
  size_t n;
  while ((n = fread(block, 1, sizeof block, file)) > 0) byBlocks.append(block, n);
  EXPECT_EQ(byBlocks, text);
  EXPECT_TRUE(feof(file));
  EXPECT_EQ(fclose(file), 0);
}

TEST_F(TextFileTest, RewindAndSeekToAToldPositionReadAgain) {
  FILE *file = fopen("D:\\Saves\\both.sav", "w+");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(fputs("one\ntwo\r\nthree\n", file), EOF);
  rewind(file);
  char line[32];
  ASSERT_NE(fgets(line, sizeof line, file), nullptr);
  EXPECT_STREQ(line, "one\n");
  long second = ftell(file);
  ASSERT_GE(second, 0);
  ASSERT_NE(fgets(line, sizeof line, file), nullptr);
  EXPECT_STREQ(line, "two\r\n");
  ASSERT_NE(fgets(line, sizeof line, file), nullptr);
  EXPECT_STREQ(line, "three\n");
  EXPECT_EQ(fgets(line, sizeof line, file), nullptr);
  EXPECT_TRUE(feof(file));

  ASSERT_EQ(fseek(file, second, SEEK_SET), 0);
  EXPECT_FALSE(feof(file));
  ASSERT_NE(fgets(line, sizeof line, file), nullptr);
  EXPECT_STREQ(line, "two\r\n");
  ASSERT_EQ(fseek(file, 0, SEEK_SET), 0);
  ASSERT_NE(fgets(line, sizeof line, file), nullptr);
  EXPECT_STREQ(line, "one\n");
  EXPECT_EQ(fclose(file), 0);
  EXPECT_EQ(Disk("Saves/both.sav"), "one\r\ntwo\r\r\nthree\r\n");
}

TEST_F(TextFileTest, StreamsThatOnlyWriteSeekToo) {
  FILE *file = fopen("D:\\Saves\\out.sav", "w");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(fputs("one\n", file), EOF);
  long second = ftell(file);
  ASSERT_NE(fputs("two\n", file), EOF);
  ASSERT_EQ(fseek(file, second, SEEK_SET), 0);
  ASSERT_NE(fputs("TWO\n", file), EOF);
  ASSERT_EQ(fseek(file, 0, SEEK_END), 0);
  ASSERT_NE(fputs("end\n", file), EOF);
  EXPECT_EQ(fclose(file), 0);
  EXPECT_EQ(Disk("Saves/out.sav"), "one\r\nTWO\r\nend\r\n");

  file = fopen("D:\\Saves\\out.sav", "a");
  ASSERT_NE(file, nullptr);
  long end = ftell(file);
  EXPECT_GT(end, 0);
  ASSERT_NE(fputs("more\n", file), EOF);
  EXPECT_GT(ftell(file), end);
  EXPECT_EQ(fclose(file), 0);
  EXPECT_EQ(Disk("Saves/out.sav"), "one\r\nTWO\r\nend\r\nmore\r\n");
}

TEST_F(TextFileTest, AppendingWritesAtTheEnd) {
  struct Case {
    const char *mode, *before, *after;
  } cases[] = {
      {"a", "x\r\n", "x\r\ny\r\n"},
      {"a", "x\x1A", "x\x1Ay\r\n"},  // writing only: the end marker stays
      {"a+", "x\r\n\x1A", "x\r\ny\r\n"},
      {"ab", "x\n", "x\ny\n"},
  };
  for (const Case &c : cases) {
    Put("Saves/log.sav", c.before);
    ASSERT_TRUE(WriteFile("D:\\Saves\\log.sav", c.mode, "y\n")) << c.mode;
    EXPECT_EQ(Disk("Saves/log.sav"), c.after) << c.mode << " " << c.before;
  }
}

TEST_F(TextFileTest, PlatformPathsFindComponentsInAnyCase) {
  ASSERT_TRUE(WriteFile("d:\\SAVES\\Desk.sav", "w", "line\n"));
  EXPECT_EQ(Disk("Saves/Desk.sav"), "line\r\n");
  EXPECT_EQ(ReadFile("D:/saves/DESK.SAV", "r"), "line\n");
}

TEST_F(TextFileTest, NewFilesTakeTheUmask) {
  mode_t saved = umask(027);
  bool written = WriteFile("D:\\Saves\\new.sav", "w", "x");
  umask(saved);
  ASSERT_TRUE(written);
  struct stat st;
  ASSERT_EQ(stat((dir_.path() + "/Saves/new.sav").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(TextFileTest, FilesThatCannotBeOpened) {
  Put("Saves/locked.sav", "");
  chmod((dir_.path() + "/Saves/locked.sav").c_str(), 0);
  struct Case {
    const char *path, *mode;
    int error;
  } cases[] = {
      {"D:\\Missing\\x.sav", "w", ENOENT},
      {"D:\\Saves\\missing.sav", "r", ENOENT},
      {"D:\\Saves", "r", EACCES},
      {"D:\\Saves\\", "w", EACCES},
      {"D:\\Saves\\locked.sav", "w", geteuid() == 0 ? 0 : EACCES},  // root may write anything
      {"D:\\Saves\\x.sav", "rw", EINVAL},
      {"D:\\Saves\\x.sav", "wbt", EINVAL},
      {"D:\\Saves\\x.sav", "", EINVAL},
      {"", "r", EINVAL},
  };
  for (const Case &c : cases) {
    if (c.error == 0) continue;
    errno = 0;
    EXPECT_EQ(fopen(c.path, c.mode), nullptr) << c.path << " " << c.mode;
    EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
  }
}

TEST_F(TextFileTest, FullDiskIsReportedByTheWritingFunctions) {
  // A write the buffer holds fails at fflush; one larger than the buffer fails in fputs itself;
  // fclose reports a final flush that fails.
  FILE *file = fopen("C:\\dev\\full", "w");
  ASSERT_NE(file, nullptr);
  EXPECT_NE(fputs("short\n", file), EOF);
  errno = 0;
  EXPECT_EQ(fflush(file), EOF);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(ferror(file));
  clearerr(file);
  EXPECT_EQ(fputs(std::string(100000, '\n').c_str(), file), EOF);
  EXPECT_TRUE(ferror(file));
  fclose(file);

  file = fopen("C:\\dev\\full", "w");
  ASSERT_NE(file, nullptr);
  EXPECT_NE(fputs("short\n", file), EOF);
  EXPECT_EQ(fclose(file), EOF);
}

}  // namespace
