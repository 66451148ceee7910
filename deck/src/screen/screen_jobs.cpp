/*
 * Converts pictures between JPEG bytes and raw pixels for both directions of screen sharing.
 */
#include "screen/screen.hpp"

#include <turbojpeg.h>

#include "picture/picture.hpp"

namespace vtl {

std::optional<RgbaImage> decode_jpeg_rgba(std::string_view jpeg) {
  // The same strict decoder as every outside picture, with the faster transform.
  auto img = decode_jpeg_picture(jpeg, {}, true);
  if (!img) return std::nullopt;
  return std::move(img).value();
}

Result<std::string> encode_jpeg_rgb(std::string_view rgb, std::uint32_t width, std::uint32_t height, int quality) {
  // Rows must be packed without padding, as the pitch of 0 below tells the encoder; 1280×800 needs
  // at least 3,072,000 bytes.
  if (width == 0 || height == 0 || rgb.size() < std::size_t{width} * height * 3) return err("empty picture");
  tjhandle tj = tjInitCompress();
  if (!tj) return err("jpeg: no encoder");
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(tj, reinterpret_cast<const unsigned char*>(rgb.data()), static_cast<int>(width), 0,
                             static_cast<int>(height), TJPF_RGB, &out, &size, TJSAMP_420, quality, TJFLAG_FASTDCT);
  std::string bytes;
  if (rc == 0) bytes.assign(reinterpret_cast<const char*>(out), size);
  // The error text belongs to the encoder handle, so it is copied before tjDestroy; likewise the
  // JPEG bytes are copied before tjFree.
  const std::string why = rc == 0 ? std::string() : tjGetErrorStr2(tj);
  tjFree(out);
  tjDestroy(tj);
  if (rc != 0) return err("jpeg: " + why);
  return bytes;
}

}  // namespace vtl
