#pragma once
// A small reader of QR codes for tests: versions 1 to 6, level M, one
// segment of 8-bit bytes. It does not read the format bits: it unmasks with
// each of the eight masks and returns every text that parses (the right
// mask gives the code's text; a wrong one almost never parses at all).
// Error correction is not checked, so a wrong grid reads as wrong text.
#include <optional>
#include <string>
#include <vector>

namespace vtl::test {

// modules[row][column], true for dark.
std::vector<std::string> read_qr_bytes(const std::vector<std::vector<bool>>& modules);

}  // namespace vtl::test
