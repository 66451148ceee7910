// Bringing older settings up to date after loading.
#include <gtest/gtest.h>

#include "config/migrate.hpp"

namespace vtl {
namespace {

// Passes hand-built older settings to migrate_deck_config and checks what it changes: button
// codes, the clock, the visualizer and the Home Assistant servers. Revision numbers or exact
// former values decide whether a rule applies, so the tests also hold near misses that must come
// back unchanged. The last test requires a second pass to change nothing.
Bind button_bind(std::string code) { return Bind{"b", "n", Trigger::Button{"d", std::move(code), "l"}, Action{}, true}; }

// Codes 307 and 308 trade places, compared as numbers: "0308", "+308" and " 307 " are recognised
// and replaced by the plain form. Text that is no such number, like "307x" or "++307", and other
// codes, like "310", stay exactly as written.
TEST(ConfigMigrate, ButtonCodesOfRevisionZero) {
  struct Case {
    const char* code;
    const char* after;
  } cases[] = {
      {" 307 ", "308"}, {"308", "307"}, {"0308", "307"}, {"+308", "307"}, {"00000000000000000000307", "308"},
      {"-307", "-307"}, {"307x", "307x"}, {"65536", "65536"}, {"310", "310"}, {"", ""}, {" ", " "}, {"++307", "++307"},
  };
  for (const auto& c : cases) {
    DeckConfig cfg;
    cfg.binds = {button_bind(c.code)};
    DeckConfig out = migrate_deck_config(cfg);
    EXPECT_EQ(out.binds[0].trigger.get_if<Trigger::Button>()->code, c.after) << '"' << c.code << '"';
    EXPECT_EQ(out.input_rev, 1u);
  }

  DeckConfig combo;
  // Each code of a combo is swapped once, in place. Replacing 307 by 308 and then 308 by 307 over
  // the whole list would turn both into 307.
  combo.binds = {Bind{"c", "n", Trigger::Combo{{"307", "308", "304"}, "l"}, Action{}, true},
                 Bind{"g", "n", Trigger::Gesture{}, Action{}, true}};
  DeckConfig out = migrate_deck_config(combo);
  EXPECT_EQ(out.binds[0].trigger.get_if<Trigger::Combo>()->codes, (std::vector<std::string>{"308", "307", "304"}));
  EXPECT_EQ(out.binds[1], combo.binds[1]);

  // The swap undoes itself when repeated, so the revision is what stops a second run from turning
  // 308 back into 307. A later revision is kept and not lowered to 1.
  for (std::uint32_t rev : {1u, 2u}) {
    DeckConfig later;
    later.input_rev = rev;
    later.binds = {button_bind("307")};
    DeckConfig kept = migrate_deck_config(later);
    EXPECT_EQ(kept.binds[0].trigger.get_if<Trigger::Button>()->code, "307");
    EXPECT_EQ(kept.input_rev, rev);
  }
}

// The icon name matches without outer spaces and in either case for Latin letters, but "Часы" with
// a capital is not recognised and is cleared like "ab". A single character such as "★" is kept as
// an icon, and so is a blank text.
TEST(ConfigMigrate, ClockIconAndFormerColours) {
  struct Case {
    const char* icon;
    const char* after;
  } cases[] = {
      {" Clock ", "\ue8b5"}, {"CLOCK", "\ue8b5"}, {"часы", "\ue8b5"}, {"Часы", ""}, {"★", "★"},
      {"   ", "   "},       {"ab", ""},         {"", ""},
  };
  for (const auto& c : cases) {
    DeckConfig cfg;
    cfg.clock.icon = c.icon;
    EXPECT_EQ(migrate_deck_config(cfg).clock.icon, c.after) << c.icon;
  }

  DeckConfig old;
  // The three colours together are the former default, compared without regard to letter case or
  // outer spaces. They are cleared so that the clock follows the theme.
  old.clock.follow_theme = false;
  old.clock.accent = "#A6C8FF";
  old.clock.bg_top = " #121820 ";
  old.clock.bg_bottom = "#10141B";
  ClockCfg now = migrate_deck_config(old).clock;
  EXPECT_TRUE(now.follow_theme);
  EXPECT_EQ(now.accent + now.bg_top + now.bg_bottom, "");

  // One differing setting, here mono and below an accent with an extra digit, marks the clock as
  // customised, and then nothing in it changes.
  old.clock.mono = true;
  EXPECT_EQ(migrate_deck_config(old).clock, old.clock);
  old.clock.mono = false;
  old.clock.accent = "#a6c8ff0";
  EXPECT_EQ(migrate_deck_config(old).clock, old.clock);
}

TEST(ConfigMigrate, FormerVisualizerDefaults) {
  DeckConfig cfg;
  // A reference into cfg, so the edits to v further down are seen by the later migrate calls.
  VizCfg& v = cfg.viz;
  v.rev = 1;
  v.bars = 14;
  v.height = 18;
  v.gap = 2;
  v.opacity = 100;
  v.width = 124;
  v.peak = true;
  // Gain is not part of the comparison with the former defaults: 150 neither blocks the update nor
  // gets replaced.
  v.gain = 150;
  VizCfg now = migrate_deck_config(cfg).viz;
  EXPECT_EQ(now.rev, 2);
  EXPECT_EQ(now.bars, 16);
  EXPECT_EQ(now.height, 22);
  EXPECT_EQ(now.width, 148);
  EXPECT_EQ(now.gap, 1);
  EXPECT_FALSE(now.peak);
  EXPECT_EQ(now.gain, 150);

  // A colour set by the user blocks the new sizes, yet the revision still rises to 2 so that the
  // check is not made again.
  v.color = "#fff";
  VizCfg kept = migrate_deck_config(cfg).viz;
  VizCfg want = v;
  want.rev = 2;
  EXPECT_EQ(kept, want);

  // The sizes are still the former defaults, but at revision 2 they count as the user's own
  // choice.
  v.rev = 2;
  v.color = "";
  EXPECT_EQ(migrate_deck_config(cfg).viz, v);
}

TEST(ConfigMigrate, HomeAssistantServers) {
  DeckConfig legacy;
  // The single old address becomes a server entry with a fresh id of 8 hex digits. The old fields
  // are emptied, and the address keeps its spaces.
  legacy.ha_url = " http://ha:8123 ";
  DeckConfig out = migrate_deck_config(legacy);
  ASSERT_EQ(out.ha_instances.size(), 1u);
  const HaInstance& ha = out.ha_instances[0];
  EXPECT_EQ(ha.id.size(), 8u);
  EXPECT_EQ(ha.id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(ha.url, " http://ha:8123 ");
  EXPECT_EQ(ha.token + ha.name, "");
  EXPECT_EQ(out.ha_active, ha.id);
  EXPECT_EQ(out.ha_url + out.ha_token, "");

  legacy.ha_active = "keep";
  legacy.ha_token = "t";
  out = migrate_deck_config(legacy);
  EXPECT_EQ(out.ha_active, out.ha_instances[0].id) << "a name of no server is repaired afterwards";

  DeckConfig both;
  // An existing server list stops the conversion, so the old address stays where it is. The active
  // name "x" equals neither id and falls back to the first server.
  both.ha_url = "u";
  both.ha_instances = {{"a1b2c3d4", "", "x", ""}, {"e5f6a7b8", "", "y", ""}};
  both.ha_active = "x";
  out = migrate_deck_config(both);
  EXPECT_EQ(out.ha_url, "u");
  EXPECT_EQ(out.ha_active, "a1b2c3d4");

  DeckConfig none;
  none.ha_active = "x";
  EXPECT_EQ(migrate_deck_config(none).ha_active, "");
  // An address of spaces counts as none and must not create a server.
  none.ha_active = "  ";
  none.ha_url = " ";
  EXPECT_EQ(migrate_deck_config(none).ha_instances.size(), 0u);
}

// Several rules apply to this input at once. Comparing whole records catches a rule whose result
// would set it off again, or a server id drawn anew on the second pass.
TEST(ConfigMigrate, SecondPassChangesNothing) {
  DeckConfig c;
  c.binds = {button_bind("307")};
  c.clock.icon = "sun";
  c.clock.follow_theme = false;
  c.clock.accent = "#a6c8ff";
  c.clock.bg_top = "#121820";
  c.clock.bg_bottom = "#10141b";
  c.viz.rev = 0;
  c.ha_token = "t";
  c.ha_active = "zz";
  DeckConfig once = migrate_deck_config(c);
  EXPECT_EQ(migrate_deck_config(once), once);
}

}  // namespace
}  // namespace vtl
