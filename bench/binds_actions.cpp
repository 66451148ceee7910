// Binds and actions: the labels the binds page builds every frame, and the
// UI thread's share of running an action (thread start included).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/deck_app.hpp"
#include "binds/labels.hpp"
#include "binds/run_action.hpp"
#include "i18n/packs.hpp"

namespace {

namespace fs = std::filesystem;

// Times building bind labels and starting actions. The label benchmarks run one generated list of
// binds through the labelling calls, once in English and once with a language pack written to a
// temporary folder. The action benchmarks start an action on an app and wait for its worker's
// result off the clock. The selected pack is shared state, so each label benchmark sets it before
// measuring.
std::vector<vtl::Bind> sample_binds(int n) {
  using namespace vtl;
  std::vector<Bind> out;
  for (int i = 0; i < n; ++i) {
    Bind b;
    b.id = std::to_string(i);
    b.name = "bind " + std::to_string(i);
    // Since 6 is a multiple of 3, each action kind always meets the same trigger kind: shell and
    // http get a button, volume and key a combo, ha and page a gesture. With 500 binds the first
    // two action kinds occur 84 times and the other four 83 times.
    switch (i % 6) {
      case 0: b.action = Action::Shell{"notify-send hello " + std::to_string(i)}; break;
      case 1: b.action = Action::Volume{i % 2 ? 5 : -5}; break;
      case 2: b.action = Action::Ha{{}, "light", "toggle", "light.room_" + std::to_string(i), nullptr}; break;
      case 3: b.action = Action::Http{"post", "http://192.168.1.2:8123/api/webhook/x", {}, "{}"}; break;
      case 4: b.action = Action::Key{"ctrl+alt+t"}; break;
      default: b.action = Action::Page{"timers"}; break;
    }
    switch (i % 3) {
      case 0: b.trigger = Trigger::Button{"steam deck", "304", "A"}; break;
      case 1: b.trigger = Trigger::Combo{{"312", "313"}, "L4+R4"}; break;
      default:
        b.trigger = Trigger::Gesture{{GestureKind::Swipe, 2, GestureDir::Up, PadSide::Right, PadZone{4, 4, 2}}};
    }
    out.push_back(std::move(b));
  }
  return out;
}

void label_all(benchmark::State& state, vtl::UiLang lang) {
  const auto binds = sample_binds(500);
  for (auto _ : state) {
    for (const auto& b : binds) {
      benchmark::DoNotOptimize(vtl::action_label(b.action, lang));
      benchmark::DoNotOptimize(vtl::trigger_label(b.trigger, lang));
    }
  }
}

// One iteration labels the whole list of 500 binds.
void BM_LabelsFor500BindsEnglish(benchmark::State& state) {
  vtl::select_lang_pack(std::nullopt);
  label_all(state, vtl::UiLang::English);
}
BENCHMARK(BM_LabelsFor500BindsEnglish)->Unit(benchmark::kMicrosecond);

void BM_LabelsFor500BindsPack(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / ("vtl-bench-binds-" + std::to_string(::getpid()));
  // Has to precede lang_pack_dir(), so that the pack lands below the temporary folder that is
  // removed at the end.
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  fs::create_directories(vtl::lang_pack_dir());
  {
    // The enclosing block closes the stream, which flushes the file before the packs are reloaded.
    std::ofstream out(vtl::lang_pack_dir() / "de.toml");
    out << "[strings]\n";
    // A thousand filler entries give the pack a realistic lookup table; i = 7 writes "text 7" =
    // "Text 7".
    for (int i = 0; i < 1000; ++i) out << "\"text " << i << "\" = \"Text " << i << "\"\n";
    // The {command} and {label} placeholders appear in both key and translation.
    out << "\"Команда: {command}\" = \"Befehl: {command}\"\n\"Кнопка: {label}\" = \"Taste: {label}\"\n"
        << "\"Комбо: {label}\" = \"Kombi: {label}\"\n\"свайп\" = \"Wisch\"\n";
  }
  vtl::reload_lang_packs();
  vtl::select_lang_pack("de");
  label_all(state, vtl::UiLang::Pack);
  // Deselects the pack before its folder goes, so later benchmarks do not inherit it.
  vtl::select_lang_pack(std::nullopt);
  fs::remove_all(root);
}
BENCHMARK(BM_LabelsFor500BindsPack)->Unit(benchmark::kMicrosecond);

// Binding with port 0 lets the kernel pick a free port, and getsockname reads which one. The
// socket never listens and is closed again, so a connection to that port is refused at once
// instead of waiting for a server.
int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Only run_action is timed; the worker's result is awaited outside the
// clock so that no more than one worker runs at a time.
void run_action_share(benchmark::State& state, const vtl::Action& action) {
  vtl::AppServices services;
  services.play_cue = [](const vtl::DeckConfig&, vtl::SoundCue) {};
  vtl::DeckConfig config;
  vtl::DeckApp app = vtl::make_deck_app(config, std::chrono::steady_clock::now(), services);
  app.lang = vtl::UiLang::English;
  for (auto _ : state) {
    vtl::run_action(app, action, std::chrono::steady_clock::now());
    // The wait takes one message per action and has no time limit, so an action passed in here
    // must send a result.
    state.PauseTiming();
    while (!app.job_rx.try_recv()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    state.ResumeTiming();
  }
}

void BM_RunActionShell(benchmark::State& state) { run_action_share(state, vtl::Action::Shell{"true"}); }
// The count is fixed because paused time does not count towards the library's minimum run time;
// left to choose, it would start far more workers to fill it.
BENCHMARK(BM_RunActionShell)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_RunActionHttp(benchmark::State& state) {
  // Resolved once, before timing, so the socket calls are not measured.
  const std::string url = "http://127.0.0.1:" + std::to_string(closed_port()) + "/hook";
  run_action_share(state, vtl::Action::Http{"post", url, {{"Authorization", "Bearer x"}, {"X-A", "1"}}, "{\"a\":1}"});
}
BENCHMARK(BM_RunActionHttp)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
