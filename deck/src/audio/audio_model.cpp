/*
 * Works out what the audio page shows and stores, from plain values alone. Nothing here draws or
 * keeps state: the page passes in the time, the status and the settings, and acts on what comes
 * back.
 */
#include "audio/audio_model.hpp"

#include <algorithm>
#include <cstdio>

#include "app/tick.hpp"

namespace vtl {

using namespace std::chrono_literals;

std::optional<std::uint8_t> confirmations_from_text(std::string_view text) {
  // One sign is dropped: "+5" gives 5, a lone "+" gives none, and "++5" fails at the second sign
  // in the loop.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Any number of leading zeros; stopping past 255 keeps a long run of
  // digits from overflowing.
  unsigned n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
    if (n > 255) return std::nullopt;
  }
  // Numbers from 100 to 255 are lowered to 99, so "150" gives 99, while "256" was already refused
  // above.
  return static_cast<std::uint8_t>(std::min(n, 99u));
}

std::vector<std::string> toggle_audio_app(std::vector<std::string> apps, const std::string& name) {
  if (std::find(apps.begin(), apps.end(), name) != apps.end())
    std::erase(apps, name);
  else
    apps.push_back(name);
  return apps;
}

std::uint8_t shown_audio_volume(bool streaming, std::uint8_t pc_volume, std::optional<Instant> pc_volume_at,
                                Instant now, std::uint8_t stored) {
  // Whole seconds are compared, so a reading 3.9 s old still counts; one without a time does not.
  if (streaming && pc_volume_at && !whole_secs_at_least(*pc_volume_at, now, 4)) return pc_volume;
  return stored;
}

std::string audio_info_line(UiLang lang, const AudioStatus& st, bool streaming) {
  if (!st.available)
    return tr(lang, "на компьютере нет parec/pactl (нужен pipewire или pulseaudio)",
              "the computer has no parec/pactl (pipewire or pulseaudio is required)");
  if (streaming) {
    const char* source = st.source == "apps" ? tr(lang, "приложения", "applications") : tr(lang, "весь пк", "whole pc");
    char mb[32];
    // Bytes over 1024 * 1024 with one decimal: 1572864 bytes read "1.5".
    std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(st.bytes) / 1048576.0);
    return st.backend + " · " + source + " · " + std::to_string(st.rate) + " " + tr(lang, "гц", "hz") + " · " +
           std::to_string(st.channels) + " " + tr(lang, "кан", "ch") + " · " + mb + " " + tr(lang, "мб", "mb");
  }
  return st.backend + " · " + tr(lang, "запуск только после подтверждения", "starts only after confirmation");
}

std::string audio_error_line(const std::string& audio_error, const AudioStatus& status) {
  return audio_error.empty() ? status.error : audio_error;
}

// Exactly 15 s is not yet due.
bool audio_sources_due(std::optional<Instant> at, Instant now) { return !at || more_than(*at, now, 15s); }

}  // namespace vtl
