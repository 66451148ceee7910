#include <gtest/gtest.h>

#include <algorithm>

#include "picture/picture.hpp"
#include "support/picture_samples.hpp"

namespace vtl {
namespace {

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
  EXPECT_FALSE(decode_picture(sample_png(300, 20), 256).ok()) << "each caller's cap holds";
}

}  // namespace
}  // namespace vtl
