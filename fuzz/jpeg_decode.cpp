// JPEG from outside bytes: accepted means libjpeg-turbo decoded it without
// error or warning, to the same pixels.
#include <turbojpeg.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "picture/picture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A small cap keeps each run quick while every path is still taken.
  auto img = decode_jpeg_picture(bytes, PictureCaps{512, 512 * 512});
  if (!img.ok()) {
    fuzz::check(!img.error().empty(), "a refusal says why");
    return 0;
  }
  fuzz::check(img->width > 0 && img->height > 0, "a picture has both sides");
  // The whole picture at its own size: a smaller or larger one would be scaled.
  tjhandle tj = tjInitDecompress();
  const auto* jpeg = static_cast<const unsigned char*>(data);
  const int w = static_cast<int>(img->width), h = static_cast<int>(img->height);
  std::vector<unsigned char> px(std::size_t(w) * h * 4);
  const int rc = tjDecompress2(tj, jpeg, size, px.data(), w, 0, h, TJPF_RGBA, TJFLAG_STOPONWARNING);
  tjDestroy(tj);
  fuzz::check(rc == 0, "accepted means libjpeg-turbo decoded it without error");
  fuzz::check(px == img->pixels, "the pixels libjpeg-turbo decodes");
  return 0;
}
