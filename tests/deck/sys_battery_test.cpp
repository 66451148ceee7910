/*
 * Checks how the headset's charge is found, first by parsing upower's text alone, then through
 * battery_job's whole search. The search reads the power_supply folder under the given root and
 * turns to upower only when no entry there is usable. Temporary roots and fake programs stand in
 * for the machine, so its own devices do not affect the result.
 */
#include <gtest/gtest.h>

#include "support/fake_programs.hpp"
#include "support/temp_env.hpp"
#include "sys/levels.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using test::FakePrograms;

// A Device line opens a block, and a block qualifies through its path or a line of its own. It
// needs a model line, where an empty one gives "headset", and a readable percentage, capped at
// 100; the last percentage counts.
TEST(HeadsetBattery, FromUpowerBlocks) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<HeadsetBattery> want;
  } cases[] = {
      {"headset named in the device path",
       "Device: /org/freedesktop/UPower/devices/headset_dev_00\n  model:   Buds\n  percentage:  80%\n",
       HeadsetBattery{"Buds", 80}},
      {"no model line: skipped", "Device: /x/headset_1\n  percentage: 80%\n", std::nullopt},
      {"marked by its own line, CRLF, capped",
       "Device: /x/battery_BAT0\r\n  model: Deck\r\n  percentage: 90%\r\nDevice: /x/bt_1\r\n  Headphones\r\n"
       "  model: \r\n  percentage: 250%%\r\n",
       HeadsetBattery{"headset", 100}},
      {"a bad percentage clears it", "Device: /x/headphone\n model: H\n percentage: 40%\n percentage: n/a\n",
       std::nullopt},
      {"first qualifying device wins",
       "Device: /a/headset\n model: A\nDevice: /b/headset\n model: B\n percentage: 10%\n"
       "Device: /c/headset\n model: C\n percentage: 20%\n",
       HeadsetBattery{"B", 10}},
      {"lines before any device are ignored", "headset\nmodel: X\npercentage: 5%\n", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_upower_headset(c.text), c.want) << c.name;
}

TEST(HeadsetBattery, PowerSupplyFirstThenUpower) {
  test::TempDir root;
  const fs::path ps = root / "sys/class/power_supply";
  // A null model writes no file, which differs from the blank one given to b_earbuds.
  auto entry = [&](const std::string& name, const std::string& capacity, const char* model = nullptr) {
    fs::create_directories(ps / name);
    test::write_file(ps / name / "capacity", capacity);
    if (model) test::write_file(ps / name / "model_name", model);
  };
  // BAT1 is no headset and a_headset has no number. b_earbuds wins: 120 is capped to 100, and its
  // blank model gives way to the folder name. c_HEADPHONE is valid but comes later.
  entry("BAT1", "55\n");
  entry("a_headset", "junk\n");
  entry("b_earbuds", "+120\n", "  \n");
  entry("c_HEADPHONE", "30\n", "Model C\n");

  FakePrograms fakes(FakePrograms::PathMode::Only);
  fakes.add("upower", "echo 'Device: /x/headset'; echo ' model: U'; echo ' percentage: 7%'", false);
  EXPECT_EQ(battery_job(root.path()), (HeadsetBattery{"b_earbuds", 100}));
  EXPECT_TRUE(fakes.calls("upower").empty());

  test::TempDir bare;
  EXPECT_EQ(battery_job(bare.path()), (HeadsetBattery{"U", 7}));
  ASSERT_EQ(fakes.calls("upower").size(), 1u);
  EXPECT_EQ(fakes.calls("upower")[0].argv, std::vector<std::string>{"-d"});
}

TEST(HeadsetBattery, UpowerFailureOrMissingGivesNone) {
  test::TempDir bare;
  {
    FakePrograms fakes(FakePrograms::PathMode::Only);
    // The text alone would give U at 7, so only the exit status can spoil it.
    fakes.add("upower", "echo 'Device: /x/headset'; echo ' model: U'; echo ' percentage: 7%'; exit 1", false);
    EXPECT_EQ(battery_job(bare.path()), std::nullopt);
  }
  FakePrograms none(FakePrograms::PathMode::Only);
  EXPECT_EQ(battery_job(bare.path()), std::nullopt);
}

}  // namespace
}  // namespace vtl
