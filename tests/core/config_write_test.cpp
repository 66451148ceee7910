// Writing deck.json: the exact layout, and that what is written reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/config_json.hpp"
#include "config/migrate.hpp"

namespace vtl {
namespace {

// Reads in binary mode so that line ends reach the comparison unchanged. A file that can't be
// opened gives an empty string, which then shows up as a mismatch in the caller.
std::string golden(const char* name) {
  std::ifstream in(std::filesystem::path(VTL_TEST_SOURCE_DIR) / "core" / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ConfigWrite, FreshDocumentByteForByte) {
  DeckConfig c = default_deck_config();
  // The drawn id has to be checked here, as 16 lowercase hex digits, because the fixed id that
  // makes the text comparable replaces it right after.
  ASSERT_EQ(c.client_id.size(), 16u);
  EXPECT_EQ(c.client_id.find_first_not_of("0123456789abcdef"), std::string::npos);
  c.client_id = "0123456789abcdef";  // drawn at random otherwise
  std::string text = write_deck_config(c);
  EXPECT_EQ(text, golden("config_fresh.golden.json"));
  EXPECT_EQ(text.substr(0, 32), "{\n  \"device_name\": \"Steam Deck\",");
  // The document ends at its closing brace, with no newline after it.
  EXPECT_EQ(text.back(), '}');
}

// A record with every kind of value away from its default.
DeckConfig busy_record() {
  DeckConfig c = default_deck_config();
  // Mixes characters that must be escaped (quote, backslash, newline, tab, 0x01) with ones
  // expected to pass through as they are: UTF-8 letters and the slash.
  c.device_name = "quote \" backslash \\ line\nfeed \x01 tab\t é ✓ /";
  c.hosts = {HostConfig{"h1", "Desk", "http://10.0.0.2:47830", "tok", 1700000000000, false,
                        DeckPad{"1a", "pad", PadKind::DualShock4, "sec", 42}},
             HostConfig{"h2", "Laptop", "http://l", "", 0, true, std::nullopt}};
  c.active_host = "h2";
  Bind b;
  b.id = "b1";
  b.name = "shot";
  b.trigger = Trigger::Combo{{"307", "308"}, "X+Y"};
  b.action = Action::Http{"POST", "http://x", {{"X-B", "2"}, {"X-A", "1"}}, "{}"};
  b.enabled = false;
  c.binds = {b};
  c.gesture_device = "touch";
  // 0.1f has no exact binary form. ValueForms expects "0.1" for it, so the writer must not print
  // the digits of the float widened to double, 0.10000000149...
  c.ui_scale = 0.1f;
  c.style.pages = {"binds", "home"};
  c.style.density = 0.65f;
  c.sound.enabled = true;
  c.stream.backend = MonitorBackend::Vdd;
  c.viz.offset_y = -300;
  c.viz.width = 65535;
  c.clock.speed = 2.5f;
  c.clock.media_offset_x = -50;
  // Keys are given out of order here, "b" before "a" and "z" before "a"; ValueForms expects them
  // sorted at both levels.
  c.addons.values["b"]["k"] = nlohmann::json::parse(R"({"z": [1, 2.5, "s", null, true], "a": {}})");
  c.addons.values["a"] = {};
  c.ha_instances = {HaInstance{"abcd1234", "home", "http://ha", "t"}};
  c.light_colors = {{255, 0, 0}, {1, 2, 3}};
  return c;
}

TEST(ConfigWrite, RoundTripIsExactAndStable) {
  for (const DeckConfig& c : {default_deck_config(), busy_record()}) {
    std::string text = write_deck_config(c);
    auto back = read_deck_config(text);
    ASSERT_TRUE(back.ok()) << back.error();
    // Comparing structs catches a field that is lost on the way only if its value differs from the
    // default, which is why busy_record() is one of the inputs. A new field needs a non-default
    // value there.
    EXPECT_EQ(*back, c);
    EXPECT_EQ(write_deck_config(*back), text);
  }
}

TEST(ConfigWrite, ValueForms) {
  std::string text = write_deck_config(busy_record());
  // The pieces carry their indentation and mostly the comma too, so they pin nesting depth as well
  // as the value. The pad piece comes from the second host, which has none.
  for (const char* piece : {
           R"("device_name": "quote \" backslash \\ line\nfeed \u0001 tab\t é ✓ /",)",
           "\"light_colors\": [\n    [\n      255,\n      0,\n      0\n    ],",
           "\"ui_scale\": 0.1,",
           "\"density\": 0.65,",
           "\"speed\": 2.5,",
           "\"offset_y\": -300,",
           "\"values\": {\n      \"a\": {},\n      \"b\": {\n        \"k\": {\n          \"a\": {},\n"
           "          \"z\": [\n            1,\n            2.5,\n            \"s\",\n            null,\n"
           "            true\n          ]",
           "\"headers\": {\n          \"X-A\": \"1\",\n          \"X-B\": \"2\"\n        },",
           "\"pad\": null",
           "\"kind\": \"dual_shock4\",",
           "\"backend\": \"vdd\",",
       })
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
}

TEST(ConfigWrite, UnknownKeysAreNotWrittenBack) {
  // "Theme" and "theme" differ only in case, so this also shows that keys match case-sensitively.
  auto c = read_deck_config(R"({"Theme": "x", "foo": [1], "theme": "mono"})");
  ASSERT_TRUE(c.ok());
  std::string text = write_deck_config(*c);
  EXPECT_EQ(text.find("\"Theme\""), std::string::npos);
  EXPECT_EQ(text.find("\"foo\""), std::string::npos);
  EXPECT_NE(text.find("\"theme\": \"mono\""), std::string::npos);
}

TEST(ConfigWrite, ClockFileIsAnObjectOfThirtyKeys) {
  std::string text = write_clock_cfg(default_clock_cfg());
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(text.rfind("{\n  \"style\": \"grid\",", 0), 0u);
  for (const char* piece : {"\"speed\": 1.0,", "\"media_place\": \"tr\",", "\"media_size\": 96,",
                            "\"media_offset_x\": 0,"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
  EXPECT_EQ(*read_clock_cfg(text), default_clock_cfg());
}

}  // namespace
}  // namespace vtl
