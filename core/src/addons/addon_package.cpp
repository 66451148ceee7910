/*
 * Builds ZIP packages in memory, writes them to disk, and puts addon folders in place by renaming.
 * Both ways of writing prepare the result under a random name beside the target and rename it once
 * complete, so a failure before that leaves what stood there alone. The two save functions make a
 * manifest for a clock or theme from the app, and fill the staging folder through the callback of
 * install_addon_folder. After the swap the cached addon listing is dropped and the result is read
 * from the final folder.
 */
#include "addons/addon_package.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <system_error>

#include "config/config_json.hpp"
#include "util/random.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

std::string errno_text(int code) { return std::error_code(code, std::generic_category()).message(); }

// 1980-01-01 00:00:00 in the DOS fields of an entry: the earliest ZIP time.
constexpr zip_uint16_t kDosTime = 0;
// The year since 1980 starts at bit 9, the month at bit 5 and the day at bit 0, which gives 33.
// With a fixed stamp, the time of packing does not change the package.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

std::string zip_error_text(zip_error_t* e) { return zip_error_strerror(e); }

// Gives back one reference to the source. The archive holds its own, so the buffer lives until
// both are released.
struct SourceGuard {
  zip_source_t* src;
  ~SourceGuard() {
    if (src) zip_source_free(src);
  }
};

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return err(errno_text(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

// A name that leaves no usable id still saves, under the kind and random digits. A usable name
// gives the same id again, so saving under it replaces the earlier addon.
std::string saved_addon_id(std::string_view name, std::string_view kind) {
  if (auto id = sanitize_addon_id(name)) return std::move(*id);
  return std::string(kind) + "-" + random_hex(4);
}

Result<std::string> zip_package_bytes(const std::vector<PackageEntry>& entries) {
  zip_error_t ze;
  zip_error_init(&ze);
  SourceGuard buffer{zip_source_buffer_create(nullptr, 0, 0, &ze)};
  if (!buffer.src) {
    std::string text = zip_error_text(&ze);
    zip_error_fini(&ze);
    return err(text);
  }
  zip_source_keep(buffer.src);  // the archive takes one reference, we read the bytes after it closes
  zip_t* za = zip_open_from_source(buffer.src, ZIP_TRUNCATE, &ze);
  if (!za) {
    zip_source_free(buffer.src);  // the reference the archive would have held
    std::string text = zip_error_text(&ze);
    zip_error_fini(&ze);
    return err(text);
  }
  zip_error_fini(&ze);
  // The error text is copied before the discard, because the archive owns it.
  auto fail = [&]() -> Result<std::string> {
    std::string text = zip_strerror(za);
    zip_discard(za);
    return err(text);
  };
  for (const PackageEntry& e : entries) {
    // libzip keeps a pointer to the entry's bytes and reads them in zip_close, so `entries` must
    // not change or go away before then.
    zip_source_t* s = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
    if (!s) return fail();
    // A repeated name replaces the earlier entry. On success the archive owns the source; after a
    // failure it must be freed here.
    const zip_int64_t index = zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(s);
      return fail();
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 0) != 0 ||
        zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) != 0)
      return fail();
  }
  // Compression and writing happen in this call. When it fails the archive stays open, so fail can
  // still read the error and discard it.
  if (zip_close(za) != 0) return fail();

  // The buffer now holds the finished archive, and the kept reference lets it be read from the
  // start.
  if (zip_source_open(buffer.src) != 0) return err(zip_error_strerror(zip_source_error(buffer.src)));
  std::string bytes;
  char chunk[16384];
  zip_int64_t n;
  while ((n = zip_source_read(buffer.src, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(n));
  // The error is fetched before the source is closed, while it still describes the failed read.
  const bool read_failed = n < 0;
  std::string read_error = read_failed ? zip_error_strerror(zip_source_error(buffer.src)) : "";
  zip_source_close(buffer.src);
  if (read_failed) return err(read_error);
  return bytes;
}

Status write_addon_package(const fs::path& path, const std::vector<PackageEntry>& entries) {
  auto bytes = zip_package_bytes(entries);
  if (!bytes) return err(bytes.error());
  // A package cut short by a full disk or a crash must never stand under the
  // target's name: write beside it and rename once whole.
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = path;
    // The temporary name lies in the same folder, so the rename stays on one file system and
    // replaces the target in one step.
    temp += ".part-" + random_hex(4);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return err(errno_text(errno));
  Status wrote = write_all(fd, *bytes);
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (wrote && ::fsync(fd) != 0) wrote = err(errno_text(errno));
  // close comes first in the condition so that it runs even after a failed write; the first error
  // is the one kept.
  if (::close(fd) != 0 && wrote) wrote = err(errno_text(errno));
  if (wrote && ::rename(temp.c_str(), path.c_str()) != 0) wrote = err(errno_text(errno));
  if (!wrote) ::unlink(temp.c_str());
  return wrote;
}

// `fill` gets an empty staging folder and may fail at any point, since the folder is then dropped.
// The id is joined to the addons folder unchecked, so callers must pass a sanitized single name.
Result<fs::path> install_addon_folder(std::string_view id, const std::function<Status(const fs::path&)>& fill) {
  const fs::path root = addons_dir();
  const fs::path target = root / std::string(id);
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return err(ec.message());
  const std::string tag = random_hex(8);
  // Staging lies inside the addons folder, so the swap is a rename and not a copy across file
  // systems. The shared prefix marks both temporary names.
  const fs::path staging = root / (std::string(kAddonSwapPrefix) + "new-" + tag);
  const fs::path old = root / (std::string(kAddonSwapPrefix) + "old-" + tag);
  auto drop = [](const fs::path& p) {
    std::error_code ignored;
    fs::remove_all(p, ignored);
  };
  // create_directory returns false without an error when the name already exists; that counts as a
  // failure too, so another folder is never filled.
  if (!fs::create_directory(staging, ec)) return err(ec ? ec.message() : "staging folder exists");
  if (Status s = fill(staging); !s) {
    drop(staging);
    return err(s.error());
  }
  // symlink_status looks at the name itself, so a dangling link in the target's place also counts
  // as present and is moved aside.
  const bool had_old = fs::exists(fs::symlink_status(target, ec));
  if (had_old) {
    // A folder can't be renamed onto one that has contents, so the old version steps aside first
    // and stays available for going back.
    fs::rename(target, old, ec);
    if (ec) {
      drop(staging);
      return err(ec.message());
    }
  }
  fs::rename(staging, target, ec);
  if (ec) {
    const std::string text = ec.message();
    // The new folder did not get its place, so the old version takes its name again before staging
    // is removed.
    if (had_old) fs::rename(old, target, ec);
    drop(staging);
    return err(text);
  }
  // The old version is deleted last, when the new one already stands; a failure to delete it does
  // not fail the install.
  if (had_old) drop(old);
  return target;
}

namespace {

// The manifest of something the user saved from the app as a deck addon.
AddonManifest saved_manifest(std::string id, std::string_view name, std::string description) {
  AddonManifest m;
  m.id = std::move(id);
  m.name = std::string(name);
  m.version = "1.0.0";
  m.author = "you";
  m.description = std::move(description);
  m.scope = "deck";
  return m;
}

}  // namespace

Result<InstalledAddon> save_clock_as_addon(std::string_view name, const ClockCfg& clock) {
  const std::string id = saved_addon_id(name, "clock");
  AddonManifest manifest = saved_manifest(id, name, "часы, сохранённые из приложения");
  manifest.deck.clock = "clock.json";
  auto folder = install_addon_folder(id, [&](const fs::path& staging) -> Status {
    if (Status s = write_addon_file(staging / "clock.json", write_clock_cfg(clock)); !s) return s;
    if (Status s = write_addon_manifest(staging, manifest); !s) return s;
    // Read back inside the callback, so a manifest that can't be read ends the save while the
    // earlier addon is still in place.
    if (auto back = read_addon_manifest(staging); !back) return err(back.error());
    return {};
  });
  forget_addon_listing();
  if (!folder) return err(folder.error());
  return read_addon_manifest(*folder);
}

Result<InstalledAddon> save_theme_as_addon(std::string_view name, std::string_view css) {
  const std::string id = saved_addon_id(name, "theme");
  AddonManifest m = saved_manifest(id, name, "тема, сохранённая из приложения");
  m.deck.theme = "theme.css";
  auto folder = install_addon_folder(id, [&](const fs::path& staging) -> Status {
    // The sheet is stored exactly as passed in, under the name that the manifest's theme field
    // gives.
    if (Status s = write_addon_file(staging / "theme.css", css); !s) return s;
    return write_addon_manifest(staging, m);
  });
  if (!folder) return err(folder.error());
  forget_addon_listing();
  return read_addon_manifest(*folder);
}

}  // namespace vtl
