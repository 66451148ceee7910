/*
 * Reads images through stb_image and reduces them to what a test compares: size with a sampled
 * colour count, header facts, or the full pixels. Input that stb_image cannot read gives nullopt.
 */
#include "support/png_check.hpp"

#include <cstdint>
#include <cstring>
#include <set>

// The one stb_image of the test programs; tests include the header alone.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace vtl::test {

std::optional<PngSummary> summarize_png(const std::filesystem::path& path) {
  int w = 0, h = 0, n = 0;
  // The final 4 forces RGBA output, whatever channel count the file has and n receives.
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!px) return std::nullopt;
  std::set<std::uint32_t> colours;
  // A 100 × 100 picture yields 104 samples, at 0, 97 and so on to 9991. A count of 1 means that
  // all samples matched.
  for (int i = 0; i < w * h; i += 97) {
    std::uint32_t c;
    std::memcpy(&c, px + static_cast<std::size_t>(i) * 4, 4);
    colours.insert(c);
  }
  stbi_image_free(px);
  return PngSummary{w, h, colours.size()};
}

std::optional<ImageInfo> image_info(const unsigned char* data, std::size_t size) {
  ImageInfo i;
  // Parses the header without decoding the pixels.
  if (!stbi_info_from_memory(data, static_cast<int>(size), &i.width, &i.height, &i.channels)) return std::nullopt;
  return i;
}

std::optional<RgbaImage> load_png_rgba(const std::filesystem::path& path) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!px) return std::nullopt;
  // The pixels are copied before stb's buffer is freed.
  RgbaImage img{w, h, std::vector<unsigned char>(px, px + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(px);
  return img;
}

}  // namespace vtl::test
