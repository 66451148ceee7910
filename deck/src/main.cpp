#include <imgui.h>

#include <iostream>

#include "app/cli.hpp"
#include "app/window.hpp"
#include "config/startup.hpp"

int main(int argc, char** argv) {
  vtl::Cli cli;
  if (auto status = vtl::parse_cli(cli, argc, argv)) return *status;
  vtl::StartupConfig startup = vtl::load_startup_config(vtl::startup_options(cli), std::cout, std::cerr);
  if (startup.exit_now) return 0;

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
