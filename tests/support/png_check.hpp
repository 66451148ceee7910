#pragma once
// Screenshots kept by the window tests: size and a rough "not blank" measure.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace vtl::test {

struct PngSummary {
  int width = 0;
  int height = 0;
  std::size_t sampled_colours = 0;  // distinct colours of every 97th pixel
};
std::optional<PngSummary> summarize_png(const std::filesystem::path& path);

// Width, height and channel count of an image in memory.
struct ImageInfo {
  int width = 0;
  int height = 0;
  int channels = 0;
};
std::optional<ImageInfo> image_info(const unsigned char* data, std::size_t size);

// The decoded pixels, four bytes each, rows top-down.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
  const unsigned char* at(int x, int y) const { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};
std::optional<RgbaImage> load_png_rgba(const std::filesystem::path& path);

}  // namespace vtl::test
