#include <imgui.h>

#include "app/window.hpp"

int main() {
  vtl::WindowOptions options;
  return vtl::run_window(options, [] {
    // Placeholder body until the application shell draws its panels.
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    ImGui::Begin("vantilane", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("vantilane");
    ImGui::End();
  });
}
