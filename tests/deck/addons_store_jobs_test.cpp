/*
 * Installs addon packages and reads store catalogues over HTTP from a local fake store, working in
 * a temporary home. The fixture zips one package in memory and serves it, and the entries it makes
 * link there. Some tests call a job directly and check its result. Others start it through the
 * app, where the job's outcome reaches the config and the store state only once
 * apply_next_job_result has run.
 */
#include <gtest/gtest.h>

#include "addons/addon_install.hpp"
#include "addons/addon_package.hpp"
#include "addons/addon_store.hpp"
#include "app/deck_app.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/fake_store.hpp"
#include "support/job_wait.hpp"
#include "support/temp_env.hpp"
#include "util/digest.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using test::AppFixture;
using test::FakeStore;
using test::TempHome;

// `beep`: an absolute path, used as it stands.
std::string manifest(const fs::path& beep) {
  // Settings a to e give a default to set against each sort of stored value. The sounds name a
  // packed file, one that is not packed, an absolute path, a device and a path out of the folder.
  // click and Click share a file, so the outcome does not hang on which of the two counts.
  return R"({"id":"weather","name":"Weather","settings":[{"key":"a","default":1},{"key":"b","default":2},)"
         R"({"key":"c","default":3},{"key":"d","default":4},{"key":"e","default":null}],)"
         R"("deck":{"sounds":{"click":"s/click.wav","Click":"s/click.wav","open":"missing.wav",)"
         R"("back":")" + beep.string() + R"(","notify":"/dev/null","error":"../outside.wav"}}})";
}

std::string package(const fs::path& beep) {
  return *zip_package_bytes({{"addon.json", manifest(beep)}, {"s/click.wav", "RIFF"}});
}

std::string hex(const std::string& bytes) { return hex_digest(sha256(bytes)); }

// Members are set up in the order declared: beep needs the temporary home and pkg needs beep, so
// home has to stay ahead of both.
struct StoreJobs : ::testing::Test {
  TempHome home;
  FakeStore store;
  fs::path beep = home.home() / "beep.wav";
  std::string pkg = package(beep);
  void SetUp() override {
    test::write_file(beep, "RIFF");
    // This file exists on purpose: "../outside.wav" then points at a real file and can be turned
    // down only for leaving the addon's folder.
    test::write_file(addons_dir() / "outside.wav", "RIFF");
    store.set("/p/weather.vtladdon", {200, pkg, {}});
  }
  CatalogEntry entry(std::string sha) const {
    CatalogEntry e;
    e.id = "weather";
    // The spaces let the tests tell where the link is trimmed: the download must work with them,
    // while the computer gets them unchanged.
    e.url = "  " + store.url("/p/weather.vtladdon") + " ";
    e.sha256 = std::move(sha);
    return e;
  }
};

TEST_F(StoreJobs, ChecksumChecks) {
  struct Case {
    std::string sha;
    bool ok;
  } cases[] = {{hex(pkg), true}, {"  " + ascii_upper(hex(pkg)) + " ", true}, {hex(pkg).substr(1), false}};
  // The digest is accepted in upper case and with spaces around it; one digit short, 63 instead of
  // 64, is refused.
  for (const auto& c : cases) {
    auto r = addon_install_job(entry(c.sha), std::nullopt, UiLang::English);
    EXPECT_EQ(bool(r.result), c.ok) << c.sha;
    if (!c.ok) {
      EXPECT_EQ(r.result.error(),
                "контрольная сумма не совпала: ожидалось " + hex(pkg).substr(1) + ", получено " + hex(pkg));
    }
  }
}

TEST_F(StoreJobs, RefusedLinksAskNothing) {
  CatalogEntry upper = entry("");
  upper.url = "HTTP://127.0.0.1/x.zip";
  EXPECT_EQ(addon_install_job(upper, std::nullopt, UiLang::Russian).result.error(),
            "ссылка должна начинаться с http:// или https://");
  // No checksum: only over https.
  EXPECT_EQ(addon_install_job(entry(" "), std::nullopt, UiLang::English).result.error(),
            "a package without a checksum installs only over https://");
  // The second link does point at the store, so an empty request list shows that the refusal comes
  // before the download.
  EXPECT_TRUE(store.requests().empty());
}

TEST_F(StoreJobs, TrimmedDownloadUntrimmedToTheComputer) {
  test::FakeDaemon daemon;
  const CatalogEntry e = entry(hex(pkg));
  auto r = addon_install_job(e, new_daemon_client(daemon.base(), "t"), UiLang::English);
  ASSERT_TRUE(r.result) << r.result.error();
  EXPECT_EQ(r.result->computer_note, "");
  EXPECT_EQ(r.result->addon.manifest.id, "weather");
  ASSERT_EQ(store.requests().size(), 1u);
  EXPECT_EQ(store.requests()[0].path, "/p/weather.vtladdon");
  auto posted = daemon.last("POST", "/api/v1/addons/install");
  ASSERT_TRUE(posted);
  EXPECT_EQ(nlohmann::json::parse(posted->body), (nlohmann::json{{"url", e.url}}));

  // A refusal by the computer does not fail the install on the deck: the result is still good and
  // a note tells of the refusal, without the bare status code.
  daemon.reply_json("POST", "/api/v1/addons/install", R"({"error":"disk full"})", 500);
  auto refused = addon_install_job(e, new_daemon_client(daemon.base(), "t"), UiLang::English);
  ASSERT_TRUE(refused.result);
  EXPECT_FALSE(refused.result->computer_note.empty());
  EXPECT_EQ(refused.result->computer_note.find("500"), std::string::npos);
}

TEST_F(StoreJobs, StoreJobJoinsErrorsAndKeepsOrder) {
  store.set("/b/repo.json", {200, R"([{"id":"b1"},{"id":"b2"}])", {}});
  store.set("/c/repo.json", {200, R"([{"id":"c1"}])", {}});
  // Bad addresses are mixed in between good ones: they add one error each, joined by "; ", while
  // b1, b2 and c1 keep the order of the stores.
  auto m = addon_store_job({"ftp://a", store.url("/b"), "nope", store.url("/c")});
  ASSERT_EQ(m.entries.size(), 3u);
  EXPECT_EQ(m.entries[0].id, "b1");
  EXPECT_EQ(m.entries[2].id, "c1");
  const std::string bad = "адрес магазина должен начинаться с http:// или https://";
  EXPECT_EQ(m.errors, bad + "; " + bad);
}

TEST_F(StoreJobs, InstallAppliesEnablesSeedsAndSaves) {
  AppFixture f;
  f.app.config.active_host.reset();
  // false, 0 and an empty string are real values and survive seeding; null counts as unset, so d
  // takes its default 4.
  set_addon_setting(f.app.config.addons.values, "weather", "a", false);
  set_addon_setting(f.app.config.addons.values, "weather", "b", 0);
  set_addon_setting(f.app.config.addons.values, "weather", "c", "");
  set_addon_setting(f.app.config.addons.values, "weather", "d", nullptr);
  f.app.config.sound.open = "keep.wav";
  install_from_store(f.app, entry(hex(pkg)), f.clock.now());
  EXPECT_EQ(f.app.addons.installing_addon, "weather");
  install_from_store(f.app, entry(""), f.clock.now());  // dropped while one runs
  test::apply_next_job_result(f);
  EXPECT_FALSE(f.app.addons.installing_addon);
  EXPECT_EQ(store.requests().size(), 1u);
  const auto& v = f.app.config.addons.values["weather"];
  EXPECT_EQ(v.at("a"), false);
  EXPECT_EQ(v.at("b"), 0);
  EXPECT_EQ(v.at("c"), "");
  EXPECT_EQ(v.at("d"), 4);
  EXPECT_TRUE(v.at("e").is_null());
  EXPECT_EQ(f.app.config.sound.click, (addons_dir() / "weather/s/click.wav").string());
  EXPECT_EQ(f.app.config.sound.open, "keep.wav");
  EXPECT_EQ(f.app.config.sound.back, beep.string()) << "an absolute path as it stands";
  EXPECT_EQ(f.app.config.sound.notify, "") << "not a regular file";
  EXPECT_EQ(f.app.config.sound.error, "") << "a relative path leaving the addon's folder";
  EXPECT_EQ(f.app.config.addons.enabled, std::vector<std::string>{"weather"});
  ASSERT_EQ(f.saves.size(), 1u);
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->kind, ToastKind::Info);

  // Again: enabled once.
  install_from_store(f.app, entry(hex(pkg)), f.clock.now());
  test::apply_next_job_result(f);
  EXPECT_EQ(f.app.config.addons.enabled, std::vector<std::string>{"weather"});
}

TEST_F(StoreJobs, RefreshWithoutStoresStartsNothing) {
  AppFixture f;
  // Leftovers of earlier stores must go even though no job starts that could replace them.
  f.app.addons.store_entries = {CatalogEntry{"old"}};
  f.app.addons.store_errors = "old";
  refresh_addon_store(f.app, f.clock.now());
  EXPECT_TRUE(f.app.addons.store_entries.empty());
  EXPECT_TRUE(f.app.addons.store_errors.empty());
  EXPECT_FALSE(f.app.addons.store_busy);
  EXPECT_FALSE(f.app.addons.store_refreshed_at);

  f.app.config.addons.repos = {store.url("/none")};
  refresh_addon_store(f.app, f.clock.now());
  EXPECT_TRUE(f.app.addons.store_busy);
  // The time is noted at the start, so a refresh that fails also counts.
  EXPECT_EQ(f.app.addons.store_refreshed_at, f.clock.now());
  test::apply_next_job_result(f);
  EXPECT_FALSE(f.app.addons.store_busy);
  EXPECT_TRUE(f.app.addons.store_errors.starts_with("не удалось прочитать каталог"));
}

TEST_F(StoreJobs, DeckWrittenPackageReinstallsToTheSameIdAndFiles) {
  ClockCfg clock;
  auto saved = save_clock_as_addon("My Clock", clock);
  ASSERT_TRUE(saved) << saved.error();
  const std::string clock_json = test::read_file(saved->folder / "clock.json");
  // Packs just what the deck wrote; the folder is then removed, so the install has to restore it
  // from the bytes alone. The name passed to it is unrelated: the id comes from the manifest.
  const std::string bytes = *zip_package_bytes({{"addon.json", addon_manifest_json(saved->manifest)},
                                                {"clock.json", clock_json}});
  fs::remove_all(saved->folder);
  auto again = install_addon_bytes("whatever", bytes);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->manifest, saved->manifest);
  EXPECT_EQ(test::read_file(again->folder / "clock.json"), clock_json);
  ASSERT_TRUE(load_addon_clock(*again));
}

}  // namespace
}  // namespace vtl
