/*
 * Builds the first bytes of images by hand and checks the format, size or error that the header
 * check reads from them. The builders write just the header fields, with no pixel data, so a size
 * can be claimed without making such an image.
 */
#include <gtest/gtest.h>

#include "api/image_header.hpp"
#include "support/fake_daemon.hpp"

namespace vtl {
namespace {

std::string be16(unsigned v) { return {char(v >> 8), char(v & 0xFF)}; }
std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string be32(unsigned v) { return be16(v >> 16) + be16(v & 0xFFFF); }
std::string le32(unsigned v) { return le16(v & 0xFFFF) + le16(v >> 16); }

std::string jpeg(unsigned w, unsigned h) {
  std::string app0 = "\xFF\xE0" + be16(16) + std::string(14, 'j');
  // The second FF before C2 is a fill byte that a marker scan has to step over. In the frame
  // header the height comes before the width.
  return "\xFF\xD8" + app0 + "\xFF\xFF\xC2" + be16(17) + "\x08" + be16(h) + be16(w) + "\x03";
}
std::string png(unsigned w, unsigned h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + "\x08\x06";
}
std::string gif(unsigned w, unsigned h) { return "GIF89a" + le16(w) + le16(h) + "\0\0"; }
std::string bmp(int w, int h) {
  // A negative height marks rows stored from the top down; it goes in as two's complement, and -48
  // must read back as 48.
  return "BM" + std::string(12, '\0') + le32(40) + le32(unsigned(w)) + le32(unsigned(h));
}
std::string webp_lossless(unsigned w, unsigned h) {
  // Both sides are stored less one in 14 bits: 300×200 gives 299 + 199 × 16384 = 3260715.
  const unsigned bits = (w - 1) | (h - 1) << 14;
  return "RIFF" + le32(100) + "WEBPVP8L" + le32(50) + "\x2F" + le32(bits) + std::string(8, '\0');
}
std::string webp_extended(unsigned w, unsigned h) {
  auto le24 = [](unsigned v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16)}; };
  return "RIFF" + le32(100) + "WEBPVP8X" + le32(10) + std::string(4, '\0') + le24(w - 1) + le24(h - 1);
}

TEST(ImageHeader, ReadsSizesOfEachFormat) {
  struct Case {
    std::string bytes;
    ImageFormat format;
    unsigned w, h;
  } cases[] = {
      {jpeg(640, 480), ImageFormat::Jpeg, 640, 480},
      {test::FakeDaemon::sample_jpeg(), ImageFormat::Jpeg, 16, 8},
      {png(256, 128), ImageFormat::Png, 256, 128},
      {gif(32, 16), ImageFormat::Gif, 32, 16},
      {bmp(64, -48), ImageFormat::Bmp, 64, 48},
      {webp_lossless(300, 200), ImageFormat::Webp, 300, 200},
      {webp_extended(8000, 4000), ImageFormat::Webp, 8000, 4000},
  };
  for (const auto& c : cases) {
    auto h = check_image_header(c.bytes);
    ASSERT_TRUE(h.ok()) << h.error();
    EXPECT_EQ(h->format, c.format);
    EXPECT_EQ(h->width, c.w);
    EXPECT_EQ(h->height, c.h);
  }
}

TEST(ImageHeader, RefusesAbsurdOrBrokenImages) {
  // The JPEG cut at 22 bytes keeps 2 for the start, 18 for the first segment and the two FF bytes,
  // so the marker code is missing. The PNG cut at 20 ends after the width.
  struct Case {
    std::string bytes;
    const char* error;
  } cases[] = {
      {jpeg(8193, 10), "image too large: 8193×10"},
      {png(10, 100000), "image too large: 10×100000"},
      {png(0xFFFFFFFFu, 0xFFFFFFFFu), "image too large: 4294967295×4294967295"},
      {webp_extended(16777216, 2), "image too large: 16777216×2"},
      {gif(0, 10), "image without pixels"},
      {jpeg(640, 480).substr(0, 22), "truncated image header"},
      {png(1, 1).substr(0, 20), "truncated image header"},
      {"\xFF\xD8\xFF\xD9", "JPEG without a frame header"},
      {"<html>not an image</html>", "not an image"},
      {"", "not an image"},
  };
  for (const auto& c : cases) {
    auto h = check_image_header(c.bytes);
    ASSERT_FALSE(h.ok()) << c.error;
    EXPECT_EQ(h.error(), c.error);
  }
  // A side of 8192 is still accepted, one pixel below the refused JPEG width.
  EXPECT_TRUE(check_image_header(png(8192, 8192)).ok());
}

}  // namespace
}  // namespace vtl
