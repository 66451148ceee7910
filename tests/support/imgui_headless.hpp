#pragma once
// A toolkit context without renderer or window: fonts built, display size
// set, input simulated, frames run, then the draw lists read back.
#include <imgui.h>

#include <functional>
#include <string>

namespace vtl::test {

// The program's fonts baked once per test process into an atlas that
// contexts share (baking takes seconds under the sanitizers).
ImFontAtlas* shared_themed_atlas();

class ImGuiHeadless {
 public:
  explicit ImGuiHeadless(ImVec2 display = {1280, 800}, float dt = 1.0f / 60.0f);
  // With the program's fonts from shared_themed_atlas().
  struct ThemedFonts {};
  ImGuiHeadless(ThemedFonts, ImVec2 display = {1280, 800}, float dt = 1.0f / 60.0f);
  // With the program's fonts and the machine's system fallback fonts in an
  // atlas of its own (characters added to it stay with this context).
  struct SystemFonts {};
  ImGuiHeadless(SystemFonts, ImVec2 display = {1280, 800}, float dt = 1.0f / 60.0f);
  ~ImGuiHeadless();
  ImGuiHeadless(const ImGuiHeadless&) = delete;
  ImGuiHeadless& operator=(const ImGuiHeadless&) = delete;

  // Runs one frame: NewFrame, body, Render.
  void frame(const std::function<void()>& body);
  void frames(int n, const std::function<void()>& body);

  // Input arrives through the 1.87+ event queue, as the backends send it.
  void mouse_move(ImVec2 pos, bool touch = false);
  void mouse_button(int button, bool down, bool touch = false);
  // Press and release at a point across two frames of `body`.
  void click(ImVec2 pos, const std::function<void()>& body, bool touch = false);
  void key(ImGuiKey key, bool down);
  void text(const std::string& utf8);

  ImGuiContext* context() const { return ctx_; }
  ImDrawData* draw_data() const { return ImGui::GetDrawData(); }
  int total_vertices() const;

 private:
  void init(ImFontAtlas* atlas);

  ImGuiContext* ctx_ = nullptr;
  float dt_;
};

}  // namespace vtl::test
