/*
 * Turns an update address into a release feed URL, reads the feed's reply into one FoundRelease,
 * and picks the file and checksum that go with it. The address passes through parse_update_source,
 * whose base, repo and github_type decide the URL that release_feed_url builds; the reply then
 * goes to read_release_feed, and its assets to choose_deck_asset and checksum_asset. The rest
 * names the files on disk, reads hashes and words the download progress. Nothing here fetches or
 * writes, and the one state carried between calls is the DownloadRate the caller keeps.
 */
#include "update/release.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "json/json.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

constexpr std::string_view kGithubWeb = "github.com";
constexpr std::string_view kGithubApi = "api.github.com";

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (auto p : parts) out += p;
  return out;
}

// Null for a node that is not an object as well as for an absent key, so feed entries of the wrong
// type read as having no members. With duplicate keys the first counts.
const json::Node* member(const json::Node& object, std::string_view key) {
  if (object.kind != json::Node::Kind::Object) return nullptr;
  for (const auto& kid : object.kids)
    if (kid.key == key) return &kid;
  return nullptr;
}

const std::string* string_member(const json::Node& object, std::string_view key) {
  const json::Node* n = member(object, key);
  return n && n->kind == json::Node::Kind::String ? &n->text : nullptr;
}

bool is_true(const json::Node& object, std::string_view key) {
  const json::Node* n = member(object, key);
  return n && n->kind == json::Node::Kind::Bool && n->boolean;
}

// Strips repeated letters too: "vV1.2" gives "1.2".
std::string_view strip_leading_v(std::string_view text) {
  while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  return text;
}

bool ends_with_lower(std::string_view lower_name, std::initializer_list<std::string_view> endings) {
  return std::any_of(endings.begin(), endings.end(), [&](std::string_view e) { return lower_name.ends_with(e); });
}

bool is_hex64(std::string_view text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Position of the dot that starts the extension, npos without one.
std::size_t extension_dot(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  // A name that only starts with a dot, such as ".profile", has no extension.
  return dot == 0 ? std::string_view::npos : dot;
}

}  // namespace

UpdateSource builtin_update_source() {
  return UpdateSource{VTL_BUILTIN_UPDATE_BASE, VTL_BUILTIN_UPDATE_REPO, false};
}

Result<UpdateSource> parse_update_source(std::string_view text) {
  const std::string_view trimmed = trim(text);
  if (trimmed.empty()) return builtin_update_source();

  std::string s(trimmed);
  if (s.find("://") == std::string::npos) {
    const std::string_view head = std::string_view(s).substr(0, s.find('/'));
    if (head.find('@') != std::string_view::npos) {
      const auto colon = s.find(':');
      if (colon == std::string::npos) return err("адрес без пути: " + s);
      std::string_view before = std::string_view(s).substr(0, colon);
      if (const auto at = before.rfind('@'); at != std::string_view::npos) before.remove_prefix(at + 1);
      s = cat({"https://", before, "/", std::string_view(s).substr(colon + 1)});
    }
  }

  std::string_view rest = s;
  // http is kept as given; ssh and addresses without a scheme become https, since the feed is read
  // over the web.
  std::string scheme = "https";
  if (rest.starts_with("https://")) {
    rest.remove_prefix(8);
  } else if (rest.starts_with("http://")) {
    scheme = "http";
    rest.remove_prefix(7);
  } else if (rest.starts_with("ssh://")) {
    rest.remove_prefix(6);
  }

  std::vector<std::string_view> pieces;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view piece = rest.substr(0, slash);
    // Empty pieces are dropped, so doubled or trailing slashes do not shift the owner and
    // repository.
    if (!piece.empty()) pieces.push_back(piece);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (pieces.empty()) return err("нет имени хоста: " + s);

  std::string host(pieces.front());
  std::vector<std::string_view> path(pieces.begin() + 1, pieces.end());
  // An API address is turned back into the web one: "api.github.com/repos/owner/repo" gives the
  // host github.com and the repository owner/repo.
  if (ascii_lower(host) == kGithubApi) {
    if (!path.empty() && path.front() == "repos") path.erase(path.begin());
    host = kGithubWeb;
  }
  // Pieces after the second are ignored, so the address of a page inside the repository works as
  // well.
  if (path.size() < 2) return err("нужен адрес вида https://хост/владелец/репозиторий: " + s);

  const std::string_view owner = trim(path[0]);
  std::string_view repo = trim(path[1]);
  while (repo.ends_with(".git")) repo.remove_suffix(4);
  repo = trim(repo);
  if (owner.empty() || repo.empty()) return err("пустой владелец или репозиторий: " + s);

  // A host with "github." in it, such as github.example.com, counts as the GitHub type, which
  // selects the feed path in release_feed_url.
  return UpdateSource{cat({scheme, "://", host}), cat({owner, "/", repo}),
                      ascii_lower(host).find("github.") != std::string::npos};
}

std::string update_source_label(const UpdateSource& source) {
  std::string_view host = source.base;
  if (const auto p = host.find("://"); p != std::string_view::npos) host.remove_prefix(p + 3);
  while (host.ends_with('/')) host.remove_suffix(1);
  return cat({host, " · ", source.repo});
}

std::string release_feed_url(const UpdateSource& source) {
  // github.com serves its API from a host of its own; another host of the GitHub type serves it
  // under /api/v3, and the remaining hosts under /api/v1, where the page size is called limit.
  if (source.github_type && source.base.find(kGithubWeb) != std::string::npos)
    return cat({"https://", kGithubApi, "/repos/", source.repo, "/releases?per_page=10"});
  if (source.github_type) return cat({source.base, "/api/v3/repos/", source.repo, "/releases?per_page=10"});
  return cat({source.base, "/api/v1/repos/", source.repo, "/releases?limit=10"});
}

std::vector<std::uint64_t> parse_version(std::string_view text) {
  text = strip_leading_v(trim(text));
  std::vector<std::uint64_t> out;
  std::size_t i = 0;
  // Each run of digits becomes one number and whatever lies between is skipped: "v1.10-rc2" gives
  // 1, 10, 2. A run too large for 64 bits is left out.
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + j, v);
    if (ec == std::errc() && end == text.data() + j) out.push_back(v);
    i = j;
  }
  return out;
}

bool is_newer_version(std::string_view text, std::string_view current) {
  const auto a = parse_version(text);
  const auto b = parse_version(current);
  // Missing numbers count as 0, so "1.2" and "1.2.0" are equal and neither is newer. Numbers are
  // compared by value: 1.10 is newer than 1.9.
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::uint64_t x = i < a.size() ? a[i] : 0;
    const std::uint64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

Result<FoundRelease> read_release_feed(const UpdateSource& source, int status, std::string_view body,
                                       std::string_view current) {
  const std::string label = update_source_label(source);
  // The start of the reply is put in the error because servers often explain a refusal there.
  if (status != 200) return err(label + ": HTTP " + std::to_string(status) + ": " + ellipsize(body, 200));

  const json::Document doc = json::parse(body);
  if (doc.failed) return err("релизы: " + doc.error + json::position_suffix(body, doc.error_at));
  if (doc.root.kind != json::Node::Kind::Array) {
    json::Ctx cx(doc);
    (void)cx.invalid_type(doc.root, "a sequence");
    return err("релизы: " + cx.message());
  }

  // The first release with the greatest version among the final ones, else
  // the first prerelease.
  const json::Node* chosen = nullptr;
  std::vector<std::uint64_t> best;
  for (const auto& r : doc.root.kids) {
    if (is_true(r, "draft") || is_true(r, "prerelease")) continue;
    const std::string* tag = string_member(r, "tag_name");
    auto v = tag ? parse_version(*tag) : std::vector<std::uint64_t>{};
    // Vectors compare number by number, and a longer one beats its own prefix, so 1.2.0 is taken
    // over 1.2. The strict test keeps the earlier of equals, and !chosen lets a release without
    // numbers be taken.
    if (!chosen || best < v) {
      chosen = &r;
      best = std::move(v);
    }
  }
  if (!chosen) {
    for (const auto& r : doc.root.kids) {
      // Without a final release, whatever is not a draft here is a prerelease. Drafts are never
      // chosen.
      if (!is_true(r, "draft")) {
        chosen = &r;
        break;
      }
    }
  }
  if (!chosen) return err("на " + label + " пока нет релизов");

  const json::Node& r = *chosen;
  const std::string* tag_text = string_member(r, "tag_name");
  const std::string tag = tag_text ? *tag_text : std::string();
  FoundRelease out;
  out.version = std::string(strip_leading_v(tag));
  // A missing tag ends here, and so does one of only "v" letters.
  if (out.version.empty()) return err("релиз без tag_name");
  out.current = std::string(current);
  out.newer = is_newer_version(out.version, current);

  const std::string* name = string_member(r, "name");
  out.name = name ? *name : tag;
  if (const std::string* notes = string_member(r, "body")) out.notes = *notes;
  if (const std::string* p = string_member(r, "published_at")) {
    out.published = *p;
  } else if (const std::string* c = string_member(r, "created_at")) {
    out.published = *c;
  }
  const std::string* page = string_member(r, "html_url");
  // A missing or blank page address falls back to the repository's release list.
  out.page_url = page && !is_blank(*page) ? *page : source.base + "/" + source.repo + "/releases";

  if (const json::Node* assets = member(r, "assets"); assets && assets->kind == json::Node::Kind::Array) {
    for (const auto& a : assets->kids) {
      const std::string* an = string_member(a, "name");
      const std::string* url = string_member(a, "browser_download_url");
      // An asset without a name or an address is dropped, while a missing size or digest only
      // leaves 0 or empty text.
      if (!an || an->empty() || !url || url->empty()) continue;
      ReleaseAsset asset{*an, *url, 0, {}};
      if (const json::Node* size = member(a, "size"); size && size->kind == json::Node::Kind::Uint)
        asset.size = size->u;
      if (const std::string* digest = string_member(a, "digest")) asset.digest = *digest;
      out.assets.push_back(std::move(asset));
    }
  }
  return out;
}

// Reduces a name from the feed to one path component, so that joined to a folder it stays in that
// folder: "a/b" gives "b", while "a/" and ".." are refused.
std::optional<std::string> asset_file_name(std::string_view asset_name) {
  std::string_view last = asset_name;
  if (const auto slash = last.rfind('/'); slash != std::string_view::npos) last.remove_prefix(slash + 1);
  if (last.empty() || last == "." || last == ".." || last.find('\\') != std::string_view::npos ||
      last.find('\0') != std::string_view::npos)
    return std::nullopt;
  return std::string(last);
}

std::optional<ReleaseAsset> choose_deck_asset(const std::vector<ReleaseAsset>& assets, bool running_appimage) {
  // Only a file that can stand in for the program file itself: never an
  // archive, a package or a checksum, and for a running AppImage only
  // another AppImage. In feed order, the first that says it is for Linux,
  // else the first.
  const ReleaseAsset* first = nullptr;
  for (const auto& a : assets) {
    if (!asset_file_name(a.name)) continue;
    const std::string lower = ascii_lower(a.name);
    if (lower.find("vtl-deck") == std::string::npos) continue;
    const bool appimage = lower.ends_with(".appimage");
    if (running_appimage ? !appimage
                         : ends_with_lower(lower, {".tar.gz", ".tgz", ".tar.xz", ".zip", ".deb", ".rpm", ".sha256",
                                                   ".sig", ".asc"}))
      continue;
    // An AppImage counts as a Linux file even when its name does not say so, and ends the search
    // at once.
    if (appimage || lower.find("linux") != std::string::npos) return a;
    if (!first) first = &a;
  }
  if (first) return *first;
  return std::nullopt;
}

// "app.AppImage" gives "app.AppImage.part", and "app" gives "app.bin.part".
std::string partial_file_name(std::string_view file_name) {
  return std::string(file_name) + (extension_dot(file_name) == std::string_view::npos ? ".bin.part" : ".part");
}

// The last extension is replaced, so "app.AppImage" gives "app.old"; without one, npos keeps the
// whole name and "app" gives "app.old" too.
std::string backup_file_name(std::string_view file_name) {
  return std::string(file_name.substr(0, extension_dot(file_name))) + ".old";
}

// The prefix must be in lower case, but the digits may be in either; they are returned in lower
// case, as sha256_from_sums does, so results compare as plain text.
std::optional<std::string> sha256_from_digest(std::string_view digest) {
  if (!digest.starts_with("sha256:")) return std::nullopt;
  digest.remove_prefix(7);
  if (!is_hex64(digest)) return std::nullopt;
  return ascii_lower(digest);
}

std::optional<std::string> sha256_from_sums(std::string_view sums, std::string_view file_name) {
  while (!sums.empty()) {
    const auto nl = sums.find('\n');
    std::string_view line = trim(sums.substr(0, nl));
    sums = nl == std::string_view::npos ? std::string_view() : sums.substr(nl + 1);
    const auto space = line.find_first_of(" \t");
    const std::string_view hex = line.substr(0, space);
    // Blank lines and comments fail this test and are skipped.
    if (!is_hex64(hex)) continue;
    std::string_view name = space == std::string_view::npos ? std::string_view() : trim(line.substr(space));
    // sha256sum marks binary mode with a star before the name; the star and then the folders are
    // cut, so "*dist/app" matches "app".
    if (name.starts_with('*')) name.remove_prefix(1);
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // A line with only a hash names no file and is taken for the one asked about.
    if (name.empty() || name == file_name) return ascii_lower(hex);
  }
  return std::nullopt;
}

std::optional<ReleaseAsset> checksum_asset(const std::vector<ReleaseAsset>& assets, const ReleaseAsset& asset) {
  // The asset's own checksum file is preferred to the shared list, and its name must match in
  // case; the list may be spelled in either case.
  const std::string own = asset.name + ".sha256";
  for (const auto& a : assets)
    if (a.name == own) return a;
  for (const auto& a : assets)
    if (ascii_lower(a.name) == "sha256sums") return a;
  return std::nullopt;
}

std::optional<std::uint64_t> parse_content_length(std::string_view text) {
  // from_chars takes no plus sign, so one is removed by hand: "+12" gives 12. The whole text must
  // be digits, so "12 " and "-1" give nothing.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

void sample_download(DownloadRate& rate, std::uint64_t bytes, std::uint64_t total,
                     std::chrono::steady_clock::time_point now) {
  // The first call only sets the starting point; a speed needs two samples.
  if (!rate.sample) {
    rate.sample.emplace(bytes, now);
    return;
  }
  const auto [b0, t0] = *rate.sample;
  const double d = now > t0 ? std::chrono::duration<double>(now - t0).count() : 0.0;
  // Fewer bytes than before means the count started over, and the unsigned subtraction below would
  // wrap, so measuring begins anew.
  if (bytes < b0) {
    rate.speed = 0;
    rate.eta_shown = false;
    rate.sample.emplace(bytes, now);
    return;
  }
  // The old sample is kept here, so frequent calls add up until 0.4 s have passed.
  if (d < 0.4) return;
  const double r = static_cast<double>(bytes - b0) / d;
  // The first rate is taken whole, later ones are smoothed: after 1000 B/s a measured 2000 gives
  // 0.6 × 1000 + 0.4 × 2000 = 1400.
  rate.speed = rate.speed == 0 ? r : 0.6 * rate.speed + 0.4 * r;
  rate.eta_shown = total > bytes && rate.speed > 1024;
  // Holds a usable time only while eta_shown is set; with an unknown total it is negative, and at
  // zero speed the division has no finite result.
  rate.eta_secs = (static_cast<double>(total) - static_cast<double>(bytes)) / rate.speed;
  rate.sample.emplace(bytes, now);
}

// Units stop at MB: 1536 gives "1.5 KB", and 2 GiB gives "2048.0 MB".
std::string format_byte_size(std::uint64_t n) {
  if (n < 1024) return std::to_string(n) + " B";
  const double k = static_cast<double>(n) / 1024.0;
  char buf[64];
  if (k < 1024) {
    std::snprintf(buf, sizeof buf, "%.1f KB", k);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f MB", k / 1024.0);
  }
  return buf;
}

std::string download_caption(std::uint64_t count, std::uint64_t total, const DownloadRate& rate,
                             std::string_view of, std::string_view about) {
  std::string out;
  if (total != 0) {
    // The product is formed in 128 bits so that large counts times 100 cannot wrap. min holds the
    // result at 100, and truncation shows 999 of 1000 as 99%.
    const auto pct = static_cast<unsigned>(static_cast<unsigned __int128>(std::min(count, total)) * 100 / total);
    out = std::to_string(pct) + "% · " + format_byte_size(count) + " " + std::string(of) + " " +
          format_byte_size(total);
  } else {
    out = format_byte_size(count);
  }
  if (rate.speed >= 1024) out += " · " + format_byte_size(static_cast<std::uint64_t>(rate.speed)) + "/s";
  if (rate.eta_shown) {
    // Rounded up so that the last part of a second still shows as 0:01; 61.2 s becomes 62 and
    // prints as "1:02".
    const double eta = std::max(0.0, std::ceil(rate.eta_secs));
    const auto secs = static_cast<std::uint64_t>(eta);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%llu:%02llu", static_cast<unsigned long long>(secs / 60),
                  static_cast<unsigned long long>(secs % 60));
    out += " · " + std::string(about) + " " + buf;
  }
  return out;
}

}  // namespace vtl
