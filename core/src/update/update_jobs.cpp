/*
 * Fetches the release feed, downloads the chosen asset and puts it over the program file, each as
 * one blocking call. The network steps go through perform, which runs one curl transfer and fills
 * a Fetched through the header and body callbacks. The order is check_releases, then
 * release_checksum, whose hash goes to download_update, whose returned path goes to
 * install_update. Downloaded bytes gather in a partial file and the install works on a copy beside
 * the target, so both final names are taken by a rename.
 */
#include "update/update_jobs.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "api/curl_limits.hpp"
#include "api/http_agent.hpp"
#include "util/digest.hpp"
#include "util/process.hpp"
#include "util/text.hpp"

namespace vtl {
namespace fs = std::filesystem;

namespace {

// Covers the whole transfer, redirects and body included: a 60 MB file needs about 2 MB/s to
// arrive within 30 s.
constexpr long kTimeLimitMs = 30000;
constexpr long kMaxRedirects = 10;
constexpr long kChunk = 65536;

struct Fetch {
  std::string url;
  bool json = false;        // the feed asks for JSON
  bool https_only = false;  // downloads: https all the way, redirects included
  // Bounds the body kept in memory; bytes that go to the sink are not counted against it.
  std::size_t max_body = kMaxReplyBytes;
  // A 2xx body streams here instead of into `body`, with the reply's
  // Content-Length when it has one; false stops the transfer.
  std::function<bool(std::string_view, std::optional<std::uint64_t>)> sink;
};

struct Fetched {
  long status = 0;
  std::string body;
  std::string error;      // the client's description of a failure
  bool in_body = false;   // a 2xx body had begun when it failed
  // The sink keeps its own reason for stopping, and perform leaves `error` empty in this case.
  bool sink_failed = false;
  bool too_large = false;
  bool refused_protocol = false;
  std::string location;   // the last redirect target seen
  std::optional<std::uint64_t> content_length;
};

// The user pointer of both callbacks. It borrows everything from perform's stack, so it is valid
// only during that one transfer.
struct Exchange {
  const Fetch* fetch;
  Fetched* got;
  CURL* curl;
};

long status_now(CURL* curl) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// curl passes one header line per call with an element size of 1, so n is the byte count. Any
// other return value would abort the transfer, which is why lines of no interest also return n.
std::size_t on_header(char* data, std::size_t, std::size_t n, void* user) {
  auto* x = static_cast<Exchange*>(user);
  const std::string_view line = trim(std::string_view(data, n));
  if (line.starts_with("HTTP/")) {
    x->got->content_length.reset();  // each hop of a redirect has its own
    return n;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return n;
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = trim(line.substr(colon + 1));
  if (ascii_eq_ignore_case(name, "content-length")) x->got->content_length = parse_content_length(value);
  // Not cleared at a new status line, so download_failure can still name the target after a
  // refused redirect.
  if (ascii_eq_ignore_case(name, "location")) x->got->location = std::string(value);
  return n;
}

// Returning 0 for a chunk makes curl stop with a write error; the flag set just before tells the
// real reason.
std::size_t on_body(char* data, std::size_t, std::size_t n, void* user) {
  auto* x = static_cast<Exchange*>(user);
  const std::string_view bytes(data, n);
  const long status = status_now(x->curl);
  if (status >= 200 && status <= 299) x->got->in_body = true;
  // Error replies bypass the sink, so an error page never lands in the partial file; it collects
  // in `body` instead.
  if (x->fetch->sink && status >= 200 && status <= 299) {
    if (!x->fetch->sink(bytes, x->got->content_length)) {
      x->got->sink_failed = true;
      return 0;
    }
    return n;
  }
  // Tested before appending: with a limit of 4096 and 4000 bytes held, a chunk of 96 still fits
  // and one of 97 stops the transfer.
  if (x->got->body.size() + n > x->fetch->max_body) {
    x->got->too_large = true;
    return 0;
  }
  x->got->body.append(bytes);
  return n;
}

// `error` describes a failed transfer only. An HTTP error such as 404 leaves it empty and shows in
// `status`, so callers have to look at both.
Fetched perform(const Fetch& fetch, const UpdateHttp& http) {
  // The global setup must come before the first handle, and jobs on several threads may get here
  // at once.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  Fetched got;
  CURL* curl = curl_easy_init();
  if (!curl) {
    got.error = "cannot create an HTTP handle";
    return got;
  }
  const char* protocols = fetch.https_only ? "https" : "http,https";
  std::vector<CurlLimit> limits = {{CURLOPT_TIMEOUT_MS, kTimeLimitMs},
                                   {CURLOPT_FOLLOWLOCATION, 1},
                                   {CURLOPT_MAXREDIRS, kMaxRedirects},
                                   {CURLOPT_PROTOCOLS_STR, 0, protocols},
                                   {CURLOPT_REDIR_PROTOCOLS_STR, 0, protocols}};
  if (!http.ca_file.empty()) limits.push_back({CURLOPT_CAINFO, 0, http.ca_file.c_str()});
  // A refused limit ends the request before any traffic, so no transfer runs without its time,
  // redirect and protocol bounds.
  if (const CURLcode refused = apply_curl_limits(curl, limits, http.set_limit); refused != CURLE_OK) {
    got.error = curl_easy_strerror(refused);
    curl_easy_cleanup(curl);
    return got;
  }
  Exchange x{&fetch, &got, curl};
  curl_slist* headers = nullptr;
  if (fetch.json) headers = curl_slist_append(headers, "Accept: application/json");
  // Must outlive the transfer. It starts empty because curl does not fill it for every error; the
  // generic text is used then.
  char errbuf[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, fetch.url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  // Keeps curl from using signals for its timeouts, which would not work with requests on several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kChunk);
  if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &x);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &x);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  const CURLcode rc = curl_easy_perform(curl);
  got.status = status_now(curl);
  if (rc != CURLE_OK && !got.sink_failed) {
    got.refused_protocol = rc == CURLE_UNSUPPORTED_PROTOCOL;
    if (got.too_large) {
      got.error = "reply body larger than " + std::to_string(fetch.max_body / (1024 * 1024)) + " MiB";
    } else {
      got.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    }
  } else if (rc == CURLE_OK && got.status == 0) {
    // Bytes without a status line: nothing answered the request.
    got.error = kNoAnswerText;
  }
  // Freed only now because curl keeps just the pointer to the list; a null list is fine here.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return got;
}

// Only https from the source's own host (port included, case ignored).
bool on_source_host(std::string_view url, std::string_view host) {
  if (!url.starts_with("https://")) return false;
  url.remove_prefix(8);
  const std::string_view url_host = url.substr(0, url.find_first_of("/?#"));
  return !host.empty() && ascii_eq_ignore_case(url_host, host);
}

std::string https_only_text(UiLang lang, std::string_view host, std::string_view url) {
  return fill_template(tr(lang, "скачивание: только https:// с {host}: {url}", "download: https:// from {host} only: {url}"),
                       {{"host", std::string(host)}, {"url", std::string(url)}});
}

// The download's failure before any body arrived, in its own words.
std::string download_failure(UiLang lang, const Fetched& got, std::string_view host) {
  // The first url has already passed on_source_host, so a refused protocol together with a
  // Location means that a redirect left https.
  if (got.refused_protocol && !got.location.empty()) return https_only_text(lang, host, got.location);
  if (got.in_body) return got.error;
  return "скачивание: " + got.error;
}

// Loops because write may take fewer bytes than offered. A write that returns 0 also gives false,
// but sets no errno.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The first line of a text, trimmed.
std::string first_line(std::string_view text) { return std::string(trim(text.substr(0, text.find('\n')))); }

// Starts the file that is to replace the program file the way the restart
// will, from the folder it will run from, and asks its version. The error
// names what it said: the loader's first line, its status, or the version.
Status start_once(const fs::path& program, const TrialStart& trial) {
  // A name without a folder would be looked up on PATH.
  const std::string path = program.has_parent_path() ? program.string() : "./" + program.string();
  const RunOptions options{.timeout = trial.limit, .own_group = true};
  ProcessOutcome run = run_program(path, {"--version"}, options);
  // A file just written may still be open in a child another thread forked
  // meanwhile, until that child execs.
  for (int i = 0; i < 10 && run.start_error == ETXTBSY; ++i) {
    // Ten tries at most, about 200 ms of waiting; other start errors are not retried.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    run = run_program(path, {"--version"}, options);
  }
  auto said = capture_result(path, run);
  if (!said) return err(first_line(said.error()));
  const std::string version = first_line(*said);
  // The whole first line must match: for version 0.7.8 that is "vtl-deck 0.7.8". Other text
  // becomes the error, and silence gets a message of its own.
  if (version == "vtl-deck " + trial.version) return {};
  if (version.empty()) return err(path + ": код 0");
  return err(version);
}

}  // namespace

std::string source_host(std::string_view base) {
  if (const auto p = base.find("://"); p != std::string_view::npos) base.remove_prefix(p + 3);
  return std::string(base.substr(0, base.find('/')));
}

Result<FoundRelease> check_releases(const UpdateSource& source, const UpdateHttp& http) {
  Fetch fetch;
  fetch.url = release_feed_url(source);
  fetch.json = true;
  const Fetched got = perform(fetch, http);
  if (!got.error.empty()) {
    // Once a body has begun the host has plainly answered, so its label is added to earlier
    // failures only.
    if (got.in_body || got.too_large) return err(got.error);
    return err(update_source_label(source) + ": " + got.error);
  }
  return read_release_feed(source, static_cast<int>(got.status), got.body);
}

// An empty optional means that no hash is stated; a checksum asset that cannot be fetched is an
// error, so the two are not confused.
Result<std::optional<std::string>> release_checksum(const FoundRelease& release, const ReleaseAsset& asset,
                                                   std::string_view host, UiLang lang, const UpdateHttp& http) {
  if (auto d = sha256_from_digest(asset.digest)) return std::optional<std::string>(*d);
  const auto sums = checksum_asset(release.assets, asset);
  if (!sums) return std::optional<std::string>();
  if (!on_source_host(sums->url, host)) return err(https_only_text(lang, host, sums->url));
  Fetch fetch;
  fetch.url = sums->url;
  fetch.https_only = true;
  fetch.max_body = 1u << 20;
  const Fetched got = perform(fetch, http);
  if (!got.error.empty()) return err(download_failure(lang, got, host));
  if (got.status < 200 || got.status > 299) return err("скачивание: HTTP " + std::to_string(got.status));
  // Sums are searched by the bare file name: an asset "x/app" is looked up as "app".
  const auto file = asset_file_name(asset.name);
  // A checksum file that names no line for this asset leaves it unchecked
  // only by the size, as without one.
  return sha256_from_sums(got.body, file ? *file : asset.name);
}

Result<std::string> download_update(const ReleaseAsset& asset, const std::optional<std::string>& sha256,
                                    const fs::path& folder, std::string_view host,
                                    std::atomic<std::uint64_t>& counter, UiLang lang, const UpdateHttp& http) {
  // The name comes from the feed, so only its checked last component is joined to the folder.
  const auto file = asset_file_name(asset.name);
  if (!file) return err("в релизе нет файла для дека");
  if (!on_source_host(asset.url, host)) return err(https_only_text(lang, host, asset.url));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return err(ec.message());
  fs::permissions(folder, fs::perms::owner_all, ec);
  counter.store(0);

  const fs::path final_path = folder / *file;
  const fs::path part = folder / partial_file_name(*file);
  int fd = -1;
  std::string open_error, write_error;
  std::uint64_t count = 0;
  Sha256 hasher;
  // The file is made once the reply is known to carry the body.
  auto open_part = [&] {
    // Later chunks reuse the descriptor, and a failed open is not tried again.
    if (fd >= 0 || !open_error.empty()) return fd >= 0;
    // Truncating drops what an earlier attempt left; the file is not executable until its checks
    // have passed.
    fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) open_error = part.string() + ": " + os_error_text(errno);
    return fd >= 0;
  };
  auto close_part = [&] {
    if (fd >= 0) ::close(fd);
    fd = -1;
  };
  Fetch fetch;
  fetch.url = asset.url;
  fetch.https_only = true;
  fetch.max_body = 4096;  // error bodies only
  // Counts what arrived, while `count` is what was written; they part when a chunk is refused or a
  // write fails.
  std::uint64_t received = 0;
  std::optional<std::uint64_t> too_long;  // the size the body went past
  fetch.sink = [&](std::string_view bytes, std::optional<std::uint64_t> length) {
    // A body longer than declared is refused at its first extra byte, before
    // any of it reaches the disk.
    received += bytes.size();
    // The reply's length wins over the feed's size, and 0 turns the check off. With 1000 declared
    // and 990 received, a chunk of 20 makes 1010 and is refused whole.
    const std::uint64_t declared = length ? *length : asset.size;
    if (declared != 0 && received > declared) {
      too_long = declared;
      return false;
    }
    if (!open_part()) return false;
    if (!write_all(fd, bytes)) {
      write_error = os_error_text(errno);
      return false;
    }
    if (sha256) hasher.update(bytes);
    count += bytes.size();
    // Relaxed is enough: the counter publishes a number and no other data.
    counter.store(count, std::memory_order_relaxed);
    return true;
  };
  const Fetched got = perform(fetch, http);
  // The sink's own errors come first, because a stopped sink leaves `error` empty and a 2xx
  // status, which would pass for a finished transfer.
  if (!open_error.empty()) return err(open_error);
  if (!write_error.empty()) {
    close_part();
    return err("запись: " + write_error);
  }
  if (too_long) {
    close_part();
    fs::remove(part, ec);
    return err("скачано " + std::to_string(received) + " из " + std::to_string(*too_long) + " байт");
  }
  if (!got.error.empty()) {
    close_part();
    return err(download_failure(lang, got, host));
  }
  if (got.status < 200 || got.status > 299) return err("скачивание: HTTP " + std::to_string(got.status));
  if (!open_part()) return err(open_error);  // an empty body still makes the file
  close_part();

  // Catches a short body, such as 990 of 1000 bytes; the sink has already refused a long one.
  const std::uint64_t expected = got.content_length ? *got.content_length : asset.size;
  if (expected != 0 && expected != count) {
    fs::remove(part, ec);
    return err("скачано " + std::to_string(count) + " из " + std::to_string(expected) + " байт");
  }
  if (sha256) {
    const std::string actual = hex_digest(hasher.finish());
    if (actual != *sha256) {
      fs::remove(part, ec);
      return err("контрольная сумма не совпала: ожидалось " + *sha256 + ", получено " + actual);
    }
  }
  fs::remove(final_path, ec);
  // Both names are in one folder, so this does not cross file systems. It overwrites the `ec` of
  // the removal, so the rename alone decides.
  fs::rename(part, final_path, ec);
  if (ec) return err(ec.message());
  fs::permissions(final_path, fs::perms(0755), ec);
  return final_path.string();
}

Result<fs::path> update_target_path() {
  std::error_code ec;
  // An AppImage runs from a mounted image, so the executable's own path would point inside the
  // mount; the variable names the outer file.
  if (const char* appimage = std::getenv("APPIMAGE"); appimage && *appimage && fs::is_regular_file(appimage, ec))
    return fs::path(appimage);
  return program_file_at_start();
}

Status copy_file_durably(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return err(os_error_text(errno));
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
  if (out < 0) {
    // Saved first, since close may change errno.
    const int e = errno;
    ::close(in);
    return err(os_error_text(e));
  }
  std::string buf(kChunk, '\0');
  int failure = 0;
  for (;;) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = errno;
    if (n <= 0) break;
    if (!write_all(out, std::string_view(buf.data(), static_cast<std::size_t>(n)))) {
      // A write that returned 0 may leave errno at 0, which would read as success.
      failure = errno ? errno : EIO;
      break;
    }
  }
  // The data must be on disk before install_update renames the copy over the program file.
  if (!failure && ::fsync(out) != 0) failure = errno;
  // close can report a late write error; an earlier failure keeps precedence.
  if (::close(out) != 0 && !failure) failure = errno;
  ::close(in);
  if (failure) return err(os_error_text(failure));
  return {};
}

Result<std::string> install_update(const fs::path& downloaded, const fs::path& target, const TrialStart& trial,
                                   const UpdateCopy& copy) {
  std::error_code ec;
  const fs::path backup = target.parent_path() / backup_file_name(target.filename().string());
  // A hard link cannot be made over an existing name, so the previous backup goes first.
  fs::remove(backup, ec);
  // The program file stays where it is the whole time: the backup is a
  // second name for it (or a copy) and the new file arrives by one rename.
  fs::create_hard_link(target, backup, ec);
  if (ec) {
    // Some file systems have no hard links; a full copy serves there.
    if (auto st = copy_file_durably(target, backup); !st) {
      fs::remove(backup, ec);
      return err("переименовать: " + st.error());
    }
  }
  // Beside the target, so the last rename stays within one file system and is atomic: "app" gives
  // ".app.new".
  const fs::path fresh = target.parent_path() / std::string(".").append(target.filename().string()).append(".new");
  if (auto st = copy(downloaded, fresh); !st) {
    fs::remove(fresh, ec);
    return err("скопировать: " + st.error());
  }
  // The trial start needs the execute bit, whatever mode the copy step left.
  fs::permissions(fresh, fs::perms(0755), ec);
  // A failure up to here leaves the target untouched; only the new copy is removed.
  if (auto st = start_once(fresh, trial); !st) {
    fs::remove(fresh, ec);
    return err(std::string(tr(trial.lang, "перезапуск", "restart")) + ": " + st.error());
  }
  // Only the directory entry changes, so the backup link still names the old file and the running
  // program keeps it open.
  fs::rename(fresh, target, ec);
  if (ec) {
    // Taken before the removal, which overwrites `ec`.
    const std::string why = ec.message();
    fs::remove(fresh, ec);
    return err("переименовать: " + why);
  }
  return "обновление установлено: " + target.string() + " (перезапустите приложение)";
}

}  // namespace vtl
