#pragma once
// Interface sound cues: a user's sound file, or a short tone sequence
// synthesised from a sound pack, cached as a WAV file and handed to the
// first command-line player found. No audio library is involved.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vtl {

struct SoundCfg;

enum class SoundCue : std::uint8_t { Click, Navigate, Open, Back, Notify, Error, Startup };
inline constexpr SoundCue kSoundCues[] = {SoundCue::Click,  SoundCue::Navigate, SoundCue::Open,   SoundCue::Back,
                                          SoundCue::Notify, SoundCue::Error,    SoundCue::Startup};

// "click", "navigate", ... as used in cache file names and settings keys.
std::string_view sound_cue_name(SoundCue cue);
// (Russian, English) label of the cue on the look page.
std::pair<const char*, const char*> sound_cue_label(SoundCue cue);
// The user's sound file text of the cue in the settings.
const std::string& sound_cue_file(const SoundCfg& settings, SoundCue cue);

enum class Waveform : std::uint8_t { Sine, Triangle, Square };

struct CueNote {
  float start_hz, end_hz;
  float duration;   // seconds
  float amplitude;  // 0..1
  float gap;        // seconds of silence after the note
  Waveform wave;
};

inline constexpr int kCueSampleRate = 44100;

// The notes of a cue in the pack named exactly "soft", "pop" or "chip";
// any other text gives the grid pack.
std::span<const CueNote> sound_pack_notes(std::string_view pack, SoundCue cue);

// 16-bit mono samples at 44.1 kHz; `volume` is a percentage, at most 100.
std::vector<std::int16_t> synthesise_cue(std::span<const CueNote> notes, unsigned volume);

// A mono 16-bit PCM WAV file holding the samples.
std::string cue_wav_bytes(std::span<const std::int16_t> samples);

// $XDG_CACHE_HOME (when absolute) or ~/.cache, then "vantilane/sounds".
std::filesystem::path sound_cache_dir();

// "{pack}-{cue}-{volume}.wav": the pack name cut to [A-Za-z0-9_-] ("grid"
// when nothing is left), but never the name of a built-in pack other than
// the one whose notes are synthesised for `pack`.
std::string sound_cache_file_name(std::string_view pack, SoundCue cue, unsigned volume);

// The file a cue plays with these settings: the user's file when one is
// set (nothing when it is not a regular file), else the cached synthesised
// cue, written first when missing. Nothing means silence.
std::optional<std::filesystem::path> cue_sound_path(const SoundCfg& settings, SoundCue cue);

struct SoundPlayer {
  const char* program;
  std::vector<std::string> args_before_path;
};
// The players in the order they are tried.
const std::vector<SoundPlayer>& sound_players();

// Starts the first player found on PATH (by its full path) that starts;
// gives the program name, or nothing when none did. Never waits.
std::optional<std::string> play_sound_file(const std::filesystem::path& file);

// Plays the cue or does nothing; never reports anything.
void play_sound_cue(const SoundCfg& settings, SoundCue cue);

}  // namespace vtl
