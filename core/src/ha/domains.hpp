#pragma once
// The Home Assistant domains the deck knows, one row each: where their
// tiles sort, their group's label and glyph, the card body that draws them,
// whether they get controls and how they are listed, the services the page
// accepts and the bind editor offers, the one that turns them on, and every
// attribute their body, their calls and their listing read. Everything the
// deck decides per domain reads this table; a domain it does not name gets
// the last row. A new domain is one row here (and a body when none fits).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "i18n/tr.hpp"

namespace vtl {

// Which body a card draws below its header.
enum class HaCardSection : std::uint8_t {
  Fan, Lock, Light, Cover, Run, Valve, Vacuum, Update, Media, Number, Select, Climate, Value, Toggle, StateText
};

// How the page lists an entity of the domain; the page's switch for the
// unavailable and technical ones lets more of them in.
enum class HaListing : std::uint8_t {
  Always,           // whatever its state
  ActiveOrTitled,   // a player: active, or with a title
  UpdateAvailable,  // an update: only in state "on"
  Shown,            // unless unavailable or unknown
  AllOnly,          // only while the unavailable ones are shown
  Measured,         // with a unit, a device class or a numeric state
  NotUpdateClass,   // all but the update device class
  Hidden,
};

// The slider whose value a card shows until fresh states report it.
enum class HaLevel : std::uint8_t { None, CoverPosition, FanSpeed, Volume, Number };

using HaNames = std::span<const std::string_view>;

// A row names only what differs from these.
struct HaDomain {
  std::string_view name;
  std::uint8_t rank = 10;
  const char* label_ru = nullptr;  // the group's label; null: "Other"
  const char* label_en = nullptr;
  const char* glyph = nullptr;  // null: the generic one
  HaCardSection section = HaCardSection::StateText;
  HaListing listing = HaListing::Hidden;
  bool controllable = false;
  bool state_is_mode = false;  // climates, water heaters: the state names the mode
  // The on/off call: the domain's own services, or (null) the generic
  // homeassistant.turn_on and turn_off.
  const char* switch_on = nullptr;
  const char* switch_off = nullptr;
  const char* turn_on = nullptr;  // the service that turns it on, or null
  HaNames services;               // what the page accepts
  HaNames bind_offered;           // what the bind editor offers; empty: toggle, turn_on, turn_off
  HaNames reads;                  // attributes its body, calls and listing read
  HaLevel level = HaLevel::None;
};

// The row of a domain; the last row for one the table does not name.
const HaDomain& ha_domain(std::string_view domain);
// The row of an entity id's domain.
const HaDomain& ha_domain_of(std::string_view entity_id);
// Every row, the fallback last.
std::span<const HaDomain> ha_domains();
// Read for every entity, whatever its domain: the name, and the unit and
// device class of its state text.
extern const std::span<const std::string_view> kHaCommonReads;

std::uint8_t ha_domain_rank(std::string_view domain);
// The interface word for a domain's group.
std::string ha_domain_label(std::string_view domain, UiLang lang);
const char* ha_domain_glyph(std::string_view domain);
HaCardSection ha_card_section(std::string_view domain);
bool ha_domain_state_is_mode(std::string_view domain);

}  // namespace vtl
