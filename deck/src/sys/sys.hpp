#pragma once
// The deck's own system: levels, battery, updates, helper programs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "app/clock.hpp"
#include "app/job_msg.hpp"
#include "sys/sys_state.hpp"

namespace vtl {

struct DeckApp;

// The helper programs of the deck, looked up on PATH (never run).
std::vector<ComponentCheck> check_deck_components();

// A power-supply capacity file's text: 0..255, optional leading "+".
std::optional<std::uint8_t> parse_capacity(std::string_view text);
// BAT1, BAT0, battery under <sys_root>/sys/class/power_supply, first that reads.
std::optional<std::uint8_t> read_battery_capacity(const std::filesystem::path& sys_root);

void apply_sys_msg(DeckApp& app, JobMsg::UpdateCheck& m, Instant now);
void apply_sys_msg(DeckApp& app, JobMsg::UpdateDownloaded& m, Instant now);
void apply_sys_msg(DeckApp& app, JobMsg::UpdateInstalled& m, Instant now);
void apply_sys_msg(DeckApp& app, JobMsg::ComponentsInstalled& m, Instant now);
void apply_sys_msg(DeckApp& app, JobMsg::Battery& m, Instant now);
void apply_sys_msg(DeckApp& app, JobMsg::MuteToggled& m, Instant now);
void apply_sys_msg(DeckApp& app, JobMsg::DeckLevels& m, Instant now);

// The battery file every 30 s, the headset levels job every 60 s.
void refresh_battery(DeckApp& app, Instant now, const std::filesystem::path& sys_root);

}  // namespace vtl
