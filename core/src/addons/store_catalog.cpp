/*
 * Turns a store address into a list of packages and downloads a chosen package. The address is
 * normalised, expanded into candidate catalogue URLs, and each is fetched in turn until one
 * parses; the entries are then completed so that each has an id, a name and an absolute http(s)
 * link. Relative links and candidate names pass through the same URL join, so both follow one rule
 * about folders and schemes. All downloads share one process-wide HTTP agent.
 */
#include "addons/store_catalog.hpp"

#include <curl/curl.h>

#include <chrono>
#include <optional>

#include "api/http_agent.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

constexpr std::chrono::seconds kStoreTimeLimit{30};
constexpr int kStoreRedirects = 10;

bool has_web_scheme(std::string_view s) { return s.starts_with("http://") || s.starts_with("https://"); }

std::string_view strip_trailing_slashes(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return s;
}

// The agent is built on the first call, and the language guarantees a single initialisation even
// when several job threads arrive together. The body cap is given per call because catalogues and
// packages have different ones.
HttpReply store_get(const std::string& url, std::size_t max_body, std::vector<std::string> headers) {
  // Never destroyed: a detached store job may still be using it while the
  // process exits.
  static const HttpAgent& agent = *new HttpAgent(kStoreTimeLimit);
  HttpRequest request;
  request.url = url;
  request.headers = std::move(headers);
  request.max_body = max_body;
  request.max_redirects = kStoreRedirects;
  return agent.perform(request);
}

// Returns the first child with this key, so a duplicate key later in the object is ignored. The
// pointer is into the document and is valid as long as the document lives.
const json::Node* member(const json::Node& object, std::string_view key) {
  for (const auto& kid : object.kids)
    if (kid.key == key) return &kid;
  return nullptr;
}

}  // namespace

// Ties each JSON key to its struct member for json::read_value. A member added to CatalogEntry
// also needs a line here to be filled from a catalogue.
const json::Record<CatalogEntry>& json_record(json::Tag<CatalogEntry>) {
  static const json::Record<CatalogEntry> r{"struct CatalogEntry",
                                            {
                                                json::field("id", &CatalogEntry::id),
                                                json::field("name", &CatalogEntry::name),
                                                json::field("tagline", &CatalogEntry::tagline),
                                                json::field("description", &CatalogEntry::description),
                                                json::field("version", &CatalogEntry::version),
                                                json::field("author", &CatalogEntry::author),
                                                json::field("scope", &CatalogEntry::scope),
                                                json::field("homepage", &CatalogEntry::homepage),
                                                json::field("url", &CatalogEntry::url),
                                                json::field("sha256", &CatalogEntry::sha256),
                                            }};
  return r;
}

namespace {

// Owns one libcurl URL handle, so every early return in join_store_url frees it. Copying is
// disabled because two owners would clean up the same handle. `h` is null when allocation fails,
// which the user must check.
struct UrlHandle {
  CURLU* h = curl_url();
  ~UrlHandle() { curl_url_cleanup(h); }
  UrlHandle() = default;
  UrlHandle(const UrlHandle&) = delete;
  UrlHandle& operator=(const UrlHandle&) = delete;
};

std::optional<std::string> url_part(CURLU* h, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(h, part, &text, 0) != CURLUE_OK || !text) return std::nullopt;
  // Copied first, because libcurl allocated the text and it must go back through curl_free.
  std::string out(text);
  curl_free(text);
  return out;
}

}  // namespace

std::string join_store_url(std::string_view base, std::string_view link) {
  const std::string_view l = trim(link);
  if (has_web_scheme(l)) return std::string(l);
  UrlHandle url;
  if (!url.h || curl_url_set(url.h, CURLUPART_URL, std::string(strip_trailing_slashes(base)).c_str(), 0) != CURLUE_OK)
    return {};
  // A base naming its catalogue file is resolved against as it is; any
  // other base is the store's folder.
  if (!base.ends_with(".json")) {
    // Reference resolution replaces everything after the last "/" of the path. With base path
    // "/store", "repo.json" would become "/repo.json"; the added slash makes it
    // "/store/repo.json".
    std::string path = url_part(url.h, CURLUPART_PATH).value_or("/");
    if (!path.ends_with('/')) path += '/';
    if (curl_url_set(url.h, CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK) return {};
  }
  // Setting a URL on a handle that already holds one resolves it as a reference. An empty link
  // skips this and yields the base itself. A link with its own scheme can replace the whole
  // address, hence the scheme check afterwards.
  if (!l.empty() && curl_url_set(url.h, CURLUPART_URL, std::string(l).c_str(), 0) != CURLUE_OK) return {};
  // A catalogue may point only at web addresses, never at local files or
  // other protocols.
  const std::string scheme = url_part(url.h, CURLUPART_SCHEME).value_or("");
  if (scheme != "http" && scheme != "https") return {};
  return url_part(url.h, CURLUPART_URL).value_or("");
}

// Cuts the query and fragment first, so a "/" inside them is not taken for a path separator.
// "packs/clock.vtladdon?v=2" becomes "packs/clock.vtladdon", then "clock.vtladdon", then "clock".
// At most one ending is removed: "a.json.zip" gives "a.json".
std::string addon_name_from_link(std::string_view link) {
  std::string_view s = link.substr(0, link.find_first_of("?#"));
  s = strip_trailing_slashes(s);
  if (const auto slash = s.rfind('/'); slash != std::string_view::npos) s.remove_prefix(slash + 1);
  if (s.size() >= 9 && s.ends_with(".vtladdon")) s.remove_suffix(9);
  else if (s.ends_with(".zip")) s.remove_suffix(4);
  else if (s.ends_with(".json")) s.remove_suffix(5);
  else if (s.ends_with(".css")) s.remove_suffix(4);
  return s.empty() ? std::string("addon") : std::string(s);
}

Result<std::string> store_base(std::string_view address) {
  const std::string_view base = strip_trailing_slashes(trim(address));
  if (!has_web_scheme(base)) return err("адрес магазина должен начинаться с http:// или https://");
  return std::string(base);
}

// The order matters: fetch_store_catalog takes the first candidate that parses, and when all fail
// it reports the first one's error.
std::vector<std::string> store_candidates(const std::string& base) {
  if (base.ends_with(".json")) return {base};
  std::vector<std::string> out;
  for (const char* name : {"repo.json", "index.json", "api/v1/addons.json", "addons.json"})
    out.push_back(join_store_url(base, name));
  return out;
}

Result<StoreCatalog> parse_store_catalog(std::string_view text, const std::string& base) {
  const json::Document doc = json::parse(text);
  if (doc.failed) return err("каталог: " + doc.error + json::position_suffix(text, doc.error_at));
  const json::Node& root = doc.root;
  const json::Node* list = nullptr;
  StoreCatalog catalog;
  catalog.url = base;
  catalog.name = base;
  if (root.kind == json::Node::Kind::Array) {
    list = &root;
  } else if (root.kind == json::Node::Kind::Object) {
    // "extensions" is consulted only when "addons" is absent. An "addons" that is not an array is
    // an error even if a usable "extensions" stands beside it.
    const json::Node* found = member(root, "addons");
    if (!found) found = member(root, "extensions");
    if (!found || found->kind != json::Node::Kind::Array) return err("в каталоге нет поля addons");
    list = found;
    if (const json::Node* name = member(root, "name");
        name && name->kind == json::Node::Kind::String && !is_blank(name->text))
      catalog.name = name->text;
  } else {
    return err("каталог должен быть объектом или списком");
  }
  for (const json::Node& element : list->kids) {
    json::Ctx cx(doc);
    CatalogEntry e;
    // One element that does not fit the record fails the whole catalogue, unlike an unusable link,
    // which drops just its entry.
    if (!json::read_value(element, e, cx))
      return err("элемент каталога: " + cx.message() + json::position_suffix(text, cx.at()));
    // The order matters, as each step feeds the next. An entry with only the url "packs/clock.zip"
    // gets id and name "clock"; one with only the id "clock" gets the url
    // "extensions/clock.vtladdon".
    if (is_blank(e.id)) e.id = addon_name_from_link(e.url);
    if (is_blank(e.name)) e.name = e.id;
    if (is_blank(e.url)) e.url = "extensions/" + e.id + ".vtladdon";
    e.url = join_store_url(base, e.url);
    // join_store_url returns an empty string for a link that gives no http(s) address, and such an
    // entry is left out silently.
    if (is_blank(e.id) || is_blank(e.url)) continue;
    catalog.entries.push_back(std::move(e));
  }
  return catalog;
}

Result<StoreCatalog> fetch_store_catalog(std::string_view address) {
  auto base = store_base(address);
  if (!base) return err(base.error());
  std::string first_error;
  bool recorded = false;
  // Keeps the first failure and ignores later ones, so the final message describes the preferred
  // candidate.
  auto record = [&](std::string text) {
    if (!recorded) first_error = std::move(text);
    recorded = true;
  };
  for (const std::string& candidate : store_candidates(*base)) {
    HttpReply reply = store_get(candidate, kMaxCatalogBytes, {"Accept: application/json, text/plain"});
    // Status 0 means no HTTP status was received.
    if (reply.failed() && reply.status == 0) {
      record(candidate + ": " + reply.error);
      continue;
    }
    if (reply.failed()) {
      record(reply.error);
      continue;
    }
    if (!is_valid_utf8(reply.body)) {
      record("stream did not contain valid UTF-8");
      continue;
    }
    if (reply.status != 200) {
      record(candidate + ": HTTP " + std::to_string(reply.status));
      continue;
    }
    // Links are resolved against the store's base, not the candidate's URL: a catalogue found at
    // "api/v1/addons.json" still has its relative links start from the store's folder.
    auto catalog = parse_store_catalog(reply.body, *base);
    if (!catalog) {
      record(candidate + ": " + catalog.error());
      continue;
    }
    return catalog;
  }
  std::string text = "не удалось прочитать каталог " + *base;
  if (recorded) text += " (" + first_error + ")";
  return err(text);
}

Result<std::string> download_addon_package(const std::string& url) {
  HttpReply reply = store_get(url, kMaxPackageDownloadBytes, {});
  if (reply.status == 0 && reply.failed()) return err(url + ": " + reply.error);
  // A status other than 200 is reported ahead of a transfer failure, so a 404 whose body broke off
  // reads "HTTP 404". A failed transfer with status 200 is caught below, and its partial body is
  // not returned.
  if (reply.status != 200) {
    if (reply.status == 0) return err(url + ": " + reply.error_text());
    return err(url + ": HTTP " + std::to_string(reply.status));
  }
  if (reply.failed()) return err(url + ": " + reply.error);
  return std::move(reply.body);
}

}  // namespace vtl
