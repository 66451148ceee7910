/*
 * Makes test pictures in memory from one RGBA gradient, encoded as JPEG by TurboJPEG, as plain PNG
 * by stb and as interlaced PNG by libspng. A header-only PNG is put together by hand with its own
 * big-endian and CRC helpers. The JPEG and interlaced encoders throw when encoding fails, while
 * write_rgba_png() reports failure by its result.
 */
#include "support/picture_samples.hpp"

#include <spng.h>
#include <turbojpeg.h>

#include <cstdlib>

#include <stdexcept>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace vtl::test {

namespace {

// Red grows with x and green with y, each from 0 to 255. A width of 5 gives reds 0, 63, 127, 191
// and 255.
std::vector<unsigned char> gradient(std::uint32_t w, std::uint32_t h) {
  std::vector<unsigned char> px(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      unsigned char* p = &px[(std::size_t{y} * w + x) * 4];
      // Dividing by w - 1 puts 255 on the last column; a one-pixel side divides by 1 instead of
      // zero.
      p[0] = static_cast<unsigned char>(x * 255 / (w > 1 ? w - 1 : 1));
      p[1] = static_cast<unsigned char>(y * 255 / (h > 1 ? h - 1 : 1));
      p[2] = 90;
      p[3] = 255;
    }
  return px;
}

void put_be32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table.
std::uint32_t crc32_of(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in just for set bits.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

}  // namespace

std::string sample_jpeg(std::uint32_t width, std::uint32_t height, int quality, bool progressive) {
  const auto px = gradient(width, height);
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // Pitch 0 means tightly packed rows. With out null, TurboJPEG allocates the buffer itself, so it
  // is released with tjFree after the copy.
  const int rc = tjCompress2(tj, px.data(), static_cast<int>(width), 0, static_cast<int>(height), TJPF_RGBA, &out,
                             &size, TJSAMP_420, quality, progressive ? TJFLAG_PROGRESSIVE : 0);
  tjDestroy(tj);
  if (rc != 0) throw std::runtime_error("jpeg encode");
  std::string bytes(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  return bytes;
}

std::string base64(std::string_view bytes) {
  static const char* kAbc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int held = 0;
  for (unsigned char c : bytes) {
    // Old bits may shift out at the top; just the lowest held bits still matter.
    bits = (bits << 8) | c;
    held += 8;
    while (held >= 6) {
      held -= 6;
      out.push_back(kAbc[(bits >> held) & 63]);
    }
  }
  // Leftover bits are padded with zeros on the right. For "M" (77) the loop emits 19, T, and keeps
  // the bits 01; these become 16, Q, and the padding makes "TQ==".
  if (held > 0) out.push_back(kAbc[(bits << (6 - held)) & 63]);
  while (out.size() % 4) out.push_back('=');
  return out;
}

std::string sample_png(std::uint32_t width, std::uint32_t height) {
  const auto px = gradient(width, height);
  std::string bytes;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size); },
      &bytes, static_cast<int>(width), static_cast<int>(height), 4, px.data(), static_cast<int>(width * 4));
  return bytes;
}

std::string interlaced_png(std::uint32_t width, std::uint32_t height) {
  const auto px = gradient(width, height);
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  // The closing 1 selects Adam7 interlacing; the 8 is the bit depth per channel.
  spng_ihdr ihdr{width, height, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 1};
  spng_set_ihdr(ctx, &ihdr);
  int rc = spng_encode_image(ctx, px.data(), px.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  std::size_t size = 0;
  // The finished buffer passes to the caller, so it outlives the context and is released with
  // free().
  void* out = rc == 0 ? spng_get_png_buffer(ctx, &size, &rc) : nullptr;
  spng_ctx_free(ctx);
  if (!out) throw std::runtime_error("png encode");
  std::string bytes(static_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

std::string png_header_only(std::uint32_t width, std::uint32_t height) {
  std::string ihdr = "IHDR";
  put_be32(ihdr, width);
  put_be32(ihdr, height);
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  std::string s("\x89PNG\r\n\x1a\n", 8);
  put_be32(s, 13);
  // The chunk length of 13 counts the data alone (4 + 4 + 5), while the CRC also covers the type,
  // which is why ihdr starts with "IHDR". The whole result is 33 bytes.
  s += ihdr;
  put_be32(s, crc32_of(ihdr));
  return s;
}

bool write_rgba_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace vtl::test
