#pragma once
// JSON forms of actions and binds, as stored in "deck.json" and addon
// manifests. Actions and triggers are objects tagged by "kind".
#include "binds/bind.hpp"
#include "json/json.hpp"

namespace vtl {

const json::Enum& json_enum(json::Tag<GestureKind>);
const json::Enum& json_enum(json::Tag<GestureDir>);
const json::Enum& json_enum(json::Tag<PadSide>);
const json::Record<GestureSpec>& json_record(json::Tag<GestureSpec>);
const json::Record<Bind>& json_record(json::Tag<Bind>);

// The alternatives of the two tagged unions are records of their own.
const json::Record<Action::None>& json_record(json::Tag<Action::None>);
const json::Record<Action::Shell>& json_record(json::Tag<Action::Shell>);
const json::Record<Action::Launch>& json_record(json::Tag<Action::Launch>);
const json::Record<Action::Volume>& json_record(json::Tag<Action::Volume>);
const json::Record<Action::VolumeSet>& json_record(json::Tag<Action::VolumeSet>);
const json::Record<Action::Mute>& json_record(json::Tag<Action::Mute>);
const json::Record<Action::Brightness>& json_record(json::Tag<Action::Brightness>);
const json::Record<Action::BrightnessSet>& json_record(json::Tag<Action::BrightnessSet>);
const json::Record<Action::Media>& json_record(json::Tag<Action::Media>);
const json::Record<Action::Key>& json_record(json::Tag<Action::Key>);
const json::Record<Action::Page>& json_record(json::Tag<Action::Page>);
const json::Record<Action::Remote>& json_record(json::Tag<Action::Remote>);
const json::Record<Action::Ha>& json_record(json::Tag<Action::Ha>);
const json::Record<Action::Url>& json_record(json::Tag<Action::Url>);
const json::Record<Action::Http>& json_record(json::Tag<Action::Http>);
const json::Record<Trigger::Gesture>& json_record(json::Tag<Trigger::Gesture>);
const json::Record<Trigger::Button>& json_record(json::Tag<Trigger::Button>);
const json::Record<Trigger::Combo>& json_record(json::Tag<Trigger::Combo>);

// Writes the action as the value of the member just named.
void write_action_json(json::Writer& w, const Action& action);
void write_trigger_json(json::Writer& w, const Trigger& trigger);
void write_bind_json(json::Writer& w, const Bind& bind);

}  // namespace vtl

namespace vtl::json {

template <>
struct Codec<Action> {
  static bool read(const Node& n, Action& out, Ctx& cx);
  static void write(Writer& w, const Action& v) { write_action_json(w, v); }
};

template <>
struct Codec<Trigger> {
  static bool read(const Node& n, Trigger& out, Ctx& cx);
  static void write(Writer& w, const Trigger& v) { write_trigger_json(w, v); }
};

// A zone is read from its text ("top_left", "c2r3", "c1r1s2") or from a cell
// object {col, row, span}; it is always written as text.
template <>
struct Codec<PadZone> {
  static bool read(const Node& n, PadZone& out, Ctx& cx);
  static void write(Writer& w, const PadZone& v);
};

}  // namespace vtl::json
