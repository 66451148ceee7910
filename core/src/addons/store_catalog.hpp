#pragma once
// Addon stores: web servers publishing a JSON catalogue of packages. How an
// address becomes catalogue requests, how entries are read and completed,
// and the package download. Blocking; the deck calls these on job threads.
// Error texts are Russian only.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "util/result.hpp"

namespace vtl {

// One package of a catalogue; every field a JSON string, missing ones empty.
struct CatalogEntry {
  std::string id;
  std::string name;
  std::string tagline;
  std::string description;
  std::string version;
  std::string author;
  std::string scope;
  std::string homepage;
  std::string url;
  std::string sha256;
  bool operator==(const CatalogEntry&) const = default;
};
const json::Record<CatalogEntry>& json_record(json::Tag<CatalogEntry>);

struct StoreCatalog {
  std::string name;
  std::string url;  // the base address as used
  std::vector<CatalogEntry> entries;
};

inline constexpr std::size_t kMaxCatalogBytes = 10u * 1024u * 1024u;
inline constexpr std::size_t kMaxPackageDownloadBytes = 32u * 1024u * 1024u;

// A trimmed http(s) link as it is; else the link resolved as a reference
// (RFC 3986) against the base: a base ending in ".json" is the catalogue
// file itself, any other the store's folder. Empty when that gives no
// http(s) address.
std::string join_store_url(std::string_view base, std::string_view link);
// The last path part of a link without query, fragment and package ending;
// "addon" when nothing is left.
std::string addon_name_from_link(std::string_view link);

// The address trimmed with its trailing "/" removed; an error unless it
// starts with "http://" or "https://".
Result<std::string> store_base(std::string_view address);
// The catalogue URLs tried for a base, in order.
std::vector<std::string> store_candidates(const std::string& base);
// A catalogue body read against its base: entries completed, the store
// name. Errors are the texts recorded for a candidate (without it).
Result<StoreCatalog> parse_store_catalog(std::string_view text, const std::string& base);

Result<StoreCatalog> fetch_store_catalog(std::string_view address);
Result<std::string> download_addon_package(const std::string& url);

}  // namespace vtl
