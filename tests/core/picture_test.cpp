#include <gtest/gtest.h>

#include <algorithm>

#include "picture/picture.hpp"
#include "support/picture_samples.hpp"

namespace vtl {
namespace {

using test::interlaced_png;
using test::png_header_only;
using test::sample_jpeg;
using test::sample_png;

TEST(Picture, FitsUnderTheSideKeepingItsShape) {
  struct Row {
    std::uint32_t w, h, fit_w, fit_h;
  };
  for (const Row& r : {Row{3000, 1500, 900, 450}, Row{800, 600, 800, 600}, Row{1500, 3000, 450, 900},
                       Row{5000, 3, 900, 1}, Row{900, 900, 900, 900}}) {
    RgbaImage img;
    img.width = r.w;
    img.height = r.h;
    img.pixels.assign(std::size_t{r.w} * r.h * 4, 200);
    const RgbaImage out = fit_picture(std::move(img), 900);
    EXPECT_EQ(out.width, r.fit_w) << r.w << "x" << r.h;
    EXPECT_EQ(out.height, r.fit_h) << r.w << "x" << r.h;
    ASSERT_EQ(out.pixels.size(), std::size_t{out.width} * out.height * 4);
    // An even picture stays even: the weights of every pixel sum to one, edges included.
    EXPECT_EQ(std::count(out.pixels.begin(), out.pixels.end(), 200), static_cast<long>(out.pixels.size()));
  }
}

TEST(Picture, DecodesJpegAndPngFromMemory) {
  const auto jpeg = load_picture(sample_jpeg(3000, 1500), 900);
  ASSERT_TRUE(jpeg.ok()) << jpeg.error();
  EXPECT_EQ(jpeg->width, 900u);
  EXPECT_EQ(jpeg->height, 450u);
  // The gradient survives the scaling: dark at the left, bright at the right.
  const auto red = [&](std::uint32_t x, std::uint32_t y) { return jpeg->pixels[(std::size_t{y} * 900 + x) * 4]; };
  EXPECT_LT(red(2, 225), 20);
  EXPECT_GT(red(897, 225), 235);
  EXPECT_EQ(jpeg->pixels[3], 255) << "opaque RGBA";

  const auto png = load_picture(sample_png(800, 600), 900);
  ASSERT_TRUE(png.ok()) << png.error();
  EXPECT_EQ(png->width, 800u);
  EXPECT_EQ(png->height, 600u);
}

TEST(Picture, RefusesWhatIsNoPictureOrTooLarge) {
  const std::string gif = "GIF89a\x10\x00\x10\x00\x00\x00\x00";
  std::string cut = sample_png(64, 64);
  cut.resize(cut.size() / 2);
  // The first chunk after the header claims 2 GiB of data that is not there.
  std::string forged = sample_png(4, 4);
  forged.replace(33, 4, std::string("\x7f\xff\xff\xff", 4));
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"empty", ""},
           {"text", "<html>not found</html>"},
           {"gif", gif},
           {"header declaring 100000 px", png_header_only(100000, 100000)},
           {"side just over the cap", png_header_only(8193, 10)},
           {"png cut in half", cut},
           {"chunk longer than the file", forged},
       }) {
    const auto r = decode_picture(bytes);
    EXPECT_FALSE(r.ok()) << name;
    if (!r.ok()) {
      EXPECT_FALSE(r.error().empty()) << name;
    }
  }
  EXPECT_FALSE(decode_picture(sample_png(300, 20), PictureCaps{256}).ok()) << "each caller's cap holds";
  EXPECT_FALSE(decode_picture(sample_png(300, 20), PictureCaps{8192, 5999}).ok()) << "and its pixel cap";
}

TEST(Picture, InterlacedPngDecodesLikeAPlainOne) {
  const auto plain = decode_picture(sample_png(37, 23));
  const auto interlaced = decode_picture(interlaced_png(37, 23));
  ASSERT_TRUE(plain.ok()) << plain.error();
  ASSERT_TRUE(interlaced.ok()) << interlaced.error();
  EXPECT_EQ(interlaced->width, 37u);
  EXPECT_EQ(interlaced->pixels, plain->pixels);
}

// A JPEG the decoder stops on anywhere is an error, never a blank picture of
// the size its header claims.
TEST(Picture, JpegTheDecoderStopsOnIsRefused) {
  const std::string jpeg = sample_jpeg(64, 48);
  const std::size_t scan = jpeg.find("\xff\xda");
  ASSERT_NE(scan, std::string::npos);
  std::string huge = sample_jpeg(16, 16);
  const std::size_t sof = huge.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  huge.replace(sof + 5, 4, std::string("\x1f\x40\x1f\x40", 4));  // claims 8000 × 8000
  std::string bogus = jpeg;
  bogus.replace(scan + 2, 2, std::string("\x00\x01", 2));  // a scan header shorter than its own length field
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"header alone, cut before the scan", std::string("\xff\xd8\xff\xc0\x00\x11\x08\x00\x11\x01\xff", 11)},
           {"cut right after the scan header", jpeg.substr(0, scan + 14)},
           {"cut in the middle of the scan", jpeg.substr(0, jpeg.size() * 2 / 3)},
           {"bogus marker length", bogus},
           {"a size the data cannot hold", huge},
       }) {
    const auto r = decode_picture(bytes);
    EXPECT_FALSE(r.ok()) << name << ": " << (r.ok() ? std::to_string(r->width) : r.error());
  }
  EXPECT_TRUE(decode_picture(jpeg).ok());
}

// What a browser shows is shown, and no more: a picture whose every line
// came from its data is accepted even when its file is not tidy, one whose
// data ran out or fails its checksum is refused.
TEST(Picture, AcceptsWhatIsWholeRefusesWhatRanOut) {
  const std::string baseline = sample_jpeg(64, 48);
  const std::string progressive = sample_jpeg(64, 48, 85, true);
  const std::size_t last_scan = progressive.rfind("\xff\xda");
  const std::size_t quant = baseline.find("\xff\xdb");
  ASSERT_NE(last_scan, std::string::npos);
  ASSERT_NE(quant, std::string::npos);
  const auto with = [](std::string s, std::size_t at, std::string_view extra) { return s.insert(at, extra); };
  // The single image-data chunk's checksum, one bit off.
  std::string bad_crc = sample_png(40, 30);
  const std::size_t idat = bad_crc.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  std::size_t idat_len = 0;
  for (std::size_t i = idat - 4; i < idat; ++i) idat_len = idat_len << 8 | static_cast<unsigned char>(bad_crc[i]);
  bad_crc[idat + 4 + idat_len] ^= 0x01;

  struct Row {
    std::string name, bytes;
    bool accepted;
    std::string same_as;  // the complete file it must decode like
  };
  for (const Row& r : std::vector<Row>{
           {"baseline without its end marker", baseline.substr(0, baseline.size() - 2), true, baseline},
           {"progressive without its end marker", progressive.substr(0, progressive.size() - 2), true, progressive},
           {"extra bytes before the end marker", with(baseline, baseline.size() - 2, "\x12\x00\x34"), true, baseline},
           {"extra bytes before a header marker", with(baseline, quant, "junk"), true, baseline},
           {"baseline cut in the scan data", baseline.substr(0, baseline.size() - 40), false, ""},
           {"progressive cut in its last scan", progressive.substr(0, last_scan + 30), false, ""},
           {"progressive cut before its last scan", progressive.substr(0, last_scan), false, ""},
           {"png with a wrong last image-data checksum", bad_crc, false, ""},
       }) {
    const auto got = decode_picture(r.bytes);
    EXPECT_EQ(got.ok(), r.accepted) << r.name << ": " << (got.ok() ? "accepted" : got.error());
    if (!got.ok() || !r.accepted) continue;
    const auto whole = decode_picture(r.same_as);
    ASSERT_TRUE(whole.ok()) << r.name;
    EXPECT_EQ(got->pixels, whole->pixels) << r.name;
  }
}

}  // namespace
}  // namespace vtl
