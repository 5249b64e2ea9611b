// Temporary folders for tests (see temp_folder.h).
#include "temp_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tavrikXXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Folders a test made unreadable must be opened up again before they can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
  }
  chmod(path_.c_str(), 0755);
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::MakeDir(const std::string &rel, unsigned mode) const {
  std::string p = path_ + "/" + rel;
  if (mkdir(p.c_str(), mode) != 0) throw std::runtime_error("mkdir failed: " + p);
  chmod(p.c_str(), mode);
}

void TempFolder::MakeFile(const std::string &rel, const std::string &text, unsigned mode) const {
  std::string p = path_ + "/" + rel;
  int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) throw std::runtime_error("open failed: " + p);
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  chmod(p.c_str(), mode);
  if (!ok) throw std::runtime_error("write failed: " + p);
}

std::string TempFolder::Write(const std::string &rel, const std::vector<uint8_t> &bytes) const {
  MakeFile(rel, std::string(bytes.begin(), bytes.end()));
  return path_ + "/" + rel;
}

std::string TempFolder::WriteSparse(const std::string &rel, const Pieces &pieces, uint64_t size) const {
  std::string p = path_ + "/" + rel;
  int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("open failed: " + p);
  bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
  for (const auto &[offset, bytes] : pieces)
    ok = ok && pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                   static_cast<ssize_t>(bytes.size());
  close(fd);
  if (!ok) throw std::runtime_error("write failed: " + p);
  return p;
}

}  // namespace testsupport
