#include "picture/picture.hpp"

#include <turbojpeg.h>

#include <algorithm>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace vtl {

namespace {

Result<RgbaImage> decode_jpeg(std::string_view bytes, const ImageHeader& header) {
  tjhandle tj = tjInitDecompress();
  if (!tj) return err(std::string("jpeg: ") + tjGetErrorStr());
  RgbaImage img;
  img.width = header.width;
  img.height = header.height;
  img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  const int rc = tjDecompress2(tj, reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<unsigned long>(bytes.size()), img.pixels.data(),
                               static_cast<int>(img.width), 0, static_cast<int>(img.height), TJPF_RGBA, 0);
  // A warning (a truncated tail, say) still leaves a usable picture.
  const bool fatal = rc != 0 && tjGetErrorCode(tj) == TJERR_FATAL;
  std::string why = fatal ? std::string("jpeg: ") + tjGetErrorStr2(tj) : std::string();
  tjDestroy(tj);
  if (fatal) return err(std::move(why));
  return img;
}

Result<RgbaImage> decode_png(std::string_view bytes) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) return err(std::string("png: ") + stbi_failure_reason());
  RgbaImage img;
  img.width = static_cast<std::uint32_t>(w);
  img.height = static_cast<std::uint32_t>(h);
  img.pixels.assign(px, px + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(px);
  return img;
}

}  // namespace

Result<RgbaImage> decode_picture(std::string_view bytes, std::uint32_t max_side) {
  auto header = check_image_header(bytes, max_side);
  if (!header) return err(header.error());
  switch (header->format) {
    case ImageFormat::Jpeg: return decode_jpeg(bytes, *header);
    case ImageFormat::Png: {
      auto img = decode_png(bytes);
      // The header and the decoder must agree: the size cap was checked on the header.
      if (img && (img->width != header->width || img->height != header->height))
        return err(std::string("png: size differs from its header"));
      return img;
    }
    default: return err(std::string("not a PNG or JPEG picture"));
  }
}

RgbaImage fit_picture(RgbaImage image, std::uint32_t side) {
  const std::uint32_t larger = std::max(image.width, image.height);
  if (larger <= side || side == 0) return image;
  const double f = static_cast<double>(side) / larger;
  const auto w = std::max<std::uint32_t>(static_cast<std::uint32_t>(image.width * f), 1);
  const auto h = std::max<std::uint32_t>(static_cast<std::uint32_t>(image.height * f), 1);
  RgbaImage out;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  stbir_resize_uint8_generic(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height), 0,
                             out.pixels.data(), static_cast<int>(w), static_cast<int>(h), 0, 4, 3, 0,
                             STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
  return out;
}

Result<RgbaImage> load_picture(std::string_view bytes, std::uint32_t fit_side, std::uint32_t max_side) {
  auto img = decode_picture(bytes, max_side);
  if (!img) return img;
  return fit_picture(std::move(img).value(), fit_side);
}

}  // namespace vtl
