#include "screen/screen.hpp"

#include <turbojpeg.h>

namespace vtl {

Result<std::string> encode_jpeg_rgba(const RgbaImage& image, int quality) {
  if (image.width == 0 || image.height == 0 || image.pixels.size() < std::size_t{image.width} * image.height * 4)
    return err("empty picture");
  tjhandle tj = tjInitCompress();
  if (!tj) return err("jpeg: no encoder");
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(tj, image.pixels.data(), static_cast<int>(image.width), 0, static_cast<int>(image.height),
                             TJPF_RGBA, &out, &size, TJSAMP_420, quality, TJFLAG_FASTDCT);
  std::string bytes;
  if (rc == 0) bytes.assign(reinterpret_cast<const char*>(out), size);
  const std::string why = rc == 0 ? std::string() : tjGetErrorStr2(tj);
  tjFree(out);
  tjDestroy(tj);
  if (rc != 0) return err("jpeg: " + why);
  return bytes;
}

}  // namespace vtl
