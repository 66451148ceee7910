/*
 * Turns an interface cue into a sound file on disk and starts an external player on it.
 * cue_sound_path picks the user's file or a cached WAV; when the cache has none, the cue's notes
 * go through synthesise_cue and cue_wav_bytes to install_file. play_sound_file then tries the
 * known players in order. The value of SoundCue is the index into the names, labels, user files
 * and note tables, so all of them must keep the order of the enum. A failure on the way ends in
 * silence, not in an error.
 */
#include "theme/sound.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "config/deck_config.hpp"
#include "util/paths.hpp"
#include "util/process.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

constexpr auto Sine = Waveform::Sine;
constexpr auto Tri = Waveform::Triangle;
constexpr auto Sq = Waveform::Square;

// clang-format off
constexpr CueNote kGrid[][4] = {
    {{880, 880, 0.035f, 0.16f, 0, Sine}},
    {{587, 740, 0.09f, 0.16f, 0, Tri}},
    {{440, 880, 0.13f, 0.16f, 0, Tri}},
    {{880, 440, 0.13f, 0.16f, 0, Tri}},
    {{740, 740, 0.08f, 0.15f, 0, Sine}, {988, 988, 0.16f, 0.15f, 0.02f, Sine}},
    {{247, 247, 0.1f, 0.15f, 0, Tri}, {185, 185, 0.2f, 0.15f, 0, Tri}},
    {{330, 330, 0.09f, 0.14f, 0, Sine}, {494, 494, 0.09f, 0.14f, 0, Sine}, {660, 660, 0.09f, 0.14f, 0, Sine}, {988, 988, 0.24f, 0.14f, 0, Sine}},
};
constexpr CueNote kSoft[][4] = {
    {{520, 500, 0.06f, 0.22f, 0, Sine}},
    {{392, 440, 0.11f, 0.2f, 0, Sine}},
    {{392, 587, 0.16f, 0.2f, 0, Sine}},
    {{587, 392, 0.16f, 0.2f, 0, Sine}},
    {{523, 523, 0.1f, 0.18f, 0, Sine}, {659, 659, 0.14f, 0.18f, 0, Sine}},
    {{311, 311, 0.12f, 0.2f, 0, Sine}, {247, 247, 0.2f, 0.2f, 0, Sine}},
    {{330, 330, 0.14f, 0.18f, 0, Sine}, {440, 440, 0.14f, 0.18f, 0, Sine}, {550, 550, 0.26f, 0.18f, 0, Sine}},
};
constexpr CueNote kPop[][4] = {
    {{660, 420, 0.05f, 0.3f, 0, Sine}},
    {{520, 640, 0.08f, 0.24f, 0, Sine}},
    {{420, 700, 0.07f, 0.26f, 0, Sine}, {700, 700, 0.05f, 0.18f, 0.01f, Sine}},
    {{700, 420, 0.07f, 0.26f, 0, Sine}, {420, 420, 0.05f, 0.18f, 0.01f, Sine}},
    {{600, 600, 0.06f, 0.22f, 0, Sine}, {900, 860, 0.1f, 0.2f, 0.02f, Sine}},
    {{300, 240, 0.1f, 0.26f, 0, Sine}, {200, 160, 0.16f, 0.24f, 0, Sine}},
    {{392, 392, 0.07f, 0.2f, 0, Sine}, {523, 523, 0.07f, 0.2f, 0, Sine}, {659, 659, 0.07f, 0.2f, 0, Sine}, {784, 784, 0.18f, 0.2f, 0, Sine}},
};
constexpr CueNote kChip[][4] = {
    {{1046, 1046, 0.035f, 0.14f, 0, Sq}},
    {{784, 988, 0.06f, 0.13f, 0, Sq}},
    {{523, 1046, 0.1f, 0.13f, 0, Sq}},
    {{988, 523, 0.1f, 0.13f, 0, Sq}},
    {{880, 880, 0.05f, 0.13f, 0, Sq}, {1318, 1318, 0.09f, 0.13f, 0.02f, Sq}},
    {{220, 196, 0.09f, 0.14f, 0, Sq}, {165, 147, 0.16f, 0.14f, 0, Sq}},
    {{523, 523, 0.07f, 0.12f, 0, Sq}, {784, 784, 0.07f, 0.12f, 0, Sq}, {1046, 1046, 0.07f, 0.12f, 0, Sq}, {1318, 1318, 0.16f, 0.12f, 0, Sq}},
};
// clang-format on

struct Pack {
  const char* id;
  // One row per SoundCue in enum order, with room for four notes. Notes left out of a row are
  // zero-filled, and their duration of 0 marks the end for sound_pack_notes.
  const CueNote (*cues)[4];
};
constexpr Pack kPacks[] = {{"grid", kGrid}, {"soft", kSoft}, {"pop", kPop}, {"chip", kChip}};

// The match is exact and case-sensitive, so "Soft" gets the first pack.
const Pack& synth_pack(std::string_view pack) {
  for (const Pack& p : kPacks)
    if (pack == p.id) return p;
  // The first entry has to stay "grid": sound_cache_file_name uses that name too when nothing of
  // the pack's name is left.
  return kPacks[0];
}

// Low byte first whatever the machine's own order, as WAV needs: 0x1234 is written as 34 12.
void put_u16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}
// Low half first, so 44100 (0xAC44) comes out as 44 AC 00 00.
void put_u32(std::string& out, std::uint32_t v) {
  put_u16(out, static_cast<std::uint16_t>(v & 0xffff));
  put_u16(out, static_cast<std::uint16_t>(v >> 16));
}

// One write may take only part of the bytes, so the view shrinks by what was taken until it is
// empty. An interrupted call is repeated; a result of 0 counts as failure, which keeps the loop
// from spinning.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes under a name unique to this process and call, then renames, so a
// reader (or another process writing the same cue) never sees half a file.
bool install_file(const fs::path& target, std::string_view bytes) {
  // Atomic, so that two threads writing the same cue get different names.
  static std::atomic<unsigned> counter{0};
  fs::path tmp = target;
  // "grid-click-50.wav" becomes something like "grid-click-50.1234-0.tmp" in the same folder,
  // which keeps the rename within one file system.
  tmp.replace_extension(std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes);
  // close stands first so that the descriptor is released even after a failed write; an error it
  // reports also keeps the file from being installed.
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(tmp.c_str(), target.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

}  // namespace

std::string_view sound_cue_name(SoundCue cue) {
  static constexpr std::string_view kNames[] = {"click", "navigate", "open", "back", "notify", "error", "startup"};
  return kNames[static_cast<size_t>(cue)];
}

std::pair<const char*, const char*> sound_cue_label(SoundCue cue) {
  static constexpr std::pair<const char*, const char*> kLabels[] = {
      {"клик", "click"},   {"страница", "page"}, {"открыть", "open"}, {"назад", "back"},
      {"уведомление", "notify"}, {"ошибка", "error"}, {"запуск", "startup"}};
  return kLabels[static_cast<size_t>(cue)];
}

const std::string& sound_cue_file(const SoundCfg& s, SoundCue cue) {
  // Pointers, so that no string is copied: the result refers into `s` and lives no longer than it
  // does.
  const std::string* files[] = {&s.click, &s.navigate, &s.open, &s.back, &s.notify, &s.error, &s.startup};
  return *files[static_cast<size_t>(cue)];
}

std::span<const CueNote> sound_pack_notes(std::string_view pack, SoundCue cue) {
  const CueNote(&notes)[4] = synth_pack(pack).cues[static_cast<size_t>(cue)];
  // Counts up to the first note without a duration, at most four: the grid pack's Notify row gives
  // 2. The span points into the constant tables and stays valid.
  size_t n = 0;
  while (n < 4 && notes[n].duration > 0) ++n;
  return {notes, n};
}

std::vector<std::int16_t> synthesise_cue(std::span<const CueNote> notes, unsigned volume) {
  // Single-precision throughout: sample counts such as 0.02 s x 44100 = 882
  // depend on it.
  const float rate = static_cast<float>(kCueSampleRate);
  // A volume above 100 counts as 100, the same cap the cache file name uses.
  const float gain = static_cast<float>(std::min(volume, 100u)) / 100.0f;
  constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
  std::vector<std::int16_t> out;
  // Counted in cycles and carried over from note to note; the envelope is what starts afresh with
  // each note.
  float phase = 0;
  for (const CueNote& note : notes) {
    // At least one sample, so the division by nf below is never by zero. A duration of 0.035 s
    // gives 1543 samples, the fraction being dropped.
    const std::size_t n = static_cast<std::size_t>(std::max(note.duration * rate, 1.0f));
    const float nf = static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
      const float fi = static_cast<float>(i);
      // A straight glide: from 587 to 740 Hz the middle sample has 663.5 Hz. As i stays below n,
      // the end frequency is approached but not quite reached.
      const float freq = note.start_hz + (note.end_hz - note.start_hz) * fi / nf;
      phase += freq / rate;
      const float x = phase - std::floor(phase);
      float wave;
      switch (note.wave) {
        case Waveform::Sine: wave = std::sin(kTau * x); break;
        // Rises from -1 at x = 0 to 1 at x = 0.5 and falls back.
        case Waveform::Triangle: wave = 1.0f - 4.0f * std::fabs(x - 0.5f); break;
        default: wave = x < 0.5f ? 1.0f : -1.0f; break;
      }
      const float t = fi / rate;
      // Each note starts from silence and rises over 6 ms, which avoids a click at its start,
      // while the exponential makes it die away: after 0.1 s about 41% is left.
      const float envelope = std::exp(-9.0f * t) * std::min(t / 0.006f, 1.0f);
      const float s = wave * envelope * note.amplitude * gain * 0.9f;
      // Limited before the cast, because converting a float outside the range of the integer type
      // is undefined.
      const float v = std::clamp(std::clamp(s, -1.0f, 1.0f) * 32767.0f, -32768.0f, 32767.0f);
      out.push_back(static_cast<std::int16_t>(v));
    }
    // The gap after the last note is written too, as silence at the end of the cue.
    out.insert(out.end(), static_cast<std::size_t>(note.gap * rate), 0);
  }
  return out;
}

std::string cue_wav_bytes(std::span<const std::int16_t> samples) {
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + data);
  out += "RIFF";
  // The size counts what follows this field: 36 bytes of header and the samples. 882 samples make
  // 1764 data bytes and 1800 here.
  put_u32(out, 36 + data);
  out += "WAVEfmt ";
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, 1);  // mono
  put_u32(out, kCueSampleRate);
  // Bytes per second, then bytes per sample frame and bits per sample. These follow from mono
  // 16-bit and must change together with the sample format.
  put_u32(out, kCueSampleRate * 2);
  put_u16(out, 2);
  put_u16(out, 16);
  out += "data";
  put_u32(out, data);
  // The cast keeps the bit pattern, so -1 is stored as FF FF.
  for (std::int16_t s : samples) put_u16(out, static_cast<std::uint16_t>(s));
  return out;
}

fs::path sound_cache_dir() { return cache_dir() / "sounds"; }

std::string sound_cache_file_name(std::string_view pack, SoundCue cue, unsigned volume) {
  std::string name;
  // Dropping the other characters, '/' and '.' among them, keeps the file directly inside the
  // cache folder whatever the settings say.
  for (char c : pack)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
      name += c;
  if (name.empty()) name = "grid";
  // "soft!" cleans to "soft" but plays the grid notes: it must not take the
  // soft pack's file.
  const char* synthesised = synth_pack(pack).id;
  // Another unknown name keeps its own file: "my pack" gives "mypack-...", filled with the grid
  // notes.
  for (const Pack& p : kPacks)
    if (name == p.id) name = synthesised;
  // The name says nothing about the notes themselves: a cue already cached is played as it stands
  // even after the note tables or the synthesis change.
  return name + "-" + std::string(sound_cue_name(cue)) + "-" + std::to_string(std::min(volume, 100u)) + ".wav";
}

std::optional<fs::path> cue_sound_path(const SoundCfg& settings, SoundCue cue) {
  // Volume 0 silences user files as well, but other volumes have no effect on them: the level is
  // worked into the synthesised samples only.
  if (!settings.enabled || settings.volume == 0) return std::nullopt;
  std::error_code ec;
  const std::string_view user_file = trim(sound_cue_file(settings, cue));
  if (!user_file.empty()) {
    fs::path path{std::string(user_file)};
    // A user file that is set but missing gives silence; the pack's cue does not step in.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    // Absolute, so that a name beginning with '-' never reads as a player option.
    fs::path absolute = fs::absolute(path, ec);
    if (ec) return std::nullopt;
    return absolute;
  }
  const fs::path dir = sound_cache_dir();
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) return std::nullopt;
  ::chmod(dir.c_str(), 0700);

  const unsigned volume = std::min<unsigned>(settings.volume, 100);
  const fs::path cached = dir / sound_cache_file_name(settings.pack, cue, volume);
  // An existing file is taken without looking inside, which is why install_file must only ever put
  // complete files under this name.
  if (fs::is_regular_file(cached, ec)) return cached;
  auto samples = synthesise_cue(sound_pack_notes(settings.pack, cue), volume);
  if (!install_file(cached, cue_wav_bytes(samples))) return std::nullopt;
  return cached;
}

const std::vector<SoundPlayer>& sound_players() {
  static const std::vector<SoundPlayer> players = {
      {"pw-play", {}},
      {"paplay", {}},
      {"aplay", {"-q"}},
      {"ffplay", {"-nodisp", "-autoexit", "-loglevel", "quiet"}},
      {"mpv", {"--no-video", "--really-quiet"}},
  };
  return players;
}

std::optional<std::string> play_sound_file(const fs::path& file) {
  for (const SoundPlayer& player : sound_players()) {
    auto program = find_executable(player.program);
    if (!program) continue;
    // By full path: an empty PATH entry finds programs in the working folder.
    std::error_code ec;
    fs::path full = fs::absolute(*program, ec);
    if (ec) continue;
    std::vector<std::string> args = player.args_before_path;
    // The file goes last, after the player's own options.
    args.push_back(file.string());
    // A player that is found but does not start gives way to the next one in the list.
    if (spawn_detached(full.string(), args)) return player.program;
  }
  return std::nullopt;
}

void play_sound_cue(const SoundCfg& settings, SoundCue cue) {
  if (auto file = cue_sound_path(settings, cue)) (void)play_sound_file(*file);
}

}  // namespace vtl
