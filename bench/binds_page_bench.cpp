// CPU per frame of the binds page with 200 binds and a search text, and of
// the bind editor on the http choice, drawn headless with the program's
// fonts (targets: under 1.5 ms and under 0.5 ms).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/deck_app.hpp"
#include "binds/binds_page.hpp"
#include "binds/editor_model.hpp"
#include "page_stage.hpp"
#include "pages/page_body.hpp"

namespace {

using namespace vtl;

struct Stage : bench::PageStage {
  Stage() { app->nav.page = Page::Binds; }
  void frame() { PageStage::frame(draw_page_body); }
};

Stage& stage() {
  static Stage s;
  return s;
}

// 200 binds of every trigger kind; every other one is a "volume" bind.
std::vector<Bind> many_binds() {
  std::vector<Bind> out;
  for (int i = 0; i < 200; ++i) {
    Bind b;
    b.id = std::to_string(i);
    b.name = (i % 2 ? "volume step " : "lamp ") + std::to_string(i);
    if (i % 3 == 0) {
      GestureSpec s;
      s.kind = GestureKind::Swipe;
      s.fingers = 3;
      s.dir = GestureDir::Left;
      b.trigger = Trigger::Gesture{s};
    } else if (i % 3 == 1) {
      b.trigger = Trigger::Button{"steam deck", std::to_string(300 + i), "B" + std::to_string(i)};
    } else {
      b.trigger = Trigger::Combo{{"310", "311"}, "LB+RB"};
    }
    b.action = i % 2 ? Action(Action::Volume{5}) : Action(Action::Ha{std::nullopt, "light", "toggle", "light.lamp", nullptr});
    b.enabled = i % 5 != 0;
    out.push_back(std::move(b));
  }
  return out;
}

void BM_BindsPageFrame(benchmark::State& state) {
  Stage& s = stage();
  s.app->binds.bind_editor.reset();
  s.app->config.binds = many_binds();
  s.app->binds.binds_search = state.range(0) ? "volume" : "";
  s.frame();
  s.frame();
  for (auto _ : state) s.frame();
}

void BM_BindEditorHttpFrame(benchmark::State& state) {
  Stage& s = stage();
  BindEditor e = new_bind_editor();
  e.name = "webhook";
  e.trigger = Trigger::Button{"steam deck", "705", "R4"};
  e.action = Action::Http{"POST", "https://example.com/hook", {{"Content-Type", "application/json"}}, "{\"on\":true}"};
  s.app->binds.bind_editor = e;
  s.frame();
  s.frame();
  for (auto _ : state) s.frame();
}

BENCHMARK(BM_BindsPageFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BindEditorHttpFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
