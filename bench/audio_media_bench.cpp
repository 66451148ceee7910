// The computer's sound and player on the deck: the spectrum of one full
// stream read (target ≤ 100 µs; the read holds 85 ms of sound), a
// 3000×1500 JPEG cover decoded and fitted to 900×450 (≤ 40 ms), and a
// headless frame of the media and the audio page (≤ 300 µs CPU each).
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <turbojpeg.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/deck_app.hpp"
#include "audio/audio_page.hpp"
#include "audio/sound_bands.hpp"
#include "headless_context.hpp"
#include "media/media_page.hpp"
#include "picture/picture.hpp"

namespace {

using namespace vtl;

// Feeds generated sound, a generated cover and made-up player state to the deck's audio and media
// code. The spectrum and cover benchmarks build their input once and time a single call on it. The
// two page benchmarks share one stage, which owns a toolkit context and an app filled with sample
// state, and draw whole frames through it. No sound device, player or picture file is needed for
// the input.
std::string music_read() {
  std::string bytes(16384, '\0');
  // Four bytes make one stereo frame of 16-bit samples, so 16384 bytes hold 4096 frames, or 85.3
  // ms at 48000 Hz.
  for (std::size_t i = 0; i < bytes.size() / 4; ++i) {
    const double t = static_cast<double>(i) / 48000.0;
    // The two tones peak at 9000 + 4000 = 13000 together, well inside the 16-bit range, so the
    // cast cannot overflow.
    const auto v = static_cast<std::int16_t>(9000 * std::sin(2 * 3.14159265 * 220 * t) +
                                             4000 * std::sin(2 * 3.14159265 * 3100 * t));
    for (int ch = 0; ch < 2; ++ch) {
      // Low byte first, with the same sample in both channels: 0x1234 is stored as 34 12 and -2 as
      // FE FF.
      bytes[i * 4 + ch * 2] = static_cast<char>(v & 0xFF);
      bytes[i * 4 + ch * 2 + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
  }
  return bytes;
}

void BM_SpectrumOfAFullRead(benchmark::State& state) {
  const std::string read = music_read();
  for (auto _ : state) benchmark::DoNotOptimize(analyse_sound_chunk(read, 48000));
}
BENCHMARK(BM_SpectrumOfAFullRead)->Unit(benchmark::kMicrosecond);

std::string cover_jpeg() {
  const int w = 3000, h = 1500;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = static_cast<unsigned char>(x * 255 / w);
      p[1] = static_cast<unsigned char>(y * 255 / h);
      // The XOR changes from pixel to pixel, which gives the encoder fine detail beside the two
      // smooth ramps.
      p[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
    }
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // A null buffer with size 0 makes TurboJPEG allocate the output, which is why tjFree releases it
  // after the copy. The pitch of 0 stands for tightly packed rows of w * 3 bytes.
  tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 88, 0);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  tjDestroy(tj);
  return bytes;
}

void BM_CoverDecodeAndFit(benchmark::State& state) {
  const std::string jpeg = cover_jpeg();
  for (auto _ : state) {
    // The longer side goes from 3000 to 900, a factor of 0.3, which takes 1500 to 450. The check
    // catches a decode that is quick only because it yields another size.
    auto img = load_picture(jpeg, 900);
    if (!img || img->width != 900 || img->height != 450) state.SkipWithError("not 900x450");
    benchmark::DoNotOptimize(img);
  }
}
BENCHMARK(BM_CoverDecodeAndFit)->Unit(benchmark::kMillisecond);

struct Stage {
  // Declared before the app, so the toolkit context is created first and destroyed last.
  bench::HeadlessContext ui;
  std::unique_ptr<DeckApp> app;

  Stage() {
    DeckConfig cfg = default_deck_config();
    cfg.lang = "en";
    cfg.audio.source = "apps";
    cfg.audio.apps = {"Firefox", "mpv"};
    AppServices quiet = default_services();
    // The empty cue and save handlers keep the benchmark silent and stop it from writing settings.
    quiet.play_cue = [](const DeckConfig&, SoundCue) {};
    quiet.save_config = [](const DeckConfig&) { return Status(); };
    app = std::make_unique<DeckApp>(make_deck_app(cfg, std::chrono::steady_clock::now(), quiet));
    app->lang = UiLang::English;
    DaemonStatus st;
    // Filled by position, so this line depends on the order of the record's fields.
    st.audio = {true, "pipewire", true, "apps", {"Firefox", "mpv"}, 48000, 2, 123456789, 90, ""};
    app->link.computer_status = st;
    app->sound.audio_sources = {{"Firefox", "firefox", 1, "YouTube"}, {"mpv", "mpv", 2, ""}, {"vlc", "vlc", 3, ""}};
    // An hour ahead of the clock, so the list's stamp is still in the future for the frames drawn.
    app->sound.audio_sources_at = std::chrono::steady_clock::now() + std::chrono::hours(1);
    MediaState m;
    m.available = true;
    m.status = "Playing";
    m.player = "spotify";
    m.players = {"spotify", "vlc", "firefox"};
    m.title = "A Song With A Fairly Long Title";
    m.artist = "The Band";
    m.album = "The Album";
    m.length = 245;
    m.position = 61.5;
    m.volume = 55;
    m.sink = "alsa_output.pci-0000_00_1f.3.analog-stereo";
    // Reads m.sink, so it has to follow the assignment above.
    m.sinks = {m.sink, "bluez_output.headphones"};
    app->media.media = m;
    install_theme(cfg.style);
    apply_theme(ui.ctx, true);
  }

  template <class Draw>
  void frame(const char* name, Draw draw) {
    // NewFrame and Render must enclose the draw, and Begin needs its End. Render only prepares
    // draw lists, so no GPU work is counted.
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration);
    draw(*app, palette_for_mode(ui.ctx), std::chrono::steady_clock::now());
    ImGui::End();
    ImGui::Render();
  }
};

Stage& stage() {
  // Built on first use, which both callers reach before their timed loops.
  static Stage s;
  return s;
}

void BM_MediaPageFrame(benchmark::State& state) {
  Stage& s = stage();
  for (int i = 0; i < 2; ++i) s.frame("media", draw_media_page);
  for (auto _ : state) s.frame("media", draw_media_page);
}
BENCHMARK(BM_MediaPageFrame)->Unit(benchmark::kMicrosecond);

void BM_AudioPageFrame(benchmark::State& state) {
  Stage& s = stage();
  for (int i = 0; i < 2; ++i) s.frame("audio", draw_audio_page);
  for (auto _ : state) s.frame("audio", draw_audio_page);
}
BENCHMARK(BM_AudioPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
