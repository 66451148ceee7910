#pragma once
// A toolkit context for frame benchmarks: the program's fonts baked, a
// 1280×800 display, no renderer.
#include <imgui.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <system_error>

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

// A fresh XDG_CONFIG_HOME under /tmp for the run, removed afterwards.
struct TempConfigHome {
  std::filesystem::path root;
  explicit TempConfigHome(const char* name) {
    std::string tmpl = std::string("/tmp/vtl-") + name + "-bench-XXXXXX";
    root = ::mkdtemp(tmpl.data());
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  }
  ~TempConfigHome() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

// One frame with `body` drawn in an undecorated window over the display.
inline void fullscreen_frame(const char* name, const std::function<void()>& body) {
  ImGui::NewFrame();
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration);
  body();
  ImGui::End();
  ImGui::Render();
}

}  // namespace vtl::bench
