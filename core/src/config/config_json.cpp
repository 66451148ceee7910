/*
 * Ties the settings structs to their JSON keys through tables, and uses these to read, write,
 * check and save the deck's settings. Each type has one json_record or json_enum overload, chosen
 * by the Tag argument. The tables are function-local statics, built on the first call and then
 * shared by const reference. A save turns the record into bytes, reads those bytes back as a test,
 * moves a remembered unreadable file out of the way, and only then writes.
 */
#include "config/config_json.hpp"

#include "config/broken_file.hpp"
#include "config/settings_limits.hpp"
#include "util/random.hpp"

namespace vtl {

using json::field;
using json::Record;
using json::Tag;

// Only names are listed, so a name's position is its sole link to an enumerator: "extend" stands
// at 0 like MonitorMode::Extend, "mirror" at 1 like Mirror. Adding, removing or moving a name
// needs the same change in the enum's declaration.
const json::Enum& json_enum(Tag<MonitorMode>) {
  static const json::Enum e{"enum MonitorMode", {"extend", "mirror"}};
  return e;
}
// The names keep MonitorBackend's declared order, so "mirror" stands at 5 here but at 1 for
// MonitorMode. A backend inserted in the middle of only one of the two lists would shift the later
// names onto wrong values.
const json::Enum& json_enum(Tag<MonitorBackend>) {
  static const json::Enum e{"enum MonitorBackend",
                            {"auto", "hyprland", "niri_virtual", "vkms", "krfb", "mirror", "x11", "gdigrab", "vdd"}};
  return e;
}
// "auto" is a backend name too; the Tag type keeps the two tables apart, so the same word can
// serve both fields.
const json::Enum& json_enum(Tag<MonitorPosition>) {
  static const json::Enum e{"enum MonitorPosition", {"auto", "right", "left", "above", "below"}};
  return e;
}
// The names are the stored form of a pad's "kind". Renaming an enumerator leaves existing files
// readable, but changing a string here does not: "dual_sense" at 2 is what stands for
// PadKind::DualSense.
const json::Enum& json_enum(Tag<PadKind>) {
  static const json::Enum e{"enum PadKind", {"xbox360", "dual_shock4", "dual_sense", "switch_pro"}};
  return e;
}

// DeckConfig stores this section under "style"; its "theme" key is a separate string. A section
// without "css" takes the whole built-in Grid sheet from the member initialiser. The "grid" switch
// here is also distinct from the "grid" key at the top level of the settings.
const Record<ThemeCfg>& json_record(Tag<ThemeCfg>) {
  using T = ThemeCfg;
  static const Record<T> r{"struct ThemeCfg",
                           {
                               field("css", &T::css),
                               field("radius", &T::radius),
                               field("grid", &T::grid),
                               field("grid_step", &T::grid_step),
                               field("grid_alpha", &T::grid_alpha),
                               field("density", &T::density),
                               field("font_scale", &T::font_scale),
                               field("tile_height", &T::tile_height),
                               field("tile_columns", &T::tile_columns),
                               field("arrows", &T::arrows),
                               field("arrow_size", &T::arrow_size),
                               field("nav_scale", &T::nav_scale),
                               field("dock", &T::dock),
                               field("dock_icon", &T::dock_icon),
                               field("dock_top", &T::dock_top),
                               field("labels", &T::labels),
                               field("glyphs", &T::glyphs),
                               field("animations", &T::animations),
                               field("compact", &T::compact),
                               field("pages", &T::pages),
                               field("home_tiles", &T::home_tiles),
                           }};
  return r;
}

// Two defaults meet in this section. With {"sound": {"volume": 40}} the section is present, so the
// missing "enabled" takes the member initialiser and sounds are on. With no "sound" key at all,
// DeckConfig's own initialiser applies: sounds off, volume 70.
const Record<SoundCfg>& json_record(Tag<SoundCfg>) {
  using T = SoundCfg;
  static const Record<T> r{"struct SoundCfg",
                           {
                               field("enabled", &T::enabled),
                               field("volume", &T::volume),
                               field("pack", &T::pack),
                               field("click", &T::click),
                               field("navigate", &T::navigate),
                               field("open", &T::open),
                               field("back", &T::back),
                               field("notify", &T::notify),
                               field("error", &T::error),
                               field("startup", &T::startup),
                           }};
  return r;
}

// A partial section is completed member by member: {"scale": 1.5} gives scale 1.5 with labels off,
// glow on and sticks on.
const Record<DeckViewCfg>& json_record(Tag<DeckViewCfg>) {
  using T = DeckViewCfg;
  static const Record<T> r{"struct DeckViewCfg",
                           {
                               field("scale", &T::scale),
                               field("labels", &T::labels),
                               field("glow", &T::glow),
                               field("sticks", &T::sticks),
                           }};
  return r;
}

// This table serves two kinds of document: the "clock" section of the settings, and the separate
// clock face file handled by read_clock_cfg and write_clock_cfg. Renaming a key or changing a
// default therefore affects both. The offsets are signed 16-bit values and may be negative, while
// media_size and media_opacity are held in 8 bits and cannot exceed 255.
const Record<ClockCfg>& json_record(Tag<ClockCfg>) {
  using T = ClockCfg;
  static const Record<T> r{"struct ClockCfg",
                           {
                               field("style", &T::style),
                               field("seconds", &T::seconds),
                               field("date", &T::date),
                               field("weekday", &T::weekday),
                               field("battery", &T::battery),
                               field("animate", &T::animate),
                               field("anim", &T::anim),
                               field("speed", &T::speed),
                               field("mono", &T::mono),
                               field("h24", &T::h24),
                               field("font_scale", &T::font_scale),
                               field("accent", &T::accent),
                               field("bg_top", &T::bg_top),
                               field("bg_bottom", &T::bg_bottom),
                               field("caption", &T::caption),
                               field("show_headset", &T::show_headset),
                               field("show_notifications", &T::show_notifications),
                               field("position", &T::position),
                               field("font", &T::font),
                               field("follow_theme", &T::follow_theme),
                               field("icon", &T::icon),
                               field("viz", &T::viz),
                               field("show_media", &T::show_media),
                               field("media_cover", &T::media_cover),
                               field("media_title", &T::media_title),
                               field("media_place", &T::media_place),
                               field("media_size", &T::media_size),
                               field("media_offset_x", &T::media_offset_x),
                               field("media_offset_y", &T::media_offset_y),
                               field("media_opacity", &T::media_opacity),
                           }};
  return r;
}

// The first three fields go through the enum tables above, the others are plain numbers. Missing
// keys are filled one by one, without regard to each other: {"width": 1920} gives 1920 by 800 at
// 15 fps, not a matching height.
const Record<StreamCfg>& json_record(Tag<StreamCfg>) {
  using T = StreamCfg;
  static const Record<T> r{"struct StreamCfg",
                           {
                               field("mode", &T::mode),
                               field("backend", &T::backend),
                               field("position", &T::position),
                               field("width", &T::width),
                               field("height", &T::height),
                               field("fps", &T::fps),
                               field("quality", &T::quality),
                           }};
  return r;
}

// This "volume" is independent of the one in SoundCfg: when the key is missing it becomes 80 here
// and 70 there.
const Record<AudioDeckCfg>& json_record(Tag<AudioDeckCfg>) {
  using T = AudioDeckCfg;
  static const Record<T> r{"struct AudioDeckCfg",
                           {
                               field("volume", &T::volume),
                               field("confirmations", &T::confirmations),
                               field("source", &T::source),
                               field("apps", &T::apps),
                               field("rate", &T::rate),
                           }};
  return r;
}

// A section without "rev" reads as rev 2, the member initialiser, so a missing key cannot be told
// from a stored 2. DeckConfig's input_rev works the other way: missing reads as 0 while a fresh
// record has 1.
const Record<VizCfg>& json_record(Tag<VizCfg>) {
  using T = VizCfg;
  static const Record<T> r{"struct VizCfg",
                           {
                               field("rev", &T::rev),
                               field("enabled", &T::enabled),
                               field("nav", &T::nav),
                               field("shade", &T::shade),
                               field("clock", &T::clock),
                               field("media", &T::media),
                               field("pc", &T::pc),
                               field("bars", &T::bars),
                               field("height", &T::height),
                               field("width", &T::width),
                               field("gap", &T::gap),
                               field("opacity", &T::opacity),
                               field("gain", &T::gain),
                               field("style", &T::style),
                               field("mirror", &T::mirror),
                               field("peak", &T::peak),
                               field("color", &T::color),
                               field("anchor", &T::anchor),
                               field("offset_x", &T::offset_x),
                               field("offset_y", &T::offset_y),
                               field("fps", &T::fps),
                               field("nav_side", &T::nav_side),
                               field("stage_scale", &T::stage_scale),
                               field("stage_place", &T::stage_place),
                               field("stage_offset_x", &T::stage_offset_x),
                               field("stage_offset_y", &T::stage_offset_y),
                               field("stage_bg", &T::stage_bg),
                               field("stage_grid", &T::stage_grid),
                           }};
  return r;
}

// "values" is a map of maps, from addon id to setting key to any JSON value. Both maps are sorted,
// so the order in which settings were added does not change the written text.
const Record<AddonsCfg>& json_record(Tag<AddonsCfg>) {
  using T = AddonsCfg;
  static const Record<T> r{"struct AddonsCfg",
                           {
                               field("enabled", &T::enabled),
                               field("values", &T::values),
                               field("repos", &T::repos),
                           }};
  return r;
}

// Durations are whole seconds, so {"work_secs": 3000} means 50 minutes of work, with the short
// break still 300, the long one 900 and the rounds 4.
const Record<TimerCfg>& json_record(Tag<TimerCfg>) {
  using T = TimerCfg;
  static const Record<T> r{"struct TimerCfg",
                           {
                               field("countdown_secs", &T::countdown_secs),
                               field("work_secs", &T::work_secs),
                               field("short_secs", &T::short_secs),
                               field("long_secs", &T::long_secs),
                               field("rounds", &T::rounds),
                               field("auto_start", &T::auto_start),
                               field("sound", &T::sound),
                           }};
  return r;
}

// All rows are required, so the member initialisers, such as kind Xbox360 or created_ms 0, never
// stand in for a key missing from a file. A new row marked required() would make pads stored
// earlier, which lack it, unreadable.
const Record<DeckPad>& json_record(Tag<DeckPad>) {
  using T = DeckPad;
  static const Record<T> r{"struct DeckPad",
                           {
                               field("id", &T::id).required(),
                               field("name", &T::name).required(),
                               field("kind", &T::kind).required(),
                               field("secret", &T::secret).required(),
                               field("created_ms", &T::created_ms).required(),
                           }};
  return r;
}

// "pad" may be left out, which gives a host without a pad, but a pad that is present must meet
// DeckPad's stricter rules. Of the host's own keys, a missing "token" is accepted and a missing
// "auto_connect" reads as true.
const Record<HostConfig>& json_record(Tag<HostConfig>) {
  using T = HostConfig;
  static const Record<T> r{"struct HostConfig",
                           {
                               field("id", &T::id).required(),
                               field("name", &T::name).required(),
                               field("url", &T::url).required(),
                               field("token", &T::token),
                               field("last_seen_ms", &T::last_seen_ms),
                               field("auto_connect", &T::auto_connect),
                               field("pad", &T::pad),
                           }};
  return r;
}

// Unlike HostConfig, nothing is required here: an empty object reads as an instance whose four
// strings are empty, so code using the list must expect entries without a url.
const Record<HaInstance>& json_record(Tag<HaInstance>) {
  using T = HaInstance;
  static const Record<T> r{"struct HaInstance",
                           {
                               field("id", &T::id),
                               field("name", &T::name),
                               field("url", &T::url),
                               field("token", &T::token),
                           }};
  return r;
}

// The top-level table; its section fields lead to the tables above. A new DeckConfig member needs
// a row here, or it is neither written nor read back and returns to its default after a restart.
const Record<DeckConfig>& json_record(Tag<DeckConfig>) {
  using T = DeckConfig;
  // client_id is the one row with or_else, because its member initialiser is empty and cannot
  // serve as an identity. The draw happens on each read that lacks the key, so reading the same
  // bytes twice gives two records that differ in client_id. The id becomes lasting only when the
  // record is saved.
  static const Record<T> r{"struct DeckConfig",
                           {
                               field("device_name", &T::device_name),
                               field("client_id", &T::client_id).or_else([](T& c) { c.client_id = random_hex(8); }),
                               field("hosts", &T::hosts),
                               field("active_host", &T::active_host),
                               field("binds", &T::binds),
                               field("input_rev", &T::input_rev),
                               field("global_gestures", &T::global_gestures),
                               field("gesture_device", &T::gesture_device),
                               field("theme", &T::theme),
                               field("columns", &T::columns),
                               field("ui_scale", &T::ui_scale),
                               field("last_page", &T::last_page),
                               field("show_clock", &T::show_clock),
                               field("onboarding_done", &T::onboarding_done),
                               field("lang", &T::lang),
                               field("dark", &T::dark),
                               field("notify_popup", &T::notify_popup),
                               field("notify_fullscreen", &T::notify_fullscreen),
                               field("mirror_deck", &T::mirror_deck),
                               field("mirror_fps", &T::mirror_fps),
                               field("mirror_quality", &T::mirror_quality),
                               field("mirror_sound", &T::mirror_sound),
                               field("grid", &T::grid),
                               field("style", &T::style),
                               field("sound", &T::sound),
                               field("deck_view", &T::deck_view),
                               field("clock", &T::clock),
                               field("stream", &T::stream),
                               field("ha_url", &T::ha_url),
                               field("ha_token", &T::ha_token),
                               field("ha_instances", &T::ha_instances),
                               field("ha_active", &T::ha_active),
                               field("cover_one_button", &T::cover_one_button),
                               field("audio", &T::audio),
                               field("viz", &T::viz),
                               field("addons", &T::addons),
                               field("timers", &T::timers),
                               field("update_remote", &T::update_remote),
                               field("light_colors", &T::light_colors),
                           }};
  return r;
}

Result<DeckConfig> read_deck_config(std::string_view bytes) { return json::read<DeckConfig>(bytes); }

std::string write_deck_config(const DeckConfig& config) { return json::write(config); }

fs::path deck_config_path() { return config_dir() / "deck.json"; }

// Depth-first search for the first container below the permitted depth; gives that node's begin,
// or nothing when the tree fits. With levels 1, [[1]] is caught at the inner array: the outer one
// uses up the level and the inner one arrives with 0. With levels 2 the same text passes, since
// the number 1 is no container.
std::optional<std::uint32_t> nested_deeper_than(const json::Node& n, std::size_t levels) {
  if (!n.is_container()) return std::nullopt;
  // Stopping here also bounds the recursion: it goes at most one call deeper than the initial
  // levels, however deep the tree is.
  if (levels == 0) return n.begin;
  for (const json::Node& k : n.kids)
    if (auto at = nested_deeper_than(k, levels - 1)) return at;
  return std::nullopt;
}

// Only the error matters; the record that was read is dropped. A client_id drawn during this check
// is therefore never kept.
Status check_deck_config_bytes(std::string_view bytes) {
  auto read = read_deck_config(bytes);
  if (!read) return err(read.error());
  return {};
}

Status save_deck_config(const DeckConfig& config) {
  std::string bytes = write_deck_config(config);
  // The bytes must pass the same reader the next start will use. This comes before anything
  // touches the disk, so a record that would not read back leaves both the current file and the
  // remembered broken one as they were.
  if (Status readable = check_deck_config_bytes(bytes); !readable) return readable;
  fs::path target = deck_config_path();
  // Must come right before the write. If the unreadable file cannot be moved, the save stops here
  // and the file stays in place. Once the move succeeds the record is cleared, so if the write
  // below then fails, the old content is under its ".broken-" name and a repeated save has nothing
  // more to move.
  if (Status kept = set_aside_broken_config(target); !kept) return kept;
  return write_file_private(target, bytes);
}

// Uses the same table as the "clock" section, so keys missing from a face file take ClockCfg's
// member initialisers, not the deck's current clock settings.
Result<ClockCfg> read_clock_cfg(std::string_view bytes) { return json::read<ClockCfg>(bytes); }

std::string write_clock_cfg(const ClockCfg& clock) { return json::write(clock); }

}  // namespace vtl
