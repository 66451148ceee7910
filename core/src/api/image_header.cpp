/*
 * Finds an image's format and size by matching its leading bytes and reading fixed offsets, or,
 * for JPEG, by walking the segments up to the frame header. The byte readers check no bounds, so
 * each branch tests the length before it reads. check_image_header then applies the size limits to
 * the result.
 */
#include "api/image_header.hpp"

#include <cstdlib>
#include <string>

namespace vtl {
namespace {

// Without the unsigned cast, a byte such as 0xFF could turn negative and fill the upper bits of
// the wider value.
std::uint32_t byte(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
std::uint32_t be16(std::string_view b, std::size_t i) { return byte(b, i) << 8 | byte(b, i + 1); }
std::uint32_t le16(std::string_view b, std::size_t i) { return byte(b, i) | byte(b, i + 1) << 8; }
std::uint32_t be32(std::string_view b, std::size_t i) { return be16(b, i) << 16 | be16(b, i + 2); }
std::uint32_t le32(std::string_view b, std::size_t i) { return le16(b, i) | le16(b, i + 2) << 16; }
std::uint32_t le24(std::string_view b, std::size_t i) { return le16(b, i) | byte(b, i + 2) << 16; }

Error truncated() { return err("truncated image header"); }

bool is_sof(std::uint32_t m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

Result<ImageHeader> read_jpeg(std::string_view b) {
  std::size_t i = 2;
  while (true) {
    while (i < b.size() && byte(b, i) != 0xFF) ++i;   // stray bytes between segments
    while (i < b.size() && byte(b, i) == 0xFF) ++i;   // fill bytes
    if (i >= b.size()) return truncated();
    const std::uint32_t marker = byte(b, i++);
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9 || marker == 0xDA) return err("JPEG without a frame header");
    if (i + 2 > b.size()) return truncated();
    // The length counts its own two bytes, so less than 2 is malformed and adding it to i lands
    // just past the segment. With i at 4 and a length of 16, the next marker is looked for at 20.
    const std::uint32_t length = be16(b, i);
    if (length < 2) return err("malformed JPEG segment");
    if (is_sof(marker)) {
      // Seven bytes from i cover the length, one byte passed over, then height and width, in that
      // order.
      if (i + 7 > b.size()) return truncated();
      return ImageHeader{ImageFormat::Jpeg, be16(b, i + 5), be16(b, i + 3)};
    }
    i += length;
  }
}

Result<ImageHeader> read_webp(std::string_view b) {
  if (b.size() < 30) return truncated();
  const std::string_view chunk = b.substr(12, 4);
  if (chunk == "VP8 ") {
    if (byte(b, 23) != 0x9D || byte(b, 24) != 0x01 || byte(b, 25) != 0x2A) {
      return err("malformed WebP frame");
    }
    // The mask keeps the low 14 bits; the top two are not part of the size.
    return ImageHeader{ImageFormat::Webp, le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF};
  }
  if (chunk == "VP8L") {
    if (byte(b, 20) != 0x2F) return err("malformed WebP frame");
    const std::uint32_t bits = le32(b, 21);
    // Two 14-bit fields lie side by side, each holding the side minus one: bits of 0x3FFF give a
    // width of 16384 and a height of 1.
    return ImageHeader{ImageFormat::Webp, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  if (chunk == "VP8X") return ImageHeader{ImageFormat::Webp, le24(b, 24) + 1, le24(b, 27) + 1};
  return err("unsupported WebP image");
}

}  // namespace

Result<ImageHeader> read_image_header(std::string_view b) {
  if (b.size() >= 3 && byte(b, 0) == 0xFF && byte(b, 1) == 0xD8 && byte(b, 2) == 0xFF) {
    return read_jpeg(b);
  }
  if (b.starts_with("\x89PNG\r\n\x1a\n")) {
    if (b.size() < 24) return truncated();
    if (b.substr(12, 4) != "IHDR") return err("malformed PNG header");
    return ImageHeader{ImageFormat::Png, be32(b, 16), be32(b, 20)};
  }
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) {
    if (b.size() < 10) return truncated();
    return ImageHeader{ImageFormat::Gif, le16(b, 6), le16(b, 8)};
  }
  if (b.starts_with("BM")) {
    if (b.size() < 26) return truncated();
    if (le32(b, 14) == 12) return ImageHeader{ImageFormat::Bmp, le16(b, 18), le16(b, 20)};
    // Both sides are signed here. A height of -480 comes out as 480, but INT32_MIN has no positive
    // counterpart, so it is refused before std::abs could overflow.
    const auto w = static_cast<std::int32_t>(le32(b, 18));
    const auto h = static_cast<std::int32_t>(le32(b, 22));
    // A negative height only means rows stored top-down.
    if (w < 0 || h == INT32_MIN) return err("malformed BMP header");
    return ImageHeader{ImageFormat::Bmp, static_cast<std::uint32_t>(w),
                       static_cast<std::uint32_t>(std::abs(h))};
  }
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return read_webp(b);
  return err("not an image");
}

Result<ImageHeader> check_image_header(std::string_view bytes, std::uint32_t max_side) {
  auto header = read_image_header(bytes);
  if (!header) return header;
  const auto [format, w, h] = header.value();
  if (w == 0 || h == 0) return err("image without pixels");
  // The limit itself is allowed: by default a side of 8192 passes and 8193 is refused.
  if (w > max_side || h > max_side) {
    return err("image too large: " + std::to_string(w) + "×" + std::to_string(h));
  }
  return header;
}

}  // namespace vtl
