// The update jobs against a loopback release host over TLS with a CA made
// for the test: the feed, downloads and their refusals, and the install.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/older_curl.hpp"
#include "support/release_host.hpp"
#include "support/temp_env.hpp"
#include "update/update_jobs.hpp"
#include "util/digest.hpp"
#include "util/process.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using test::HostedFile;
using test::read_file;
using test::write_file;

// The certificate authority is built on the first call and handed out by reference, so the host's
// certificate and the CA file the client trusts come from the same object.
test::TestCa& test_ca() {
  static test::TestCa ca;  // openssl takes a moment; one CA per test process
  return ca;
}

std::string hex_sha256(std::string_view bytes) { return hex_digest(sha256(bytes)); }

// Gives repeatable bytes that cycle every 251 positions, starting 7, 138, 18. As 251 is prime, a
// block lost or repeated at a power-of-two boundary shifts the pattern and shows up in a
// comparison or checksum.
std::string payload(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) % 251);
  return s;
}

// Keeps the permission bits together with setuid, setgid and sticky. A path that cannot be read
// leaves the zeroed struct in place and gives mode 0, which matches none of the modes expected
// here.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// The error code overload turns a missing folder into an empty list, so a check for no files holds
// whether the folder was never made or was cleaned up. Directory order is unspecified, so callers
// compare a single name or only the count.
std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  return out;
}

// Pairs a TLS host certified by the test CA with a client that trusts that CA. googletest builds a
// new fixture for each test, so files put on the host, the folder and the counter do not carry
// over.
class UpdateHost : public ::testing::Test {
 protected:
  // Passes the test host as the one host downloads may come from. Leaving sha256 empty means there
  // is no checksum to compare.
  Result<std::string> download(const ReleaseAsset& asset, const std::optional<std::string>& sha256 = {}) {
    return download_update(asset, sha256, folder, host.host(), counter, UiLang::English, http);
  }
  // A size of 0 means that the release declares none: such downloads succeed below with bodies of
  // any length, while a nonzero size is held to exactly.
  ReleaseAsset asset(const std::string& name, const std::string& path, std::uint64_t size = 0) {
    return ReleaseAsset{name, host.url(path), size, {}};
  }

  test::ReleaseHost host{&test_ca()};
  UpdateHttp http{test_ca().ca_file().string()};
  test::TempDir dir;
  // Built from dir, so it must stay declared after it. Neither level below dir is created here;
  // the download has to make them.
  fs::path folder = dir / "data/updates";
  // Starts at a value other than 0, so a download that only added to it would end on the wrong
  // count.
  std::atomic<std::uint64_t> counter{99};
};

TEST_F(UpdateHost, CheckReadsTheFeedOverTls) {
  host.feed(R"([{"tag_name":"v0.8.0","name":"eight","assets":[{"name":"vtl-deck","size":3,
               "browser_download_url":")" + host.url("/d/vtl-deck") + R"("}]}])");
  const UpdateSource source{host.base(), "o/r", false};
  auto found = check_releases(source, http);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->version, "0.8.0");
  EXPECT_TRUE(found->newer);
  ASSERT_EQ(found->assets.size(), 1u);
  EXPECT_EQ(found->assets[0].url, host.url("/d/vtl-deck"));

  const std::string label = update_source_label(source);
  // A default client does not know the test CA, so the handshake fails. Only the label before the
  // error is compared, because the rest is the library's own wording.
  auto untrusted = check_releases(source, UpdateHttp{});
  ASSERT_FALSE(untrusted);
  EXPECT_TRUE(untrusted.error().starts_with(label + ": ")) << untrusted.error();

  // Replaces the feed at the same path. The status and the body both have to reach the message.
  host.put("/api/v1/repos/o/r/releases", HostedFile{"boom", true, "", 500});
  auto failed = check_releases(source, http);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), label + ": HTTP 500: boom");
}

TEST_F(UpdateHost, DownloadsIntoAPrivateFolderWithOrWithoutLength) {
  // 300 KiB is more than curl hands over in one write, so the body arrives in several pieces.
  const std::string body = payload(300 * 1024);
  // The second pass finds the first pass's file already in the folder, so replacing an earlier
  // download is covered as well.
  for (bool declare : {true, false}) {
    SCOPED_TRACE(declare ? "Content-Length" : "chunked");
    host.put("/d/vtl-deck", HostedFile{body, declare});
    counter = 99;
    auto path = download(asset("build/vtl-deck", "/d/vtl-deck"), hex_sha256(body));
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(fs::path(*path), folder / "vtl-deck") << "only the last name component";
    EXPECT_EQ(read_file(*path), body);
    EXPECT_EQ(counter.load(), body.size());
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(*path), 0755u);
    EXPECT_EQ(files_in(folder), std::vector<std::string>{"vtl-deck"}) << "no partial file left";
  }
}

TEST_F(UpdateHost, ABodyLongerThanDeclaredStopsAtTheDeclaredSize) {
  // The body is 4 MiB and sent without a length, so the only limit the client can know is the 1000
  // bytes given by the asset.
  host.put("/d/long", HostedFile{payload(4u << 20), false});
  counter = 99;
  auto got = download(asset("vtl-deck", "/d/long", 1000));
  ASSERT_FALSE(got);
  // The count of bytes received depends on how the pieces arrive, so only the text around it is
  // fixed.
  EXPECT_TRUE(got.error().starts_with("скачано ") && got.error().ends_with(" из 1000 байт")) << got.error();
  EXPECT_LE(counter.load(), 1000u) << "bytes past the declared size were written";
  EXPECT_TRUE(files_in(folder).empty());
}

TEST_F(UpdateHost, RefusalsLeaveNothingBehind) {
  const std::string body = payload(5000);
  host.put("/d/file", HostedFile{body});
  host.put("/d/short", HostedFile{body, false});
  host.put("/d/to-http", HostedFile{"", true, "http://" + host.host() + "/d/file"});
  // The order of the cases matters. The first two are refused by their address alone and expect
  // that the folder does not exist yet, so a case that gets as far as creating it must come after
  // them.
  struct Case {
    const char* what;
    ReleaseAsset asset;
    std::optional<std::string> sha256;
    std::string error;
  } cases[] = {
      {"plain http", ReleaseAsset{"vtl-deck", "http://" + host.host() + "/d/file", 0, {}}, {},
       "download: https:// from " + host.host() + " only: http://" + host.host() + "/d/file"},
      {"another host", ReleaseAsset{"vtl-deck", "https://localhost:1/d/file", 0, {}}, {},
       "download: https:// from " + host.host() + " only: https://localhost:1/d/file"},
      {"redirect to http", asset("vtl-deck", "/d/to-http"), {},
       "download: https:// from " + host.host() + " only: http://" + host.host() + "/d/file"},
      {"short body", asset("vtl-deck", "/d/short", body.size() + 10), {},
       "скачано 5000 из 5010 байт"},
      {"bad checksum", asset("vtl-deck", "/d/file"), std::string(64, 'a'),
       "контрольная сумма не совпала: ожидалось " + std::string(64, 'a') + ", получено " + hex_sha256(body)},
      {"not found", asset("vtl-deck", "/d/missing"), {}, "скачивание: HTTP 404"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Picks the cases whose own address is refused. The redirect case ends with the same kind of
    // error, but its address starts at the host, so a request is made first and the folder may
    // already be there.
    const bool foreign = c.error.starts_with("download: https://") && !c.asset.url.starts_with(host.base());
    auto got = download(c.asset, c.sha256);
    if (foreign) {
      EXPECT_FALSE(fs::exists(folder)) << "a refused url creates nothing";
    }
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.error);
    EXPECT_TRUE(files_in(folder).empty());
  }
}

// A limit the library refuses fails the feed check and the download before
// anything is sent; neither goes out without it.
TEST_F(UpdateHost, ARefusedLimitFailsTheRequestUnsent) {
  const std::string feed = "/api/v1/repos/o/r/releases";
  host.feed(R"([{"tag_name":"v0.8.0","assets":[]}])");
  host.put("/d/vtl-deck", HostedFile{"new program"});
  const UpdateSource source{host.base(), "o/r", false};
  // This is the library's own text for an option it does not know, which both errors below must
  // carry to the user.
  const std::string why = curl_easy_strerror(CURLE_UNKNOWN_OPTION);
  const struct {
    const char* name;
    CURLoption option;
  } limits[] = {{"time limit", CURLOPT_TIMEOUT_MS},          {"follow redirects", CURLOPT_FOLLOWLOCATION},
                {"redirect count", CURLOPT_MAXREDIRS},        {"protocols", CURLOPT_PROTOCOLS_STR},
                {"redirect protocols", CURLOPT_REDIR_PROTOCOLS_STR}, {"certificates", CURLOPT_CAINFO}};
  // Each round has the library refuse one option and accept the others, so a single unchecked
  // setting would let a request through and raise the hit counts below.
  for (const auto& limit : limits) {
    SCOPED_TRACE(limit.name);
    http.set_limit = test::curl_without(limit.option);
    auto checked = check_releases(source, http);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), update_source_label(source) + ": " + why);
    auto got = download(asset("vtl-deck", "/d/vtl-deck"));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "скачивание: " + why);
    EXPECT_TRUE(files_in(folder).empty());
  }
  EXPECT_EQ(host.hits(feed), 0);
  EXPECT_EQ(host.hits("/d/vtl-deck"), 0);

  // CURLOPT_LASTENTRY marks the end of the enum and is no real option, so nothing is refused now.
  // Without this run, the zeros above could also come from a counter that never counts.
  http.set_limit = test::curl_without(CURLOPT_LASTENTRY);
  EXPECT_TRUE(check_releases(source, http));
  EXPECT_TRUE(download(asset("vtl-deck", "/d/vtl-deck")));
  EXPECT_EQ(host.hits(feed), 1) << "a library that takes every limit sends them";
  EXPECT_EQ(host.hits("/d/vtl-deck"), 1);
}

TEST_F(UpdateHost, ChecksumFromDigestAssetOrSums) {
  const std::string body = payload(4000), sum = hex_sha256(body);
  host.put("/d/vtl-deck.sha256", HostedFile{sum + "  vtl-deck\n"});
  // The other program's line comes first, so the sum has to be found by name. The star is how
  // sha256sum marks binary mode and is not part of the name.
  host.put("/d/SHA256SUMS", HostedFile{std::string(64, 'b') + "  vtl-daemon\n" + sum + " *vtl-deck\n"});
  const ReleaseAsset deck = asset("vtl-deck", "/d/vtl-deck");

  FoundRelease release;
  ReleaseAsset with_digest = deck;
  // The digest is given in upper case and expected back in lower case, the form hex_digest
  // produces.
  with_digest.digest = "sha256:" + ascii_upper(sum);
  release.assets = {with_digest};
  EXPECT_EQ(*release_checksum(release, with_digest, host.host(), UiLang::English, http), sum);

  release.assets = {deck, asset("vtl-deck.sha256", "/d/vtl-deck.sha256")};
  EXPECT_EQ(*release_checksum(release, deck, host.host(), UiLang::English, http), sum);
  release.assets = {deck, asset("SHA256SUMS", "/d/SHA256SUMS")};
  EXPECT_EQ(*release_checksum(release, deck, host.host(), UiLang::English, http), sum);
  // A release without any checksum is a success that holds no value, not an error, so callers must
  // tell the two apart.
  release.assets = {deck};
  EXPECT_EQ(*release_checksum(release, deck, host.host(), UiLang::English, http), std::nullopt);

  // Checksum files obey the same address rule as the program: https from the given host only.
  release.assets = {deck, ReleaseAsset{"vtl-deck.sha256", "http://" + host.host() + "/d/vtl-deck.sha256", 0, {}}};
  auto refused = release_checksum(release, deck, host.host(), UiLang::Russian, http);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("скачивание: только https:// с ")) << refused.error();
}

// Sets up a program folder with an old program and, outside it, a shell script that plays the new
// one. The script prints the version named in trial, because the install starts the new file with
// --version.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin);
    write_file(target, "old program");
    write_file(downloaded, "#!/bin/sh\necho 'vtl-deck 0.8.0'\n");
    fs::permissions(downloaded, fs::perms(0755));
  }
  test::TempDir dir;
  fs::path bin = dir / "bin";
  fs::path target = bin / "vtl-deck.AppImage";
  // The backup drops the program's extension: vtl-deck.AppImage becomes vtl-deck.old.
  fs::path backup = bin / "vtl-deck.old";
  fs::path downloaded = dir / "vtl-deck-new.AppImage";
  TrialStart trial{"0.8.0", UiLang::English};
};

TEST_F(Install, ReplacesTheProgramAndKeepsABackup) {
  // A backup from an earlier update must give way to the program being replaced now.
  write_file(backup, "older backup");
  const std::string fresh = read_file(downloaded);
  auto done = install_update(downloaded, target, trial);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(*done, "обновление установлено: " + target.string() + " (перезапустите приложение)");
  EXPECT_EQ(read_file(target), fresh);
  EXPECT_EQ(mode_of(target), 0755u);
  EXPECT_EQ(read_file(backup), "old program");
  EXPECT_EQ(read_file(downloaded), fresh) << "the download is kept";
  EXPECT_EQ(files_in(bin).size(), 2u) << "no temporary file left";
}

TEST_F(Install, AFailedCopyLeavesTheProgramFileIntact) {
  // The last argument takes the place of the copy step. It leaves a partial file and then fails,
  // as a full disk would.
  auto failed = install_update(downloaded, target, trial, [](const fs::path&, const fs::path& to) -> Status {
    write_file(to, "half");
    return err("No space left on device");
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "скопировать: No space left on device");
  EXPECT_EQ(read_file(target), "old program");
  // The two files are the program and its backup, which is made before the copy starts.
  EXPECT_EQ(files_in(bin).size(), 2u) << "the half copy is removed";
}

TEST_F(Install, AReadOnlyFolderFailsAtTheBackup) {
  // Root ignores permission bits, so without dropping that right the read-only folder would stop
  // nothing.
  test::WithoutFileOverride unprivileged;
  ASSERT_TRUE(unprivileged.ok());
  fs::permissions(bin, fs::perms(0555));
  auto failed = install_update(downloaded, target, trial);
  // Write permission comes back before the checks, so the folder can be cleaned up even if an
  // assertion ends the test early.
  fs::permissions(bin, fs::perms(0755));
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("переименовать: ")) << failed.error();
  EXPECT_EQ(read_file(target), "old program");
}

// The new file is started from beside the program file, where $ORIGIN
// paths resolve as they will once it is renamed, with the environment this
// program was started with.
TEST_F(Install, TheNewFileStartsFromBesideTheProgramFile) {
  const fs::path seen = dir / "seen";
  // The script records its own path, its arguments and both variables before it prints the
  // version.
  write_file(downloaded, "#!/bin/sh\necho \"$0 $* $VTL_TRIAL$VTL_OWN\" > '" + seen.string() +
                             "'\necho 'vtl-deck 0.8.0'\n");
  // This value has to reach the new file, while the one set with plain setenv below must not.
  test::ScopedEnv given("VTL_TRIAL", "as started");
  ::setenv("VTL_OWN", " and set for this process alone", 1);
  auto done = install_update(downloaded, target, trial);
  ::unsetenv("VTL_OWN");
  ASSERT_TRUE(done) << done.error();
  // The path is the temporary name beside the program, followed by the argument. VTL_OWN expands
  // to nothing, so the line ends right after "as started".
  EXPECT_EQ(read_file(seen), (bin / ".vtl-deck.AppImage.new").string() + " --version as started\n");
}

TEST(UpdateTarget, AppImageWhenItIsARegularFile) {
  test::TempDir dir;
  write_file(dir / "app.AppImage", "x");
  // Without a usable APPIMAGE the target is the running executable, which here is the test binary.
  const auto self = fs::read_symlink("/proc/self/exe");
  {
    test::ScopedEnv env("APPIMAGE", (dir / "app.AppImage").string());
    EXPECT_EQ(*update_target_path(), dir / "app.AppImage");
  }
  {
    test::ScopedEnv env("APPIMAGE", dir.path().string());
    EXPECT_EQ(*update_target_path(), self) << "a folder is no program file";
  }
  test::ScopedEnv env("APPIMAGE", std::nullopt);
  EXPECT_EQ(*update_target_path(), self);
}

}  // namespace
}  // namespace vtl
