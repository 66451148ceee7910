#pragma once
// Reads a ZIP archive back for package tests: every entry in archive order
// with its bytes and how it was stored.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vtl::test {

struct ZipEntry {
  std::string name;
  std::string bytes;
  std::uint16_t method = 0;  // ZIP_CM_*
  std::int64_t mtime = 0;  // the library's reading of the entry's DOS time, local zone
};

// Empty when the file is not a readable archive.
std::vector<ZipEntry> read_zip_entries(const std::filesystem::path& path);

}  // namespace vtl::test
