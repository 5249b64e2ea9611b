// A temporary folder made for one test (under the system's temporary directory) and removed,
// with everything in it, when the object goes away.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  // The folder's POSIX path, without a trailing '/'.
  const std::string &path() const { return path_; }
  // Makes a folder, or a file holding `text`, at a path relative to the temporary folder.
  void MakeDir(const std::string &rel, unsigned mode = 0755) const;
  void MakeFile(const std::string &rel, const std::string &text = "", unsigned mode = 0644) const;
  // Writes a file holding `bytes` (replacing one already there); returns its POSIX path.
  std::string Write(const std::string &rel, const std::vector<uint8_t> &bytes) const;
  // Writes a file of `size` bytes with each piece's bytes at its offset and holes between them
  // (so a large file costs no disk); returns its POSIX path.
  using Pieces = std::vector<std::pair<uint64_t, std::vector<uint8_t>>>;
  std::string WriteSparse(const std::string &rel, const Pieces &pieces, uint64_t size) const;

 private:
  std::string path_;
};

}  // namespace testsupport
