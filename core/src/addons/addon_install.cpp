/*
 * Turns packages, folders, manifests and style sheets into installed addons. Input that arrives as
 * bytes is sorted by how it starts, written or unpacked into a private temporary folder, and
 * passed to the installer that works on paths. That installer settles the id and gives swap_in a
 * callback, which fills a staging folder and writes the manifest as its last step. Only a filled
 * staging folder takes the place of an installed version, so the callbacks may simply return an
 * error halfway. Scope guards close descriptors and archives and remove the temporary folders on
 * the way out.
 */
#include "addons/addon_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "addons/addon_package.hpp"
#include "util/random.hpp"
#include "util/safe_path.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

std::string errno_text(int code) { return std::error_code(code, std::generic_category()).message(); }

constexpr std::size_t kCopyBuffer = 8192;

// Closes the descriptor on early returns. Code that wants the result of close calls it directly
// and then sets fd to -1, since a second close could hit a descriptor that another thread has
// opened meanwhile.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// write may take less than it was offered, so the rest is offered again: if 5000 of 8192 bytes go
// out, the next call gets 3192. An interrupted call is repeated with the same data.
Status write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return err(errno_text(errno));
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

// A fresh folder of our own in the temporary folder, "vtl-addon-{hex}" and
// the suffix. Created exclusively and private: an existing name (another
// program's, or a planted link) is never reused, followed or deleted.
Result<fs::path> make_temp_folder(std::string_view suffix) {
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  if (ec) return err(ec.message());
  for (int attempt = 0; attempt < 8; ++attempt) {
    fs::path p = tmp / ("vtl-addon-" + random_hex(6) + std::string(suffix));
    if (::mkdir(p.c_str(), 0700) == 0) return p;
    // Only a taken name is worth another try with new random digits. Other errors, such as a
    // read-only folder, would come back each time and are reported at once.
    if (errno != EEXIST) return err(errno_text(errno));
  }
  return err(errno_text(EEXIST));
}

// Removes the folder with its contents when the installer returns, on success as well as on
// failure. The install has to finish inside that scope, because it still reads from here.
struct TempFolder {
  fs::path path;
  ~TempFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

// ---- folder copies ----

struct CopyWalk {
  // Device and inode identify a folder whatever path or link led to it, so loops made by links are
  // recognised where comparing paths would miss them.
  std::set<std::pair<dev_t, ino_t>> entered;
  std::pair<dev_t, ino_t> target{};
  // Both counters run on through the recursion, so the limits apply to the whole tree and not to
  // each folder.
  std::size_t files = 0;
  std::uint64_t bytes = 0;
};

Error copy_limit_error() { return err(std::string(kAddonCopyLimitText)); }

// Copies one regular file with its permission bits. A failure may leave a partial target behind,
// which the folder installs clear away by dropping the whole staging folder.
Status copy_one_file(const fs::path& from, const fs::path& to, CopyWalk& walk) {
  // O_NONBLOCK keeps the open from hanging on a pipe that has no writer. The type is then checked
  // on the open descriptor, so a path swapped after the caller's stat can't slip another kind of
  // file in.
  Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (in.fd < 0) return err(errno_text(errno));
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return err(errno_text(errno));
  // Anything but a regular file counts as success and creates no target, so a caller that needs
  // the file must look for it afterwards, as install_addon_css does.
  if (!S_ISREG(st.st_mode)) return {};
  const mode_t mode = st.st_mode & 07777;
  // The target must not exist yet: O_EXCL makes the open fail on an existing file or link instead
  // of writing through it.
  Fd out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode)};
  if (out.fd < 0) return err(errno_text(errno));
  char buf[kCopyBuffer];
  for (;;) {
    const ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return err(errno_text(errno));
    if (n == 0) break;
    // Counted before writing, so the block that crosses the limit is not written.
    walk.bytes += static_cast<std::uint64_t>(n);
    if (walk.bytes > kMaxCopiedBytes) return copy_limit_error();
    if (Status s = write_all(out.fd, buf, static_cast<std::size_t>(n)); !s) return s;
  }
  // The mode given to open is cut by the umask: with 022, a 0664 file would arrive as 0644.
  // Setting it again restores the source's bits.
  if (::fchmod(out.fd, mode) != 0) return err(errno_text(errno));
  // Some file systems report a failed write only at close, so the result is checked before the
  // copy counts as done.
  if (::close(out.fd) != 0) {
    out.fd = -1;
    return err(errno_text(errno));
  }
  out.fd = -1;
  return {};
}

// Copies depth first. walk.target must be set beforehand, as copy_addon_tree does, or a target
// lying inside the source could be copied into itself.
Status copy_tree(const fs::path& source, const fs::path& target, CopyWalk& walk) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return err(ec.message());
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return err(errno_text(errno));
  // Recorded before the entries are read, so a link in this folder that points back to it is
  // already known. A folder reachable by two paths is copied once, under the path met first.
  walk.entered.insert({st.st_dev, st.st_ino});
  fs::directory_iterator it(source, ec);
  if (ec) return err(ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path from = it->path();
    struct stat es {};
    // stat follows links, so what a link leads to is copied as a real file or folder under the
    // link's own name.
    if (::stat(from.c_str(), &es) != 0) continue;  // unreadable or a dangling link
    const fs::path to = target / from.filename();
    if (S_ISDIR(es.st_mode)) {
      const std::pair<dev_t, ino_t> key{es.st_dev, es.st_ino};
      // A link back up the tree, or the copy's own target inside the source.
      if (key == walk.target || walk.entered.contains(key)) continue;
      if (Status s = copy_tree(from, to, walk); !s) return s;
    } else if (S_ISREG(es.st_mode)) {
      // The count is raised before the comparison, so exactly 4000 files pass and the next one
      // stops the copy.
      if (++walk.files > kMaxCopiedFiles) return copy_limit_error();
      if (Status s = copy_one_file(from, to, walk); !s) return s;
    }
  }
  return {};
}

// ---- manifests ----

Result<AddonManifest> read_manifest_file(const fs::path& path) {
  auto text = read_small_utf8_file(path, kMaxManifestBytes);
  if (!text) {
    // The reader's result is only tested for a value here, so the reason is worked out afterwards:
    // a missing file gives ENOENT, and a file that exists but was not accepted gives EINVAL.
    std::error_code ec;
    if (!fs::exists(path, ec)) return err(errno_text(ENOENT));
    return err(ec ? ec.message() : "addon.json: " + errno_text(EINVAL));
  }
  auto manifest = parse_addon_manifest(*text);
  if (!manifest) return err("addon.json: " + manifest.error());
  return std::move(*manifest);
}

// Writes the manifest with its made id into the staging folder and reads it
// back, as the last step of every install.
Status finish_manifest(const fs::path& staging, AddonManifest manifest, const std::string& id) {
  // The id written is the sanitized one that also names the folder, so the manifest and its folder
  // agree even when the source spelled the id differently.
  manifest.id = id;
  if (Status s = write_addon_manifest(staging, manifest); !s) return s;
  // Reading back while still in staging turns an unreadable manifest into a failed install before
  // the installed version is touched.
  if (auto back = read_addon_manifest(staging); !back) return err(back.error());
  return {};
}

// Runs the staged swap and drops the cached listing whether or not it worked. The returned addon
// is read from the final folder, not from the manifest in memory.
Result<InstalledAddon> swap_in(const std::string& id, const std::function<Status(const fs::path&)>& fill) {
  auto folder = install_addon_folder(id, fill);
  forget_addon_listing();
  if (!folder) return err(folder.error());
  return read_addon_manifest(*folder);
}

// ---- packages ----

std::string zip_text(zip_t* za) { return zip_strerror(za); }

// The entry name as a path below the unpack folder; nothing for names that
// are absolute, drive-prefixed or climb out.
std::optional<fs::path> safe_entry_path(std::string_view name) {
  // A leading backslash counts as absolute too, because both slashes separate parts below.
  if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The bound includes name.size(), so a trailing slash yields one last empty part, which is
  // skipped; start then passes the end and the loop stops.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    // Resolved by text alone, without touching the disk: "a/../b.css" becomes "b.css", while
    // "a/../../b.css" finds no part left to drop and is refused.
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  fs::path rel;
  for (const auto& p : parts) rel /= p;
  // May be empty, for example for "./"; unpack_entry takes that as the unpack folder itself.
  return rel;
}

// Follows links, and gives false for a missing file, a dangling link or a failed lookup.
bool is_regular_file_followed(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Unpacks one entry below `into`. Entries with unusable names or special types are skipped as
// successes, so they don't spoil the rest of the package; limits and I/O errors end the install.
Status unpack_entry(zip_t* za, zip_uint64_t index, const fs::path& into, std::uint64_t& total) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za, index, 0, &st) != 0) return err(zip_text(za));
  const std::string_view name = st.name ? st.name : "";
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
    // Links, devices and pipes are never created: only files and folders.
    const mode_t kind = (attributes >> 16) & S_IFMT;
    // Unix archives keep the file mode in the upper 16 bits, so a link with mode 0120777 is
    // recognised and skipped. Zero means no type was recorded, and the name decides.
    if (kind != 0 && kind != S_IFREG && kind != S_IFDIR) return {};
  }
  const auto rel = safe_entry_path(name);
  if (!rel) return {};
  const bool folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
  std::error_code ec;
  if (folder || rel->empty()) {
    fs::create_directories(into / *rel, ec);
    if (ec) return err(ec.message());
    return {};
  }
  // An entry without a declared size counts as zero, so the first byte read from it exceeds `left`
  // and is refused.
  const std::uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  // Sticks at the maximum instead of wrapping round, since a wrapped sum would look small and pass
  // the limit. The check comes before anything of this entry is written.
  total = size > UINT64_MAX - total ? UINT64_MAX : total + size;
  if (total > kMaxPackageBytes) return err("архив распаковывается больше чем на 64 МБ");

  const fs::path path = into / *rel;
  // Packages may list files without entries for their folders, so the parents are made here.
  fs::create_directories(path.parent_path(), ec);
  if (ec) return err(ec.message());
  zip_file_t* zf = zip_fopen_index(za, index, 0);
  if (!zf) return err(zip_text(za));
  struct Closer {
    zip_file_t* f;
    ~Closer() { zip_fclose(f); }
  } closer{zf};
  // A repeated name replaces the earlier file; what stands there is ours.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return err(errno_text(errno));
  Fd out{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)};
  if (out.fd < 0) return err(errno_text(errno));
  char buf[kCopyBuffer];
  // The total above adds up declared sizes only; counting down here holds the real output to them,
  // so a small entry that inflates without end is stopped.
  std::uint64_t left = size;
  for (;;) {
    const zip_int64_t n = zip_fread(zf, buf, sizeof buf);
    if (n < 0) return err(zip_file_strerror(zf));
    if (n == 0) break;
    const auto got = static_cast<std::uint64_t>(n);
    if (got > left) return err(errno_text(EFBIG));  // never more than declared
    left -= got;
    if (Status s = write_all(out.fd, buf, static_cast<std::size_t>(n)); !s) return s;
  }
  if (::close(out.fd) != 0) {
    out.fd = -1;
    return err(errno_text(errno));
  }
  out.fd = -1;
  return {};
}

Result<InstalledAddon> install_package(std::string_view name_hint, std::string_view bytes) {
  // The hint only labels the temporary folder. The addon's id comes from the manifest inside, so
  // an unusable hint is no error.
  auto hint_id = sanitize_addon_id(name_hint);
  auto made = make_temp_folder("-" + (hint_id ? *hint_id : std::string("addon")));
  if (!made) return err(made.error());
  TempFolder unpack{*made};

  zip_error_t ze;
  zip_error_init(&ze);
  // The zero means libzip neither copies nor frees the bytes, so the caller's buffer has to stay
  // alive until the archive is closed.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
  zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
  if (!za) {
    // The archive takes over the source only when opening succeeds; after a failure it is still
    // ours to free.
    if (src) zip_source_free(src);
    std::string text = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return err("архив: " + text);
  }
  zip_error_fini(&ze);
  struct ArchiveCloser {
    zip_t* za;
    // Nothing was changed, so the archive is discarded rather than closed. Being declared after
    // `unpack`, it is released before the folder is removed.
    ~ArchiveCloser() { zip_discard(za); }
  } archive{za};

  const zip_int64_t count = zip_get_num_entries(za, 0);
  if (count < 0) return err("архив: " + zip_text(za));
  if (static_cast<std::uint64_t>(count) > kMaxPackageEntries) return err("в архиве слишком много файлов");
  std::uint64_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i)
    if (Status s = unpack_entry(za, i, unpack.path, total); !s) return err(s.error());

  // A manifest at the top wins. Otherwise one level of folders is searched, for packages that wrap
  // everything as "my-addon/addon.json"; if several folders qualify, the first one listed is
  // taken.
  if (is_regular_file_followed(unpack.path / "addon.json")) return install_addon_folder(unpack.path);
  std::error_code ec;
  for (fs::directory_iterator it(unpack.path, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (is_regular_file_followed(it->path() / "addon.json")) return install_addon_folder(it->path());
  }
  return err("в архиве нет addon.json");
}

// Gives bytes a path so the path-based installers can be reused. The folder holds nothing but this
// file, so a manifest installed this way finds no other files beside it.
Result<InstalledAddon> install_text_file(std::string_view file_name, std::string_view bytes,
                                         const std::function<Result<InstalledAddon>(const fs::path&)>& install) {
  auto made = make_temp_folder("");
  if (!made) return err(made.error());
  TempFolder folder{*made};
  const fs::path path = folder.path / std::string(file_name);
  if (Status s = write_addon_file(path, bytes); !s) return err(s.error());
  return install(path);
}

}  // namespace

Status copy_addon_tree(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) return err(ec.message());
  CopyWalk walk;
  struct stat st {};
  // The target is created first so that its identity is known before the walk starts; copy_tree
  // needs it to skip a target inside the source.
  if (::stat(target.c_str(), &st) != 0) return err(errno_text(errno));
  walk.target = {st.st_dev, st.st_ino};
  return copy_tree(source, target, walk);
}

Result<InstalledAddon> install_addon_folder(const fs::path& folder) {
  if (!is_regular_file_followed(folder / "addon.json")) return err("в папке нет addon.json");
  auto manifest = read_manifest_file(folder / "addon.json");
  if (!manifest) return err(manifest.error());
  // The id is settled before staging begins, so a bad manifest fails without creating anything in
  // the addons folder.
  auto id = sanitize_addon_id(manifest->id);
  if (!id) return err(id.error());
  return swap_in(*id, [&](const fs::path& staging) -> Status {
    if (Status s = copy_addon_tree(folder, staging); !s) return s;
    // The copy has brought the source's own addon.json along; this replaces it with the one that
    // carries the sanitized id.
    return finish_manifest(staging, *manifest, *id);
  });
}

Result<InstalledAddon> install_addon_json(const fs::path& path) {
  auto manifest = read_manifest_file(path);
  if (!manifest) return err(manifest.error());
  auto id = sanitize_addon_id(manifest->id);
  if (!id) return err(id.error());
  // A bare "addon.json" has no parent part, and the files it names are then looked for in the
  // current folder.
  const fs::path source = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::vector<std::string> names;
  if (!manifest->deck.theme.empty()) names.push_back(manifest->deck.theme);
  if (!manifest->deck.clock.empty()) names.push_back(manifest->deck.clock);
  for (const auto& [cue, file] : manifest->deck.sounds) names.push_back(file);
  return swap_in(*id, [&](const fs::path& staging) -> Status {
    for (const std::string& name : names) {
      // Only files beside the manifest: absolute names, ".." parts and links
      // leading out are skipped.
      const auto from = path_below(source, name);
      if (!from || !is_regular_file_followed(*from)) continue;
      const fs::path to = staging / name;
      std::error_code ec;
      fs::create_directories(to.parent_path(), ec);
      // A named file that cannot be copied is left out, not an error.
      CopyWalk walk;
      // The same file may be named twice, for instance as the sound of two cues. copy_one_file
      // refuses an existing target, so the earlier copy is removed first.
      fs::remove(to, ec);
      (void)copy_one_file(*from, to, walk);
    }
    return finish_manifest(staging, *manifest, *id);
  });
}

Result<InstalledAddon> install_addon_css(const fs::path& path, std::string_view name) {
  auto id = sanitize_addon_id(name);
  if (!id) return err(id.error());
  // A lone sheet brings no manifest, so one is made up here, with a fixed version and the deck
  // scope.
  AddonManifest manifest;
  manifest.name = std::string(name);
  manifest.version = "1.0.0";
  manifest.scope = "deck";
  manifest.deck.theme = "theme.css";
  return swap_in(*id, [&](const fs::path& staging) -> Status {
    CopyWalk walk;
    if (Status s = copy_one_file(path, staging / "theme.css", walk); !s) return s;
    // copy_one_file reports success without a copy when the source is no regular file, so the
    // result is checked here.
    if (!is_regular_file_followed(staging / "theme.css")) return err(errno_text(EINVAL));
    return finish_manifest(staging, manifest, *id);
  });
}

Result<InstalledAddon> install_addon_bytes(std::string_view name_hint, std::string_view bytes) {
  if (bytes.empty()) return err("пустой файл");
  // The second signature is that of an archive without entries. It goes the same way, and a valid
  // one ends in the error about the missing addon.json.
  if (bytes.size() >= 4 && (bytes.starts_with(std::string_view("PK\x03\x04", 4)) ||
                            bytes.starts_with(std::string_view("PK\x05\x06", 4))))
    return install_package(name_hint, bytes);
  if (!is_valid_utf8(bytes)) return err("файл не похож на аддон");
  // Trimming serves this test only; the bytes are stored as they came, leading white space
  // included.
  if (trim(bytes).starts_with('{')) return install_text_file("addon.json", bytes, install_addon_json);
  const std::string name = is_blank(name_hint) ? std::string("theme") : std::string(name_hint);
  return install_text_file("theme.css", bytes, [&](const fs::path& p) { return install_addon_css(p, name); });
}

}  // namespace vtl
