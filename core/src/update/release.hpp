#pragma once
// Release updates without any I/O: the source address, the feed reply, the
// version order, which asset the deck downloads and the file names it uses.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace vtl {

inline constexpr std::string_view kRunningVersion = VTL_VERSION;

struct UpdateSource {
  std::string base;  // "{scheme}://{host}", no trailing slash
  std::string repo;  // "{owner}/{repository}"
  bool github_type = false;
  bool operator==(const UpdateSource&) const = default;
};

struct ReleaseAsset {
  std::string name;
  std::string url;
  std::uint64_t size = 0;
  std::string digest;  // the feed's "digest" ("sha256:<hex>"), empty without one
  bool operator==(const ReleaseAsset&) const = default;
};

struct FoundRelease {
  std::string current;
  std::string version;
  std::string name;
  std::string notes;
  std::string published;
  std::string page_url;
  std::vector<ReleaseAsset> assets;
  bool newer = false;
};

// The build's own source (a CMake cache setting); Gitea-type.
UpdateSource builtin_update_source();

// An empty text gives the built-in source; errors are Russian only.
Result<UpdateSource> parse_update_source(std::string_view text);
std::string update_source_label(const UpdateSource& source);
std::string release_feed_url(const UpdateSource& source);

std::vector<std::uint64_t> parse_version(std::string_view text);
// Zero-padded comparison with `current`: 0.7.7.0 is not newer than 0.7.7.
bool is_newer_version(std::string_view text, std::string_view current = kRunningVersion);

// The feed reply (status and body) to the release the deck offers.
Result<FoundRelease> read_release_feed(const UpdateSource& source, int status, std::string_view body,
                                       std::string_view current = kRunningVersion);

// The asset to download: among the files that can replace the program file,
// in feed order, the first AppImage or Linux build, else the first. A
// running AppImage only takes an AppImage. Archives, packages, checksums and
// unsafe names are never chosen.
std::optional<ReleaseAsset> choose_deck_asset(const std::vector<ReleaseAsset>& assets, bool running_appimage);

// The last "/" component of an asset name, none when it could leave the
// updates folder or is no file name ("", ".", "..", "\" or NUL inside).
std::optional<std::string> asset_file_name(std::string_view asset_name);
// app.AppImage -> app.AppImage.part, app -> app.bin.part
std::string partial_file_name(std::string_view file_name);
// The program file's backup: app.AppImage -> app.old, app -> app.old
std::string backup_file_name(std::string_view file_name);

// The lower-case hex SHA-256 the release states for `asset`: its digest, else
// the "{name}.sha256" asset's text or a SHA256SUMS line (given as `sums`).
std::optional<std::string> sha256_from_digest(std::string_view digest);
std::optional<std::string> sha256_from_sums(std::string_view sums, std::string_view file_name);
// The checksum asset that belongs to `asset`, if the release has one.
std::optional<ReleaseAsset> checksum_asset(const std::vector<ReleaseAsset>& assets, const ReleaseAsset& asset);

// "Content-Length" read as an unsigned decimal ("+" allowed).
std::optional<std::uint64_t> parse_content_length(std::string_view text);

// Smoothed transfer rate and time left, sampled once per frame.
struct DownloadRate {
  double speed = 0;
  double eta_secs = 0;
  bool eta_shown = false;
  std::optional<std::pair<std::uint64_t, std::chrono::steady_clock::time_point>> sample;
};
void sample_download(DownloadRate& rate, std::uint64_t bytes, std::uint64_t total,
                     std::chrono::steady_clock::time_point now);

std::string format_byte_size(std::uint64_t n);
// "42% · 12.5 MB of 30.0 MB · 1.2 MB/s · about 0:15"; `of` and `about` are
// the translated words.
std::string download_caption(std::uint64_t count, std::uint64_t total, const DownloadRate& rate,
                             std::string_view of, std::string_view about);

}  // namespace vtl
