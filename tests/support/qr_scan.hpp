#pragma once
// QR codes read from a picture by ZBar, the decoder behind many phone
// scanners: it finds the code in the picture as drawn (no margin added),
// reads the format bits and corrects errors, so a code a phone could not
// scan reads as nothing here either.
#include <cstdint>
#include <string>
#include <vector>

namespace vtl::test {

// The text of every QR code found in an RGBA picture (four bytes a pixel,
// rows top-down).
std::vector<std::string> scan_qr_codes(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace vtl::test
