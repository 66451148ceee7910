// What the app saves, the next start reads back equal. The app's own
// handlers (a store install, switching an addon on, an import, the phone
// page, the daemon's replies) write deck.json for real, and after each one
// the start-up's reading gives the record that was saved, saying nothing.
// A value deck.json could not hold (a setting default nested deeper than
// the settings reader takes) is refused where it comes in, with the
// message of that step, and nothing is saved.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "addons/addon_package.hpp"
#include "addons/addon_store.hpp"
#include "addons/addons_page.hpp"
#include "api/daemon_api.hpp"
#include "app/config_save.hpp"
#include "config/broken_file.hpp"
#include "config/config_json.hpp"
#include "config/migrate.hpp"
#include "config/settings_limits.hpp"
#include "config/startup.hpp"
#include "ha/page/categories.hpp"
#include "ha/page/ha_page.hpp"
#include "ha/page/name_edits.hpp"
#include "ha/page/page_cards.hpp"
#include "ha/page/phone_session.hpp"
#include "ha/page/scenarios.hpp"
#include "ha/page/server_form.hpp"
#include "ha/page/servers.hpp"
#include "ha/page/status.hpp"
#include "link/computer_link.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/fake_store.hpp"
#include "support/job_wait.hpp"
#include "support/loopback_http.hpp"
#include "support/temp_env.hpp"
#include "util/digest.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Defaults of every shape the reader takes, the deepest the settings hold
// among them.
std::string manifest(const std::string& id, const std::string& deep_default) {
  return R"({"id": ")" + id + R"(", "name": "Ёлка 🎄", "settings": [)"
         R"({"key": "deep", "default": )" + deep_default + R"(},)"
         R"({"key": "text", "default": "q\"\\\u0000\u001f\t é 𝄞 \ud83c\udf84"},)"
         R"({"key": "numbers", "default": [0, -0, 1e308, -1.5e-300, 0.1, 18446744073709551615,)"
         R"( -9223372036854775808, 5.0, 2E3]},)"
         R"({"key": "object", "default": {"b": 1, "a": {"": null}, "b": [true, false]}},)"
         R"({"key": "", "default": {}}, {"key": "none"}]})";
}

class SavedSettings : public ::testing::Test {
 protected:
  test::TempHome home;
  test::FakeStore store;
  test::FakeDaemon daemon;
  std::unique_ptr<test::AppFixture> f;
  std::vector<DeckConfig> written;  // every save that reached the disk

  void SetUp() override {
    DeckConfig start = migrate_deck_config(default_deck_config());
    start.hosts.push_back(test::test_host("d-1234", "studio"));
    start.hosts[0].url = daemon.base();
    start.active_host = "d-1234";
    f = std::make_unique<test::AppFixture>(start);
    f->app.lang = UiLang::English;
    f->app.services.save_config = [this](const DeckConfig& c) {
      Status saved = save_deck_config(c);
      if (saved) written.push_back(c);
      return saved;
    };
    ASSERT_TRUE(sync_and_save_config(f->app, f->clock.now()));
  }
  void TearDown() override { forget_broken_config(); }

  std::string toast() const { return f->app.toast ? f->app.toast->text : ""; }

  // The start-up reads the last save back as it was, with no message and
  // nothing kept aside.
  void expect_the_start_reads_back(const std::string& step) {
    SCOPED_TRACE(step);
    ASSERT_FALSE(written.empty());
    std::ostringstream out, err;
    StartupConfig s = load_startup_config({}, out, err);
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(pending_broken_config());
    EXPECT_EQ(write_deck_config(s.config), write_deck_config(written.back()));
    EXPECT_TRUE(s.config == written.back());
    EXPECT_TRUE(f->app.config == written.back()) << "the live record is what was saved";
  }

  // A package holding only the manifest, installed from the store with
  // its checksum.
  void install(const std::string& path, const std::string& addon_json) {
    const std::string package = *zip_package_bytes({{"addon.json", addon_json}});
    store.set(path, {200, package, {}});
    CatalogEntry e;
    e.url = store.url(path);
    e.sha256 = hex_digest(sha256(package));
    install_from_store(f->app, e, f->clock.now());
    test::apply_next_job_result(*f);
  }
};

TEST_F(SavedSettings, AddonsFromTheStoreFromImportsAndSwitchedOn) {
  f->app.config.active_host.reset();  // the deck's side alone
  const std::string fits = nested(kAddonValueDepth);
  const std::string too_deep = nested(kAddonValueDepth + 1);

  // A store install.
  install("/weather.vtladdon", manifest("weather", fits));
  EXPECT_EQ(toast(), "addon installed: Ёлка 🎄");
  EXPECT_EQ(f->app.config.addons.values.at("weather").size(), 6u);
  expect_the_start_reads_back("store install");

  // One level deeper: the install step refuses the manifest with the
  // reader's message; nothing is installed and nothing saved.
  const std::size_t saves = written.size();
  const std::string deep_text = manifest("deep", too_deep);
  const std::string position =
      json::position_suffix(deep_text, static_cast<std::uint32_t>(deep_text.find(too_deep) + kAddonValueDepth + 1));
  install("/deep.vtladdon", deep_text);
  EXPECT_EQ(toast(), "addon: addon.json: recursion limit exceeded" + position);
  EXPECT_EQ(written.size(), saves);
  EXPECT_FALSE(find_installed_addon("deep"));
  expect_the_start_reads_back("refused store install");

  // An import of a lone manifest: the same refusal, then a good one.
  const fs::path typed = home.root() / "deep" / "addon.json";
  test::write_file(typed, deep_text);
  f->app.addons.import_path_input = typed.string();
  apply_addons_page_taps(f->app, {}, AddonsPageTaps{.import = true}, f->clock.now());
  EXPECT_EQ(toast(), "addon: addon.json: recursion limit exceeded" + position);
  EXPECT_EQ(written.size(), saves);
  test::write_file(typed, manifest("imported", fits));
  apply_addons_page_taps(f->app, {}, AddonsPageTaps{.import = true}, f->clock.now());
  EXPECT_EQ(toast(), "addon installed: Ёлка 🎄");
  expect_the_start_reads_back("import");

  // Addons put into the folder by hand: the one the settings can hold is
  // listed and switched on; the other is not listed at all.
  test::write_file(addons_dir() / "by-hand" / "addon.json", manifest("by-hand", fits));
  test::write_file(addons_dir() / "by-hand-deep" / "addon.json", manifest("by-hand-deep", too_deep));
  forget_addon_listing();
  const std::vector<InstalledAddon> listed = list_installed_addons();
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_NE(listed[i].manifest.id, "by-hand-deep");
    if (listed[i].manifest.id == "by-hand") at = i;
  }
  ASSERT_TRUE(at);
  f->app.config.addons.enabled.clear();
  apply_addons_page_taps(f->app, listed, AddonsPageTaps{.cards = {AddonCardTaps{.index = *at, .switched = true, .on = true}}},
                         f->clock.now());
  EXPECT_EQ(f->app.config.addons.enabled, std::vector<std::string>{"by-hand"});
  EXPECT_TRUE(f->app.config.addons.values.contains("by-hand"));
  expect_the_start_reads_back("switched on");
}

TEST_F(SavedSettings, ThePhonePageAndTheDaemonsReplies) {
  // The phone page: what a browser sends, odd bytes and all.
  f->app.nav.page = Page::Ha;
  f->app.services.lan_address = [] { return std::optional<std::string>("127.0.0.1"); };
  f->app.ha.form_name = "  дом \"1\" ";
  start_phone_link(f->app, f->clock.now());
  ASSERT_TRUE(f->app.ha.phone) << toast();
  const std::string reply = test::post_form(f->app.ha.phone->port(), f->app.ha.phone->path(),
                                            "address=http%3A%2F%2Fha.lan%3A8123%2F%F0%9F%8F%A0%5C&token=%FF%FEab%C3%28+%E2%82");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
  for (int i = 0; i < 200 && f->app.ha.phone; ++i) {
    poll_phone_link(f->app, f->clock.now());
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(f->app.config.ha_instances.size(), 1u);
  expect_the_start_reads_back("phone page");

  // Pairing: the daemon names itself and hands over its token.
  daemon.reply_json("POST", "/api/v1/pair",
                    R"({"token":"t\u0001\"\\ok\ud83d\ude00","daemon_name":"Студия \u2028 \u0000 x",)"
                    R"("daemon_id":"d-1234","version":"0.7.7","api_port":47830})");
  f->app.link.pair_address = daemon.base().substr(7);
  f->app.link.pair_password = "pw";
  start_pairing(f->app, f->clock.now());
  test::apply_next_job_result(*f);
  ASSERT_EQ(f->app.config.hosts.size(), 1u);
  EXPECT_EQ(f->app.config.hosts[0].name, std::string("Студия \u2028 \0 x", 20));
  expect_the_start_reads_back("pairing");

  // A status reply renames the computer.
  nlohmann::json status = nlohmann::json::parse(test::FakeDaemon::sample("status"));
  status["name"] = "рабочий\t\"стол\" 🖥";
  daemon.reply_json("GET", "/api/v1/status", status.dump());
  f->apply(JobMsg(JobMsg::Status{f->origin(), fetch_daemon_status(new_daemon_client(daemon.base(), "x")).to_result()}));
  EXPECT_EQ(f->app.config.hosts[0].name, "рабочий\t\"стол\" 🖥");
  ASSERT_TRUE(sync_and_save_config(f->app, f->clock.now()));
  expect_the_start_reads_back("status");
}

// Should a value the settings cannot hold reach the record anyway, the save
// is not made: the old file stays and the failure is the usual failed save.
TEST_F(SavedSettings, ASaveTheStartCouldNotReadIsShownAsAFailedSave) {
  const std::string before = test::read_file(deck_config_path());
  auto deep = nlohmann::json::parse(nested(kAddonValueDepth + 1));
  set_addon_setting(f->app.config.addons.values, "x", "k", deep);
  EXPECT_FALSE(sync_and_save_config(f->app, f->clock.now()));
  EXPECT_TRUE(toast().starts_with("не удалось сохранить: recursion limit exceeded at line ")) << toast();
  EXPECT_EQ(f->app.toast->kind, ToastKind::Error);
  EXPECT_EQ(test::read_file(deck_config_path()), before);
}

}  // namespace
}  // namespace vtl
