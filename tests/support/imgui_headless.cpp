/*
 * Runs the toolkit with no window or renderer. Each constructor picks an atlas and hands it to
 * init(), which creates the context, makes it current and builds the fonts; the display size
 * follows, before any frame runs. Input calls only queue events, so a test queues input, runs a
 * frame that consumes it, then reads the draw data.
 */
#include "support/imgui_headless.hpp"

#include "theme/fonts.hpp"
#include "theme/style.hpp"

namespace vtl::test {

ImFontAtlas* shared_themed_atlas() {
  static ImFontAtlas* atlas = [] {
    // Kept for the whole process: contexts borrow it.
    auto* a = new ImFontAtlas();
    // The caller's context is put back at the end, so baking the fonts in the middle of a test
    // does not change which context is current.
    ImGuiContext* prev = ImGui::GetCurrentContext();
    ImGuiContext* ctx = ImGui::CreateContext(a);
    install_fonts(ctx, build_font_definitions(SystemFontPaths{}), {});
    // A context created on a passed-in atlas does not own it, so the atlas outlives this one.
    ImGui::DestroyContext(ctx);
    ImGui::SetCurrentContext(prev);
    return a;
  }();
  return atlas;
}

ImGuiHeadless::ImGuiHeadless(ImVec2 display, float dt) : dt_(dt) {
  init(nullptr);
  ImGui::GetIO().DisplaySize = display;
}

ImGuiHeadless::ImGuiHeadless(ThemedFonts, ImVec2 display, float dt) : dt_(dt) {
  init(shared_themed_atlas());
  ImGui::GetIO().DisplaySize = display;
  ImGui::GetIO().FontDefault = font_for(FontFamily::Proportional, 16.0f).font;
}

ImGuiHeadless::ImGuiHeadless(SystemFonts, ImVec2 display, float dt) : dt_(dt) {
  init(nullptr);
  install_fonts(ctx_, build_font_definitions(), {});
  ImGui::GetIO().DisplaySize = display;
}

void ImGuiHeadless::init(ImFontAtlas* atlas) {
  ctx_ = ImGui::CreateContext(atlas);
  ImGui::SetCurrentContext(ctx_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DeltaTime = dt_;
  // The shared atlas arrives with its fonts; only an empty one gets the toolkit's default font.
  if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Called for its side effect: it builds the atlas, without which NewFrame asserts. The pixels
  // are not used.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  // Any non-zero id will do, since no renderer looks it up.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
}

ImGuiHeadless::~ImGuiHeadless() {
  forget_theme_styles(ctx_);
  ImGui::DestroyContext(ctx_);
}

void ImGuiHeadless::frame(const std::function<void()>& body) {
  ImGui::SetCurrentContext(ctx_);
  ImGui::GetIO().DeltaTime = dt_;
  ImGui::NewFrame();
  body();
  ImGui::Render();
}

void ImGuiHeadless::frames(int n, const std::function<void()>& body) {
  for (int i = 0; i < n; ++i) frame(body);
}

// Events go to the current context; frame() makes this one current. The source event comes first
// because it labels the position event after it.
void ImGuiHeadless::mouse_move(ImVec2 pos, bool touch) {
  ImGuiIO& io = ImGui::GetIO();
  io.AddMouseSourceEvent(touch ? ImGuiMouseSource_TouchScreen : ImGuiMouseSource_Mouse);
  io.AddMousePosEvent(pos.x, pos.y);
}

void ImGuiHeadless::mouse_button(int button, bool down, bool touch) {
  ImGuiIO& io = ImGui::GetIO();
  io.AddMouseSourceEvent(touch ? ImGuiMouseSource_TouchScreen : ImGuiMouseSource_Mouse);
  io.AddMouseButtonEvent(button, down);
}

// Runs `body` three times: hover, press, release. The separate hover frame lets the toolkit find
// the item under the pointer before the press arrives.
void ImGuiHeadless::click(ImVec2 pos, const std::function<void()>& body, bool touch) {
  mouse_move(pos, touch);
  frame(body);
  mouse_button(0, true, touch);
  frame(body);
  mouse_button(0, false, touch);
  frame(body);
}

void ImGuiHeadless::key(ImGuiKey key, bool down) { ImGui::GetIO().AddKeyEvent(key, down); }

void ImGuiHeadless::text(const std::string& utf8) { ImGui::GetIO().AddInputCharactersUTF8(utf8.c_str()); }

int ImGuiHeadless::total_vertices() const {
  // There is no draw data before the first Render, which counts as zero vertices.
  ImDrawData* dd = draw_data();
  return dd ? dd->TotalVtxCount : 0;
}

}  // namespace vtl::test
