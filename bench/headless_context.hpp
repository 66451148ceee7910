#pragma once
// A toolkit context for frame benchmarks: the program's fonts baked, a
// 1280×800 display, no renderer.
#include <imgui.h>

#include "theme/fonts.hpp"
#include "theme/style.hpp"

namespace vtl::bench {

struct HeadlessContext {
  ImGuiContext* ctx;
  HeadlessContext() {
    ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 800);
    io.DeltaTime = 1.0f / 60.0f;
    install_fonts(ctx);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&px, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
  }
  ~HeadlessContext() {
    forget_theme_styles(ctx);
    ImGui::DestroyContext(ctx);
  }
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;
};

}  // namespace vtl::bench
