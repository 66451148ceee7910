// The table of Home Assistant domains as the rest of the deck reads it:
// each domain's card body, glyph and label, the services it takes and
// offers, and which attributes a stored states list keeps of it.
#include <gtest/gtest.h>

#include <string>

#include "ha/domains.hpp"
#include "ha/entity.hpp"
#include "ha/service_calls.hpp"
#include "support/ha_entity_sample.hpp"

namespace vtl {
namespace {

using nlohmann::json;

TEST(HaDomains, SectionGlyphAndLabelPerDomain) {
  struct Case {
    const char* domain;
    HaCardSection section;
    const char* label;
  } cases[] = {
      {"light", HaCardSection::Light, "Lights"},         {"automation", HaCardSection::Run, "Automations"},
      {"input_number", HaCardSection::Number, "Other"},  {"input_select", HaCardSection::Select, "Other"},
      {"weather", HaCardSection::Value, "Other"},        {"siren", HaCardSection::Toggle, "Other"},
      {"water_heater", HaCardSection::Toggle, "Other"},  {"sun", HaCardSection::StateText, "Other"},
      {"binary_sensor", HaCardSection::Value, "Sensors"}, {"button", HaCardSection::Run, "Buttons"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ha_card_section(c.domain), c.section) << c.domain;
    EXPECT_EQ(ha_domain_label(c.domain, UiLang::English), c.label) << c.domain;
  }
  EXPECT_STREQ(ha_domain_glyph("valve"), ha_domain_glyph("cover"));
  EXPECT_STREQ(ha_domain_glyph("vacuum"), "\xee\x86\xbd");
  EXPECT_STREQ(ha_domain_glyph("zone"), "\xee\x86\xbd") << "a domain the table does not name";
  EXPECT_TRUE(ha_domain_state_is_mode("climate"));
  EXPECT_FALSE(ha_domain_state_is_mode("light"));
}

// A row's attributes are kept for its own domain and every entity's name,
// unit and class for all; what no row of the domain reads goes.
TEST(HaDomains, AStoredEntityKeepsWhatItsDomainReads) {
  struct Case {
    const char* id;
    json attributes;
    json kept;
  } cases[] = {
      {"media_player.tv",
       {{"friendly_name", "TV"}, {"volume_level", 0.3}, {"media_title", "x"}, {"brightness", 9}, {"entity_picture", "/p"}},
       {{"friendly_name", "TV"}, {"volume_level", 0.3}, {"media_title", "x"}}},
      {"sensor.power",
       {{"unit_of_measurement", "W"}, {"device_class", "power"}, {"state_class", "measurement"}, {"options", {"a"}}},
       {{"unit_of_measurement", "W"}, {"device_class", "power"}}},
      {"select.mode", {{"options", {"a", "b"}}, {"icon", "mdi:x"}}, {{"options", {"a", "b"}}}},
      {"sun.sun", {{"friendly_name", "Sun"}, {"elevation", 12}}, {{"friendly_name", "Sun"}}},
  };
  for (const Case& c : cases) {
    HaEntity e = test::ha_entity(c.id, "on", c.attributes);
    ha_keep_read_attributes(e);
    EXPECT_EQ(e.attributes, c.kept) << c.id;
  }
  // Every row's own reads are kept for it.
  for (const HaDomain& d : ha_domains())
    for (std::string_view key : d.reads) EXPECT_TRUE(ha_attribute_kept(std::string(d.name) + ".x", key)) << key;
}

TEST(HaDomains, ServicesFromTheRows) {
  EXPECT_EQ(ha_turn_on_service("lock"), "unlock");
  EXPECT_EQ(ha_turn_on_service("cover"), std::nullopt);
  EXPECT_TRUE(ha_service_allowed("homeassistant", "toggle"));
  EXPECT_FALSE(ha_service_allowed("notify", "send_message")) << "only the bind editor offers it";
  EXPECT_EQ(bind_ha_services("notify"), std::vector<std::string>{"send_message"});
  EXPECT_EQ(bind_ha_services("zone"), (std::vector<std::string>{"toggle", "turn_on", "turn_off"}));
  EXPECT_EQ(new_ha_switch_call("button.b", false).service, "press");
  EXPECT_EQ(new_ha_switch_call("fan.f", false).domain, "homeassistant");
}

}  // namespace
}  // namespace vtl
