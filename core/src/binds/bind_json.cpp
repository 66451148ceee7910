/*
 * Defines the JSON forms of binds, their triggers and their actions. Each record or enum is a
 * table reached through a Tag overload, and the tagged unions join those records to the kind words
 * declared beside the variants. The write functions and the Codec readers go through the same
 * tables, so one change to a table affects both directions. Zones are the exception: their codec
 * is written by hand, accepting a text code or a cell object and writing only text.
 */
#include "binds/bind_json.hpp"

namespace vtl {

using json::field;
using json::Record;
using json::Tag;

// The table is a function-local static, built on the first call, so it is ready even when other
// static initialisers ask for it. Its words follow the order of the enumerators; a change to one
// list needs the same change in the other.
const json::Enum& json_enum(Tag<GestureKind>) {
  static const json::Enum e{"enum GestureKind", {"swipe", "tap", "long_press", "pinch_in", "pinch_out"}};
  return e;
}
const json::Enum& json_enum(Tag<GestureDir>) {
  static const json::Enum e{"enum GestureDir", {"left", "right", "up", "down"}};
  return e;
}
const json::Enum& json_enum(Tag<PadSide>) {
  static const json::Enum e{"enum PadSide", {"left", "right"}};
  return e;
}

// Only the kind is marked required. The struct's own defaults stand for the rest: one finger, no
// direction, the touchscreen and no zone.
const Record<GestureSpec>& json_record(Tag<GestureSpec>) {
  static const Record<GestureSpec> r{"struct GestureSpec",
                                     {
                                         field("kind", &GestureSpec::kind).required(),
                                         field("fingers", &GestureSpec::fingers),
                                         field("dir", &GestureSpec::dir),
                                         field("pad", &GestureSpec::pad),
                                         field("zone", &GestureSpec::zone),
                                     }};
  return r;
}

// enabled is the one field not marked required; a Bind starts out enabled.
const Record<Bind>& json_record(Tag<Bind>) {
  static const Record<Bind> r{"struct Bind",
                              {
                                  field("id", &Bind::id).required(),
                                  field("name", &Bind::name).required(),
                                  field("trigger", &Bind::trigger).required(),
                                  field("action", &Bind::action).required(),
                                  field("enabled", &Bind::enabled),
                              }};
  return r;
}

// ---- actions ----

#define VTL_EMPTY_ALT(Alt)                                                      \
  const Record<Action::Alt>& json_record(Tag<Action::Alt>) {                    \
    static const Record<Action::Alt> r{"struct variant Action::" #Alt, {}};     \
    return r;                                                                   \
  }
// #member makes the C++ member name the JSON key as well, so renaming a member such as
// Shell::command would change the stored form.
#define VTL_ONE_FIELD_ALT(Alt, member)                                                                 \
  const Record<Action::Alt>& json_record(Tag<Action::Alt>) {                                           \
    static const Record<Action::Alt> r{"struct variant Action::" #Alt,                                 \
                                       {field(#member, &Action::Alt::member).required()}};            \
    return r;                                                                                          \
  }

// Each use expands to one json_record overload. The macros cover alternatives with no field or a
// single required one; those with more fields, or optional ones, are spelled out below.
VTL_EMPTY_ALT(None)
VTL_EMPTY_ALT(Mute)
VTL_ONE_FIELD_ALT(Shell, command)
VTL_ONE_FIELD_ALT(Launch, target)
VTL_ONE_FIELD_ALT(Volume, delta)
VTL_ONE_FIELD_ALT(VolumeSet, percent)
VTL_ONE_FIELD_ALT(Brightness, delta)
VTL_ONE_FIELD_ALT(BrightnessSet, percent)
VTL_ONE_FIELD_ALT(Media, command)
VTL_ONE_FIELD_ALT(Key, combo)
VTL_ONE_FIELD_ALT(Page, page)
VTL_ONE_FIELD_ALT(Url, url)
#undef VTL_EMPTY_ALT
#undef VTL_ONE_FIELD_ALT

// host may be left out of an object but stands in the array form (null: unset).
const Record<Action::Remote>& json_record(Tag<Action::Remote>) {
  static const Record<Action::Remote> r{"struct variant Action::Remote",
                                        {
                                            field("host", &Action::Remote::host).required_in_array(),
                                            field("command", &Action::Remote::command).required(),
                                        }};
  return r;
}

// data is not marked required and starts as a JSON null, which stands for no data. host follows
// the same rule as in Remote.
const Record<Action::Ha>& json_record(Tag<Action::Ha>) {
  static const Record<Action::Ha> r{"struct variant Action::Ha",
                                    {
                                        field("host", &Action::Ha::host).required_in_array(),
                                        field("domain", &Action::Ha::domain).required(),
                                        field("service", &Action::Ha::service).required(),
                                        field("entity", &Action::Ha::entity).required(),
                                        field("data", &Action::Ha::data),
                                    }};
  return r;
}

// Only url is marked required; method starts as "GET", while headers and body start empty.
const Record<Action::Http>& json_record(Tag<Action::Http>) {
  static const Record<Action::Http> r{"struct variant Action::Http",
                                      {
                                          field("method", &Action::Http::method),
                                          field("url", &Action::Http::url).required(),
                                          field("headers", &Action::Http::headers),
                                          field("body", &Action::Http::body),
                                      }};
  return r;
}

// ---- triggers ----

const Record<Trigger::Gesture>& json_record(Tag<Trigger::Gesture>) {
  static const Record<Trigger::Gesture> r{"struct variant Trigger::Gesture",
                                          {field("spec", &Trigger::Gesture::spec).required()}};
  return r;
}

// code is text although it holds a number, so it is declared with the string member as it stands.
const Record<Trigger::Button>& json_record(Tag<Trigger::Button>) {
  static const Record<Trigger::Button> r{"struct variant Trigger::Button",
                                         {
                                             field("device", &Trigger::Button::device).required(),
                                             field("code", &Trigger::Button::code).required(),
                                             field("label", &Trigger::Button::label).required(),
                                         }};
  return r;
}

// codes holds the whole combination in one list; nothing in this table asks for a minimum number
// of entries.
const Record<Trigger::Combo>& json_record(Tag<Trigger::Combo>) {
  static const Record<Trigger::Combo> r{"struct variant Trigger::Combo",
                                        {
                                            field("codes", &Trigger::Combo::codes).required(),
                                            field("label", &Trigger::Combo::label).required(),
                                        }};
  return r;
}

namespace {
// The kind arrays list their words in the order of the variant's alternatives, and kind() looks
// them up by index: Volume is alternative 3 and kActionKinds[3] is "volume". Inserting an
// alternative without its word at the same place would shift the names of all that follow.
const json::Tagged kActionTag{"Action", kActionKinds};
const json::Tagged kTriggerTag{"Trigger", kTriggerKinds};
}  // namespace

// Only the inner variant is passed on, since the wrapper struct adds no data of its own.
void write_action_json(json::Writer& w, const Action& action) { json::write_tagged(w, kActionTag, action.v); }
void write_trigger_json(json::Writer& w, const Trigger& trigger) { json::write_tagged(w, kTriggerTag, trigger.v); }
void write_bind_json(json::Writer& w, const Bind& bind) { json_record(Tag<Bind>{}).write(w, bind); }

}  // namespace vtl

namespace vtl::json {

// Reading fills out.v directly, so the kind and its fields land in the caller's object without a
// temporary Action here.
bool Codec<Action>::read(const Node& n, Action& out, Ctx& cx) { return read_tagged(kActionTag, n, out.v, cx); }
bool Codec<Trigger>::read(const Node& n, Trigger& out, Ctx& cx) { return read_tagged(kTriggerTag, n, out.v, cx); }

namespace {
// The cell object of the zone; only read, never written.
struct ZoneCell {
  // The members are bytes, so a cell still has to pass normalize_zone: 200 fits the type but not
  // the grid.
  std::uint8_t col = 0;
  std::uint8_t row = 0;
  std::uint8_t span = 1;
};
// Built during static initialisation, not on first use, so zones must not be read from another
// file's static initialisers.
const Record<ZoneCell> kZoneCell{"struct Cell",
                                 {
                                     field("col", &ZoneCell::col).required(),
                                     field("row", &ZoneCell::row).required(),
                                     field("span", &ZoneCell::span),
                                 }};
// Shared by two failures below: a value that is neither text nor object, and an object that does
// not read as a cell.
constexpr const char* kNoVariant = "data did not match any variant of untagged enum Wire";
}  // namespace

// Text goes through parse_zone_code and objects through ZoneCell and normalize_zone, so both forms
// obey the same grid limits. out is assigned only after a form has been accepted; on failure it
// keeps its old value.
bool Codec<PadZone>::read(const Node& n, PadZone& out, Ctx& cx) {
  if (n.kind == Node::Kind::String) {
    auto z = parse_zone_code(n.text);
    // Bad syntax and a block off the grid look the same here: "c9r0" is well formed, but column 9
    // gives no zone and the message names the whole text.
    if (!z) return cx.fail("unknown touchpad part " + n.text, n.end);
    out = *z;
    return true;
  }
  // A wrong container is reported at its start, a wrong scalar at its end.
  if (n.kind != Node::Kind::Object) return cx.fail(kNoVariant, n.is_container() ? n.begin : n.end);
  if (!cx.whole(n)) return false;
  ZoneCell cell;
  // The cell is read with a copy of the context, and a failure is then reported on cx with the
  // general message in place of one about a single field.
  Ctx probe = cx;
  if (!kZoneCell.read_object(n, cell, probe)) return cx.fail(kNoVariant, n.end);
  // Too large a span is clipped, not refused: col 6, row 0, span 4 becomes span 2. Only the corner
  // can fail, as col 8, row 2 does with "touchpad cell 8×2 is off the grid".
  auto z = normalize_zone(cell.col, cell.row, cell.span);
  if (!z)
    return cx.fail("touchpad cell " + std::to_string(cell.col) + "\u00d7" + std::to_string(cell.row) +
                       " is off the grid",
                   n.end);
  out = *z;
  return true;
}

void Codec<PadZone>::write(Writer& w, const PadZone& z) {
  // Quarters are written with their long names, where zone_code would give "tl" or "br";
  // parse_zone_code accepts both spellings. Rows pick the first index and columns the second, so
  // col 4, row 0 gives "top_right".
  if (z.span == 4 && z.col % 4 == 0 && z.row % 4 == 0) {
    static constexpr const char* kQuarters[2][2] = {{"top_left", "top_right"}, {"bottom_left", "bottom_right"}};
    w.string(kQuarters[z.row >= 4][z.col >= 4]);
    return;
  }
  // With the quarters handled above, this yields the "c" form, such as "c2r3s2". A zone read from
  // a cell object is therefore written back as text.
  w.string(zone_code(z));
}

}  // namespace vtl::json
