#pragma once
// State kept with a toolkit context for as long as the context lives: made
// on first use and freed when the context shuts down. Unlike a window's
// storage it does not depend on the window or id stack it is reached from.
#include <imgui.h>
#include <imgui_internal.h>

namespace vtl {

// One T per context and `owner` text.
template <class T>
T& context_memory(ImGuiContext* ctx, const char* owner) {
  const ImGuiID id = ImHashStr(owner);
  for (ImGuiContextHook& h : ctx->Hooks)
    if (h.Owner == id && h.UserData) return *static_cast<T*>(h.UserData);
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_Shutdown;
  hook.Owner = id;
  hook.UserData = new T();
  hook.Callback = [](ImGuiContext*, ImGuiContextHook* h) {
    delete static_cast<T*>(h->UserData);
    h->UserData = nullptr;
  };
  ImGui::AddContextHook(ctx, &hook);
  return *static_cast<T*>(hook.UserData);
}

}  // namespace vtl
