#pragma once
// The blocking bodies of the update jobs: the feed request, the download of
// the deck's file and the install over the program file. Each runs on a job
// thread of its own and owns copies of what it reads.
#include <atomic>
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
// names a regular file, else this executable.
Result<std::filesystem::path> update_target_path();

// The copy step of the install (tests inject a failure). It writes `to`
// completely and durably, or returns the failure's description.
using UpdateCopy = std::function<Status(const std::filesystem::path& from, const std::filesystem::path& to)>;
Status copy_file_durably(const std::filesystem::path& from, const std::filesystem::path& to);

// Installs `downloaded` over `target`: the old file is kept as the backup
// (a second link, else a copy), the new one is written beside the target
// and renamed over it, so the program file is never missing or partial.
Result<std::string> install_update(const std::filesystem::path& downloaded, const std::filesystem::path& target,
                                   const UpdateCopy& copy = copy_file_durably);

}  // namespace vtl
