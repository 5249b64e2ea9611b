// PNG files for tests (see png_file.h).
#include "png_file.h"

#include <png.h>

namespace testsupport {

bool ReadPng(const std::string &path, int *width, int *height, std::vector<uint32_t> *argb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  argb->resize(rgba.size() / 4);
  for (size_t i = 0; i < argb->size(); ++i) {
    const png_byte *p = &rgba[i * 4];
    (*argb)[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  return true;
}

}  // namespace testsupport
