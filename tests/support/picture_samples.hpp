#pragma once
// Pictures made in the test: encoded gradients of a given size, and a PNG
// whose header declares more than any decoder should allocate for.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vtl::test {

std::string sample_jpeg(std::uint32_t width, std::uint32_t height, int quality = 85, bool progressive = false);
std::string sample_png(std::uint32_t width, std::uint32_t height);
// The same gradient as an Adam7-interlaced PNG.
std::string interlaced_png(std::uint32_t width, std::uint32_t height);
// A valid PNG signature and header declaring width × height, no pixels.
std::string png_header_only(std::uint32_t width, std::uint32_t height);
// Standard Base64 with "=" padding, as the daemon sends pictures.
std::string base64(std::string_view bytes);
// A window's RGBA read-back (rows top-down) written as a PNG file.
bool write_rgba_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace vtl::test
