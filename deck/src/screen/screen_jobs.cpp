#include "screen/screen.hpp"

#include <turbojpeg.h>

#include "api/image_header.hpp"

namespace vtl {

std::optional<RgbaImage> decode_jpeg_rgba(std::string_view jpeg) {
  auto header = check_image_header(jpeg);
  if (!header || header->format != ImageFormat::Jpeg) return std::nullopt;
  tjhandle tj = tjInitDecompress();
  if (!tj) return std::nullopt;
  RgbaImage img;
  img.width = header->width;
  img.height = header->height;
  img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  const int rc = tjDecompress2(tj, reinterpret_cast<const unsigned char*>(jpeg.data()),
                               static_cast<unsigned long>(jpeg.size()), img.pixels.data(), static_cast<int>(img.width),
                               0, static_cast<int>(img.height), TJPF_RGBA, TJFLAG_FASTDCT);
  tjDestroy(tj);
  if (rc != 0) return std::nullopt;
  return img;
}

Result<std::string> encode_jpeg_rgb(std::string_view rgb, std::uint32_t width, std::uint32_t height, int quality) {
  if (width == 0 || height == 0 || rgb.size() < std::size_t{width} * height * 3) return err("empty picture");
  tjhandle tj = tjInitCompress();
  if (!tj) return err("jpeg: no encoder");
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(tj, reinterpret_cast<const unsigned char*>(rgb.data()), static_cast<int>(width), 0,
                             static_cast<int>(height), TJPF_RGB, &out, &size, TJSAMP_420, quality, TJFLAG_FASTDCT);
  std::string bytes;
  if (rc == 0) bytes.assign(reinterpret_cast<const char*>(out), size);
  const std::string why = rc == 0 ? std::string() : tjGetErrorStr2(tj);
  tjFree(out);
  tjDestroy(tj);
  if (rc != 0) return err("jpeg: " + why);
  return bytes;
}

}  // namespace vtl
