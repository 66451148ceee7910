/*
 * Walks a ZIP archive with libzip and copies its entries out, leaving out those without readable
 * metadata and keeping those with unreadable contents as empty.
 */
#include "support/zip_entries.hpp"

#include <zip.h>

namespace vtl::test {

std::vector<ZipEntry> read_zip_entries(const std::filesystem::path& path) {
  std::vector<ZipEntry> out;
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!za) return out;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    ZipEntry e;
    e.name = st.name;
    e.method = static_cast<std::uint16_t>(st.comp_method);
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    if (f) {
      e.bytes.resize(st.size);
      // A short or failed read clears the buffer, so a test does not take partly filled bytes for
      // the contents.
      if (zip_fread(f, e.bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) e.bytes.clear();
      zip_fclose(f);
    }
    e.mtime = static_cast<std::int64_t>(st.mtime);
    out.push_back(std::move(e));
  }
  zip_close(za);
  return out;
}

}  // namespace vtl::test
