#pragma once
// The blocking bodies of the update jobs: the feed request, the download of
// the deck's file and the install over the program file. Each runs on a job
// thread of its own and owns copies of what it reads.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "api/http_agent.hpp"
#include "i18n/tr.hpp"
#include "update/release.hpp"
#include "util/result.hpp"

namespace vtl {

// How the jobs reach the release host. An empty CA file means the system's
// store; tests hand in their own CA, and a setter that refuses a limit.
struct UpdateHttp {
  std::string ca_file;
  CurlLimitSetter set_limit = nullptr;
};

// The feed of `source` read into the release the deck offers.
Result<FoundRelease> check_releases(const UpdateSource& source, const UpdateHttp& http = {});

// "host[:port]" of a "{scheme}://{host}" base.
std::string source_host(std::string_view base);

// The checksum the release states for `asset` (lower-case hex): the asset's
// digest, else its "{name}.sha256" or the release's SHA256SUMS, fetched over
// https from `host`. None when the release offers none.
Result<std::optional<std::string>> release_checksum(const FoundRelease& release, const ReleaseAsset& asset,
                                                   std::string_view host, UiLang lang, const UpdateHttp& http = {});

// Downloads `asset` into `folder` ("updates" in the data folder) and returns
// the final path. The url must be https on `host` and redirects stay on
// https (else the one error in `lang`); with `sha256` the bytes are hashed while they stream and a mismatch
// removes the partial file before anything is renamed.
Result<std::string> download_update(const ReleaseAsset& asset, const std::optional<std::string>& sha256,
                                    const std::filesystem::path& folder, std::string_view host,
                                    std::atomic<std::uint64_t>& counter, UiLang lang, const UpdateHttp& http = {});

// The file the install replaces and the restart starts: $APPIMAGE when it
// names a regular file, else this executable's file as it was at start.
Result<std::filesystem::path> update_target_path();

// How long the new file may take to answer --version before an install.
inline constexpr std::chrono::milliseconds kTrialStartLimit{5000};

// The new file's one start before it replaces the program file, from
// beside it, with the environment this program was started with. It must
// end with status 0 and print "vtl-deck {version}".
struct TrialStart {
  std::string version;  // the release's, without a leading "v"
  UiLang lang = UiLang::Russian;
  std::chrono::milliseconds limit = kTrialStartLimit;
};

// The copy step of the install (tests inject a failure). It writes `to`
// completely and durably, or returns the failure's description.
using UpdateCopy = std::function<Status(const std::filesystem::path& from, const std::filesystem::path& to)>;
Status copy_file_durably(const std::filesystem::path& from, const std::filesystem::path& to);

// Installs `downloaded` over `target`: the old file is kept as the backup
// (a second link, else a copy), the new one is written beside the target,
// started once as `trial` says and only then renamed over it, so the
// program file is never missing, partial or a program that cannot start.
Result<std::string> install_update(const std::filesystem::path& downloaded, const std::filesystem::path& target,
                                   const TrialStart& trial, const UpdateCopy& copy = copy_file_durably);

}  // namespace vtl
