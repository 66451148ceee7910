// The computer's screen on the deck and the deck's picture to the computer:
// decoding a 1280×800 frame (photo-like and flat desktop-like), and turning
// a 1280×800 window picture into the JPEG sent at quality 62. With
// VTL_BENCH_JPEG_DIR set, the two frames are also written there as
// photo.jpg and desktop.jpg, for comparing with djpeg on the same files.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screen/screen.hpp"
#include "screen/screen_model.hpp"

namespace {

constexpr int kW = 1280, kH = 800;

// Smooth gradients with fine noise: many DCT coefficients, as in a photo.
std::vector<unsigned char> photo_like() {
  std::vector<unsigned char> rgb(std::size_t{kW} * kH * 3);
  unsigned seed = 12345;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      seed = seed * 1103515245 + 12345;
      const int noise = static_cast<int>((seed >> 16) % 24);
      unsigned char* p = &rgb[(std::size_t{static_cast<unsigned>(y)} * kW + x) * 3];
      p[0] = static_cast<unsigned char>((128 + 100 * std::sin(x * 0.013) + noise) / 1.1);
      p[1] = static_cast<unsigned char>((128 + 100 * std::cos(y * 0.017) + noise) / 1.1);
      p[2] = static_cast<unsigned char>(((x + y) / 9 + noise) % 256);
    }
  return rgb;
}

// Flat panels, a few windows and text-like strokes, as on a desktop.
std::vector<unsigned char> desktop_like() {
  std::vector<unsigned char> rgb(std::size_t{kW} * kH * 3, 40);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      unsigned char* p = &rgb[(std::size_t{static_cast<unsigned>(y)} * kW + x) * 3];
      const bool window = x > 200 && x < 900 && y > 100 && y < 600;
      const bool text = window && y % 18 < 2 && (x / 7) % 3 != 0;
      const unsigned char v = text ? 20 : window ? 235 : (y < 32 ? 70 : 40);
      p[0] = p[1] = p[2] = v;
    }
  return rgb;
}

std::string to_jpeg(const std::vector<unsigned char>& rgb, std::uint32_t w, std::uint32_t h) {
  return vtl::encode_jpeg_rgb(std::string_view(reinterpret_cast<const char*>(rgb.data()), rgb.size()), w, h, 80)
      .value();
}

const std::string& frame(bool photo) {
  static const auto make = [](bool p, const char* name) {
    std::string jpeg = to_jpeg(p ? photo_like() : desktop_like(), kW, kH);
    if (const char* dir = std::getenv("VTL_BENCH_JPEG_DIR")) {
      std::ofstream(std::filesystem::path(dir) / name, std::ios::binary) << jpeg;
      std::vector<unsigned char> tiny(16 * 16 * 3, 128);
      std::ofstream(std::filesystem::path(dir) / "tiny.jpg", std::ios::binary) << to_jpeg(tiny, 16, 16);
    }
    return jpeg;
  };
  static const std::string photo_jpeg = make(true, "photo.jpg");
  static const std::string desktop_jpeg = make(false, "desktop.jpg");
  return photo ? photo_jpeg : desktop_jpeg;
}

void BM_DecodeFrame(benchmark::State& state) {
  const std::string& jpeg = frame(state.range(0) == 1);
  for (auto _ : state) {
    auto img = vtl::decode_jpeg_rgba(jpeg);
    if (!img) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(img);
  }
}
BENCHMARK(BM_DecodeFrame)->Arg(1)->Arg(0)->ArgNames({"photo"})->Unit(benchmark::kMillisecond);

// The share thread's work for one deck picture: over black, JPEG at 62.
void BM_DeckPictureToJpeg(benchmark::State& state) {
  vtl::RgbaImage img{kW, kH, std::vector<std::uint8_t>(std::size_t{kW} * kH * 4)};
  const auto rgb = desktop_like();
  for (std::size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) {
    img.pixels[j] = rgb[i];
    img.pixels[j + 1] = rgb[i + 1];
    img.pixels[j + 2] = rgb[i + 2];
    img.pixels[j + 3] = 255;
  }
  for (auto _ : state) {
    auto jpeg = vtl::deck_frame_jpeg(img, 62);
    if (!jpeg) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(jpeg);
  }
}
BENCHMARK(BM_DeckPictureToJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
