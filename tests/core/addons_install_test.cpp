/*
 * Installs addons from bytes, from folders and from a lone manifest into a temporary config home,
 * then compares the files on disk with the exact set expected. Archives are built in memory by
 * make_zip, which can also make links, devices, encrypted entries and entries stored without
 * compression. Results are read back through tree, where a link shows up under a name of its own.
 * The shared fixture checks after each test that neither the temporary folder nor the addons
 * folder holds leftovers, so a test that puts its own source files there has to remove them before
 * it ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <optional>
#include <set>

#include "addons/addon_install.hpp"
#include "addons/addon_package.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::ScopedEnv;
using test::TempDir;
using test::TempHome;
using test::write_file;

struct ZipItem {
  std::string name;
  std::string bytes;
  std::optional<unsigned> unix_mode;  // full st_mode, for link and device entries
  bool encrypt = false;
  bool store = false;  // no compression, so the bytes can be damaged in place
};

// Builds the archive in a growing memory buffer and returns its bytes. Entries keep the order of
// the items, which some tests rely on.
std::string make_zip(const std::vector<ZipItem>& items) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
  // A successful zip_close gives up the archive's reference to the buffer. This second reference
  // keeps the buffer alive so it can be read afterwards, and zip_source_free below releases it.
  zip_source_keep(buffer);
  zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
  EXPECT_NE(za, nullptr);
  for (const ZipItem& it : items) {
    // The 0 leaves the bytes owned by the item: libzip does not copy them and reads them only in
    // zip_close, so the items must outlive that call.
    zip_source_t* s = zip_source_buffer(za, it.bytes.data(), it.bytes.size(), 0);
    const zip_int64_t i = zip_file_add(za, it.name.c_str(), s, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(i, 0) << it.name;
    const auto index = static_cast<zip_uint64_t>(i);
    // For Unix entries the mode sits in the upper 16 bits of the attributes: 0120777 is 0xA1FF,
    // stored as 0xA1FF0000.
    if (it.unix_mode) zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX, zip_uint32_t{*it.unix_mode} << 16);
    if (it.store) zip_set_file_compression(za, index, ZIP_CM_STORE, 0);
    if (it.encrypt) {
      EXPECT_EQ(zip_file_set_encryption(za, index, ZIP_EM_AES_256, "pw"), 0);
    }
  }
  EXPECT_EQ(zip_close(za), 0);
  zip_source_open(buffer);
  std::string bytes;
  char chunk[65536];
  zip_int64_t n;
  while ((n = zip_source_read(buffer, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(n));
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&ze);
  return bytes;
}

// The id is not in folder form on purpose: it installs as "ocean-waves". The theme it names is
// missing from many of the archives below, which does not stop an install.
const std::string kManifest = R"({"id":"Ocean Waves","name":"Ocean","deck":{"theme":"theme.css"}})";

// Every file below `dir` (relative, '/'-separated), links reported as such.
std::set<std::string> tree(const fs::path& dir) {
  std::set<std::string> out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), dir).generic_string();
    // The link test comes first because is_regular_file follows links and would report a link to a
    // file as a plain file. The iterator does not enter linked folders by default, so a link
    // cannot make it loop. Folders themselves are not listed, even empty ones.
    if (it->is_symlink()) out.insert(rel + " -> link");
    else if (it->is_regular_file()) out.insert(rel);
  }
  return out;
}

std::vector<std::string> temp_leftovers(const fs::path& tmp) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(tmp)) out.push_back(e.path().filename().string());
  return out;
}

// A config home and a private TMPDIR, so leftovers can be seen.
struct InstallFixture : ::testing::Test {
  TempHome home;
  TempDir tmp;
  // Declared after the folder whose path it uses. Members are destroyed in reverse order, so this
  // one goes before the folder does.
  ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
  fs::path addon(const std::string& id) const { return addons_dir() / id; }
  // Runs after failed tests too. A test stopped early by an ASSERT may therefore also report its
  // own source folder as a leftover.
  void TearDown() override {
    EXPECT_TRUE(temp_leftovers(tmp.path()).empty());
    // When nothing was installed the folder may not exist, and the iterator would throw on it.
    if (!fs::exists(addons_dir())) return;
    for (const auto& e : fs::directory_iterator(addons_dir()))
      EXPECT_FALSE(e.path().filename().string().starts_with(kAddonSwapPrefix)) << e.path();
  }
};

using InstallBytes = InstallFixture;

TEST_F(InstallBytes, SniffsTheForm) {
  // The form is decided by the content: no bytes and bytes that are not text are refused, while
  // the "PK" signature leads to the archive reader, whose error gets a prefix.
  EXPECT_EQ(install_addon_bytes("x", "").error(), "пустой файл");
  EXPECT_EQ(install_addon_bytes("x", "\xff\xfe{").error(), "файл не похож на аддон");
  EXPECT_TRUE(install_addon_bytes("x", "PK\x03\x04 broken").error().starts_with("архив: "));

  // White space before the brace does not hide a manifest. The name passed in is not used then:
  // the id comes from the manifest.
  auto manifest = install_addon_bytes("ignored", "  \n" + kManifest);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->manifest.id, "ocean-waves");
  EXPECT_EQ(manifest->folder, addon("ocean-waves"));
  EXPECT_EQ(tree(addon("ocean-waves")), std::set<std::string>{"addon.json"});  // named theme not there

  // Text that is neither an archive nor a manifest is taken as a style sheet. The manifest is made
  // up around it: the given name is kept as the name and turned into the id, "Night Sky" to
  // "night-sky".
  auto css = install_addon_bytes("Night Sky", "body { }");
  ASSERT_TRUE(css) << css.error();
  EXPECT_EQ(css->manifest.id, "night-sky");
  EXPECT_EQ(css->manifest.name, "Night Sky");
  EXPECT_EQ(css->manifest.version, "1.0.0");
  EXPECT_EQ(css->manifest.scope, "deck");
  EXPECT_EQ(read_file(addon("night-sky") / "theme.css"), "body { }");

  // Three spaces are not an empty file, so they install as a sheet, and a blank name falls back to
  // "theme".
  auto blank = install_addon_bytes("  ", "   ");
  ASSERT_TRUE(blank) << blank.error();
  EXPECT_EQ(blank->manifest.id, "theme");
  EXPECT_EQ(blank->manifest.name, "theme");
}

TEST_F(InstallBytes, PackageLayouts) {
  // One top folder.
  auto nested = install_addon_bytes("pack", make_zip({{"myaddon/addon.json", kManifest}, {"myaddon/theme.css", "a{}"}}));
  ASSERT_TRUE(nested) << nested.error();
  EXPECT_EQ(tree(addon("ocean-waves")), (std::set<std::string>{"addon.json", "theme.css"}));

  // The root manifest wins over a top folder's.
  const std::string other = R"({"id":"other"})";
  // The nested manifest comes first in the archive, so the root one cannot win by order alone.
  auto root = install_addon_bytes("pack", make_zip({{"sub/addon.json", other}, {"addon.json", kManifest}}));
  ASSERT_TRUE(root) << root.error();
  EXPECT_EQ(root->manifest.id, "ocean-waves");
  // With the root as the addon's base, the other manifest is just one more file to unpack.
  EXPECT_EQ(tree(addon("ocean-waves")), (std::set<std::string>{"addon.json", "sub/addon.json"}));

  // A manifest is looked for at the root or one folder down, so two folders down counts as none.
  EXPECT_EQ(install_addon_bytes("pack", make_zip({{"a/b/addon.json", kManifest}})).error(), "в архиве нет addon.json");
  // A missing id is refused with the same text as an empty one, so the expected message is taken
  // from the sanitizer itself.
  EXPECT_EQ(install_addon_bytes("pack", make_zip({{"addon.json", R"({"name":"no id"})"}})).error(),
            sanitize_addon_id("").error());
  EXPECT_TRUE(install_addon_bytes("pack", make_zip({{"addon.json", "{"}})).error().starts_with("addon.json: "));
}

TEST_F(InstallBytes, HostileEntriesStayInsideAndNoLinkIsMade) {
  const fs::path secret = home.root() / "secret.txt";
  write_file(secret, "top secret");
  // Full st_mode values in octal: 0120000 marks a symbolic link and 0010000 a named pipe, with the
  // permissions in the last three digits.
  const auto link = 0120777u, fifo = 0010644u;
  auto r = install_addon_bytes(
      "pack", make_zip({{"../escaped-1", "up"},
                        {"sub/../../escaped-2", "up2"},
                        {"/abs/escaped-3", "abs"},
                        {"..\\escaped-4", "win"},
                        {"C:\\escaped-5", "drive"},
                        {"sub/../kept.txt", "kept"},
                        {"win\\style.css", "w"},
                        {"leak", secret.string(), link},
                        {"link", home.home().string(), link},
                        {"link/file", "through the link"},
                        {"pipe", "", fifo},
                        {"addon.json", kManifest}}));
  // Entries that cannot be placed are skipped and do not fail the whole install.
  ASSERT_TRUE(r) << r.error();
  // "sub/../kept.txt" resolves to a place inside and is kept, and a backslash counts as a
  // separator, so "win\style.css" lands in a folder. "link" was not made as a link, so "link/file"
  // went into an ordinary folder of that name and not into the home.
  EXPECT_EQ(tree(addon("ocean-waves")),
            (std::set<std::string>{"addon.json", "kept.txt", "win/style.css", "link/file"}));
  EXPECT_EQ(read_file(secret), "top secret");
  EXPECT_FALSE(fs::exists(home.home() / "file"));
  // Looks where a climbing or absolute path would have landed. A file left in the temporary folder
  // itself would be caught by TearDown.
  for (const fs::path& dir : {tmp.path().parent_path(), fs::path("/abs")})
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(fs::exists(dir / ("escaped-" + std::to_string(i))));
}

TEST_F(InstallBytes, ArchiveLimitsComeBeforeUnpacking) {
  std::vector<PackageEntry> many;
  std::vector<std::string> names;
  for (int i = 0; i < 4000; ++i) names.push_back("f" + std::to_string(i));
  many.push_back({"addon.json", kManifest});
  // Starts at 1 because the manifest is the first entry: 1 + 3999 makes exactly 4000, which is
  // still accepted. The entry added next makes 4001.
  for (int i = 1; i < 4000; ++i) many.push_back({names[i], "x"});
  auto at_limit = install_addon_bytes("pack", *zip_package_bytes(many));
  ASSERT_TRUE(at_limit) << at_limit.error();
  many.push_back({"one-more", "x"});
  EXPECT_EQ(install_addon_bytes("pack", *zip_package_bytes(many)).error(), "в архиве слишком много файлов");

  // Each file is 40 MiB, under the limit alone; the two together make 80 and go over it, so the
  // sum is what counts.
  const std::string zeros(40u << 20, '\0');
  EXPECT_EQ(install_addon_bytes("pack", *zip_package_bytes({{"addon.json", kManifest}, {"a", zeros}, {"b", zeros}})).error(),
            "архив распаковывается больше чем на 64 МБ");
}

TEST_F(InstallBytes, RefusedArchiveLeavesTheOldVersionWhole) {
  ASSERT_TRUE(install_addon_bytes("pack", make_zip({{"addon.json", kManifest}, {"old.txt", "old"}})));
  const auto before = tree(addon("ocean-waves"));
  const std::string manifest_before = read_file(addon("ocean-waves") / "addon.json");

  // Stored without compression, the text can be found in the archive's bytes. The replacement has
  // the same length, 4, so all offsets stay right and only the entry's checksum no longer matches.
  std::string damaged = make_zip({{"addon.json", kManifest}, {"data.bin", "DATA-DATA-DATA", std::nullopt, false, true}});
  damaged.replace(damaged.find("DATA-DATA-DATA"), 4, "BAD!");
  // The installer is given no password, so this entry cannot be read. In both archives the
  // manifest comes first and is sound, so the refusal is due to the entry after it.
  std::string locked = make_zip({{"addon.json", kManifest}, {"x", "secret", std::nullopt, true}});
  for (const std::string& bytes : {damaged, locked}) {
    auto r = install_addon_bytes("pack", bytes);
    EXPECT_FALSE(r);
    EXPECT_EQ(tree(addon("ocean-waves")), before);
    EXPECT_EQ(read_file(addon("ocean-waves") / "addon.json"), manifest_before);
  }

  // A good reinstall drops what only the old version had.
  ASSERT_TRUE(install_addon_bytes("pack", make_zip({{"addon.json", kManifest}, {"new.txt", "new"}})));
  EXPECT_EQ(tree(addon("ocean-waves")), (std::set<std::string>{"addon.json", "new.txt"}));
}

using InstallFolder = InstallFixture;

TEST_F(InstallFolder, CopiesTheTreeAndRewritesTheManifest) {
  const fs::path src = tmp / "src";
  write_file(src / "addon.json", kManifest);
  write_file(src / "theme.css", "a{}");
  write_file(src / "sounds/click.wav", "RIFF");
  // An unusual mode, so that finding it on the installed file shows that it was copied and not
  // left to the default for new files.
  fs::permissions(src / "theme.css", fs::perms(0640));
  auto r = install_addon_folder(src);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(tree(addon("ocean-waves")), (std::set<std::string>{"addon.json", "sounds/click.wav", "theme.css"}));
  EXPECT_EQ(fs::status(addon("ocean-waves") / "theme.css").permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(read_addon_manifest(addon("ocean-waves"))->manifest.id, "ocean-waves");

  // Importing the installed folder itself keeps it whole.
  auto again = install_addon_folder(addon("ocean-waves"));
  // Source and target are the same folder here, so replacing the target must not lose the files
  // still to be copied.
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(tree(addon("ocean-waves")), (std::set<std::string>{"addon.json", "sounds/click.wav", "theme.css"}));

  EXPECT_EQ(install_addon_folder(tmp / "nowhere").error(), "в папке нет addon.json");
  // The source lies in the watched temporary folder and would count as a leftover in TearDown.
  fs::remove_all(src);
}

// Files copied from a read-only folder keep their mode; the manifest copy
// is replaced by the written one, which the deck's own user could not do
// by opening it for writing.
TEST_F(InstallFolder, ReadOnlyManifestInstallsForAnOrdinaryUser) {
  const fs::path src = tmp / "src";
  write_file(src / "addon.json", kManifest);
  write_file(src / "theme.css", "a{}");
  for (const char* name : {"addon.json", "theme.css"}) fs::permissions(src / name, fs::perms(0444));
  // The outcome comes back as text, empty for success, and is judged out here in the test.
  const std::string report = test::as_unprivileged_user({home.root(), tmp.path()}, [&] {
    auto r = install_addon_folder(src);
    return r ? std::string() : r.error();
  });
  // Where no such user can be had, the install runs as the current user, so the mode checks below
  // still have something to look at.
  if (report.starts_with(test::kNoUnprivilegedUser)) {
    auto r = install_addon_folder(src);
    ASSERT_TRUE(r) << r.error();
  } else {
    ASSERT_EQ(report, "");
  }
  EXPECT_EQ(read_addon_manifest(addon("ocean-waves"))->manifest.id, "ocean-waves");
  EXPECT_EQ(fs::status(addon("ocean-waves") / "theme.css").permissions() & fs::perms::all, fs::perms(0444));
  EXPECT_NE(fs::status(addon("ocean-waves") / "addon.json").permissions() & fs::perms::owner_write, fs::perms::none)
      << "a written file, not the read-only copy";
  fs::remove_all(src);
}

TEST_F(InstallFolder, FailedCopyLeavesTheOldVersionByteForByte) {
  const fs::path src = tmp / "src";
  write_file(src / "addon.json", kManifest);
  write_file(src / "theme.css", "new theme");
  ASSERT_TRUE(install_addon_bytes("pack", make_zip({{"addon.json", kManifest}, {"theme.css", "old theme"}})));
  fs::permissions(src / "theme.css", fs::perms::none);
  {
    // Mode 0 does not stop a process that may override file permissions, such as root, so that
    // power is dropped for the install. The block ends before the checks and the clean-up.
    test::WithoutFileOverride as_user;
    ASSERT_TRUE(as_user.ok());
    EXPECT_FALSE(install_addon_folder(src));
  }
  EXPECT_EQ(read_file(addon("ocean-waves") / "theme.css"), "old theme");
  EXPECT_EQ(tree(addon("ocean-waves")), (std::set<std::string>{"addon.json", "theme.css"}));
  fs::remove_all(src);
}

TEST_F(InstallFolder, LoopsAndALinkToRootEndCleanly) {
  const fs::path src = tmp / "src";
  write_file(src / "addon.json", kManifest);
  write_file(src / "sub/a.txt", "a");
  // Two loops: "sub/up" leads back to the source from below, and "self" points at it from its own
  // top. Following either without end would never finish; the installed tree holds neither the
  // links nor second copies of the files.
  fs::create_directory_symlink("..", src / "sub/up");
  fs::create_directory_symlink(src, src / "self");
  auto looped = install_addon_folder(src);
  ASSERT_TRUE(looped) << looped.error();
  EXPECT_EQ(tree(addon("ocean-waves")), (std::set<std::string>{"addon.json", "sub/a.txt"}));

  fs::create_directory_symlink("/", src / "root");
  auto rooted = install_addon_folder(src);
  // Both outcomes are allowed with a link to the root folder, but a refusal must be the copy
  // limit. Either way the installed tree stays as the first install left it.
  if (!rooted) {
    EXPECT_EQ(rooted.error(), kAddonCopyLimitText);
  }
  EXPECT_EQ(tree(addon("ocean-waves")), (std::set<std::string>{"addon.json", "sub/a.txt"}));
  fs::remove_all(src);
}

TEST_F(InstallFolder, LoneManifestTakesOnlyTheFilesItNamesInside) {
  const fs::path src = tmp / "src";
  // Of the six files named, two are taken. The others climb out of the folder, are absolute, do
  // not exist, or are a link that leads outside; each is left out without failing the install.
  write_file(src / "addon.json",
             R"({"id":"m","deck":{"theme":"css/theme.css","clock":"../outside.json",
                 "sounds":{"click":"/etc/hostname","open":"s/open.wav","back":"missing.wav","error":"leak.json"}}})");
  write_file(src / "css/theme.css", "t");
  write_file(src / "s/open.wav", "o");
  write_file(src / "unnamed.txt", "u");
  // The outside file does exist, so its absence from the result shows that it was refused and not
  // merely missing.
  write_file(tmp / "outside.json", "{}");
  fs::create_symlink(tmp / "outside.json", src / "leak.json");
  auto r = install_addon_json(src / "addon.json");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(tree(addon("m")), (std::set<std::string>{"addon.json", "css/theme.css", "s/open.wav"}));
  fs::remove_all(src);
  fs::remove(tmp / "outside.json");
}

}  // namespace
}  // namespace vtl
