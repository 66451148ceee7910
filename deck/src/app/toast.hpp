#pragma once
// The single toast slot that nearly every page uses.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/config_save.hpp"

namespace vtl {

struct DeckApp;

enum class ToastKind : std::uint8_t { Error = 0, Info = 1 };

struct Toast {
  std::string text;
  std::chrono::steady_clock::time_point shown_at;
  ToastKind kind = ToastKind::Info;
};

// Cue first (notify for information, error for errors), then the toast
// replaces whatever is shown.
void show_toast(DeckApp& app, std::string_view text, ToastKind kind,
                std::chrono::steady_clock::time_point now);
void show_toast_text(DeckApp& app, std::string text, ToastKind kind,
                     std::chrono::steady_clock::time_point now);
// The toast without a cue (the frame's "time is up" plays its own).
void set_toast_silently(DeckApp& app, std::string text, ToastKind kind,
                        std::chrono::steady_clock::time_point now);

// A job whose thread the system refused: the error toast that says so.
void show_spawn_failure(DeckApp& app, std::chrono::steady_clock::time_point now);
// Its text in the interface language.
std::string spawn_failure_text(const DeckApp& app);

}  // namespace vtl
