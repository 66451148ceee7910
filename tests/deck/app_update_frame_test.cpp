// Whole frames of update_frame on a headless toolkit context: the overlays
// it draws itself and the pace it asks for.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "app/update.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/imgui_headless.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

class UpdateFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_theme(ui.context(), true);
    f.app.config.style.animations = false;
    f.app.config.viz.enabled = false;
    f.app.lang = UiLang::English;
  }
  int frame() {
    int ms = 0;
    ui.frame([&] { ms = update_frame(f.app, f.clock.now()); });
    return ms;
  }
  bool window_drawn(const std::string& name) {
    ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
    return w && w->Active;
  }

  test::ImGuiHeadless ui{test::ImGuiHeadless::ThemedFonts{}};
  AppFixture f;
};

TEST_F(UpdateFrame, IdleDesktopAsksForFramesRarely) {
  f.clock.advance_s(10);
  frame();
  EXPECT_EQ(frame(), 350);
  f.app.input.last_deck_input_at = f.clock.now();
  EXPECT_EQ(frame(), 33) << "controller input in the last 2 s";
}

TEST_F(UpdateFrame, ToastAndPopupsAreDrawnOnTop) {
  show_toast(f.app, "saved", ToastKind::Info, f.clock.now());
  f.app.notes.popups.push_back({"mail", "hello", "body", "", f.clock.now(), 7, 2});
  frame();
  frame();  // auto-sized windows settle in their second frame
  EXPECT_TRUE(window_drawn("##toast"));
  EXPECT_TRUE(window_drawn("##notif-popup7"));
  ImGuiWindow* popup = ImGui::FindWindowByName("##notif-popup7");
  EXPECT_FLOAT_EQ(popup->Pos.x + popup->Size.x, 1280.0f - 18.0f);

  f.clock.advance(5400ms);
  frame();
  EXPECT_TRUE(f.app.notes.popups.empty());
  EXPECT_FALSE(window_drawn("##notif-popup7"));
  EXPECT_FALSE(f.app.toast) << "gone after 4 s";
}

TEST_F(UpdateFrame, PopupsOverTheFullScreenViewOnlyWhenAsked) {
  f.app.share.screen_full_view = true;
  f.app.config.notify_fullscreen = false;
  f.app.notes.popups.push_back({"mail", "hello", "", "", f.clock.now(), 9, 0});
  frame();
  EXPECT_FALSE(window_drawn("##notif-popup9"));
  f.app.config.notify_fullscreen = true;
  frame();
  EXPECT_TRUE(window_drawn("##notif-popup9"));
}

TEST_F(UpdateFrame, PutOffSaveHappensInTheFrame) {
  mark_save_due(f.app, f.clock.now());
  frame();
  EXPECT_TRUE(f.saves.empty());
  f.clock.advance(400ms);
  frame();
  EXPECT_EQ(f.saves.size(), 1u);
}

}  // namespace
}  // namespace vtl
