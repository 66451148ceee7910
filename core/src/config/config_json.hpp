#pragma once
// JSON forms of the settings record and its sections, and the operations on
// "deck.json".
#include <string>
#include <string_view>

#include "binds/bind_json.hpp"
#include "config/deck_config.hpp"
#include "json/json.hpp"
#include "util/paths.hpp"
#include "util/result.hpp"

namespace vtl {

const json::Enum& json_enum(json::Tag<MonitorMode>);
const json::Enum& json_enum(json::Tag<MonitorBackend>);
const json::Enum& json_enum(json::Tag<MonitorPosition>);
const json::Enum& json_enum(json::Tag<PadKind>);

const json::Record<ThemeCfg>& json_record(json::Tag<ThemeCfg>);
const json::Record<SoundCfg>& json_record(json::Tag<SoundCfg>);
const json::Record<DeckViewCfg>& json_record(json::Tag<DeckViewCfg>);
const json::Record<ClockCfg>& json_record(json::Tag<ClockCfg>);
const json::Record<StreamCfg>& json_record(json::Tag<StreamCfg>);
const json::Record<AudioDeckCfg>& json_record(json::Tag<AudioDeckCfg>);
const json::Record<VizCfg>& json_record(json::Tag<VizCfg>);
const json::Record<AddonsCfg>& json_record(json::Tag<AddonsCfg>);
const json::Record<TimerCfg>& json_record(json::Tag<TimerCfg>);
const json::Record<DeckPad>& json_record(json::Tag<DeckPad>);
const json::Record<HostConfig>& json_record(json::Tag<HostConfig>);
const json::Record<HaInstance>& json_record(json::Tag<HaInstance>);
const json::Record<DeckConfig>& json_record(json::Tag<DeckConfig>);

// The whole settings document: object or array form. A missing client_id
// draws a new one.
Result<DeckConfig> read_deck_config(std::string_view bytes);
// Pretty printed, every key in order, no final line feed. Cannot fail.
std::string write_deck_config(const DeckConfig& config);

// config_dir()/"deck.json".
fs::path deck_config_path();

// write_deck_config, then write_file_private to deck_config_path(). When the
// start-up kept an unreadable file at that path (keep_broken_config), it is
// first moved aside so that the save does not destroy it.
Status save_deck_config(const DeckConfig& config);

// An addon's clock face file: one ClockCfg value.
Result<ClockCfg> read_clock_cfg(std::string_view bytes);
std::string write_clock_cfg(const ClockCfg& clock);

}  // namespace vtl
