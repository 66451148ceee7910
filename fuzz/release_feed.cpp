// A release host's feed reply, and the address and sums texts the updates
// card and the download read: any bytes give a release whose asset choice and
// file names stay inside the updates folder, or an error text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "update/release.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const UpdateSource source{"https://h", "o/r", false};
  if (auto r = read_release_feed(source, 200, text, "0.7.7")) {
    fuzz::check(!r->version.empty() && r->version.front() != 'v' && r->version.front() != 'V', "version stripped");
    fuzz::check(!r->page_url.empty(), "a release page");
    for (bool appimage : {false, true}) {
      if (auto a = choose_deck_asset(r->assets, appimage)) {
        const auto file = asset_file_name(a->name);
        fuzz::check(file.has_value(), "the chosen asset has a file name");
        fuzz::check(file->find('/') == std::string::npos && *file != "." && *file != "..", "stays in the folder");
      }
    }
  } else {
    fuzz::check(!r.error().empty(), "errors say something");
  }
  if (auto s = parse_update_source(text)) {
    fuzz::check(s->repo.find('/') != std::string::npos, "owner/repo");
    (void)release_feed_url(*s);
  }
  if (auto sum = sha256_from_sums(text, "vtl-deck")) fuzz::check(sum->size() == 64, "a whole sum");
  (void)parse_version(text);
  (void)parse_content_length(text);
  return 0;
}
