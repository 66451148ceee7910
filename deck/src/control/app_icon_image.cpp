#include "control/app_icon_image.hpp"

#include <algorithm>

#include "api/image_header.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace vtl {

std::optional<RgbaImage> decode_app_icon(std::string_view bytes, std::uint32_t side) {
  // The header's size is checked before anything is unpacked.
  if (bytes.size() > 0x7fffffff || side == 0 || !check_image_header(bytes)) return std::nullopt;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) return std::nullopt;
  const std::uint32_t sw = static_cast<std::uint32_t>(w), sh = static_cast<std::uint32_t>(h);
  const double scale = std::min(1.0, static_cast<double>(side) / std::max(sw, sh));
  RgbaImage out;
  out.width = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(sw * scale));
  out.height = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(sh * scale));
  out.pixels.resize(std::size_t{out.width} * out.height * 4);
  // Each pixel averages the source block it covers.
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const std::uint32_t y0 = y * sh / out.height, y1 = std::max(y0 + 1, (y + 1) * sh / out.height);
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const std::uint32_t x0 = x * sw / out.width, x1 = std::max(x0 + 1, (x + 1) * sw / out.width);
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::uint32_t sy = y0; sy < y1; ++sy)
        for (std::uint32_t sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += px[(std::size_t{sy} * sw + sx) * 4 + c];
      const std::uint64_t count = std::uint64_t{y1 - y0} * (x1 - x0);
      for (int c = 0; c < 4; ++c)
        out.pixels[(std::size_t{y} * out.width + x) * 4 + c] = static_cast<std::uint8_t>(sum[c] / count);
    }
  }
  stbi_image_free(px);
  return out;
}

}  // namespace vtl
