#pragma once
// Decisions of the audio page, without the toolkit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "i18n/tr.hpp"

namespace vtl {

// The exact-number field: an optional "+" then digits, at most 255; the
// confirmations it sets (at most 99). Anything else is ignored (none).
std::optional<std::uint8_t> confirmations_from_text(std::string_view text);

// The chosen applications after a tap on `name`: every entry equal to it
// removed when it is chosen, else appended.
std::vector<std::string> toggle_audio_app(std::vector<std::string> apps, const std::string& name);

// The volume the slider shows: the computer's while streaming and its
// reading is under 4 s old (at most 3 whole seconds), else the stored one.
std::uint8_t shown_audio_volume(bool streaming, std::uint8_t pc_volume, std::optional<Instant> pc_volume_at,
                                Instant now, std::uint8_t stored);

// The stream card's information line.
std::string audio_info_line(UiLang lang, const AudioStatus& status, bool streaming);

// The error under the card: ours first, else the computer's.
std::string audio_error_line(const std::string& audio_error, const AudioStatus& status);

// The sources are asked for when never asked or more than 15 s ago.
bool audio_sources_due(std::optional<Instant> at, Instant now);

}  // namespace vtl
