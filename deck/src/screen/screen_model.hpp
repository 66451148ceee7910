#pragma once
// The screen page's and the sharing's decisions, without the toolkit.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/daemon_error.hpp"
#include "api/records.hpp"
#include "i18n/tr.hpp"
#include "screen/screen.hpp"
#include "util/result.hpp"

namespace vtl {

// ---- the computer's screen on the deck -------------------------------------

// Width over height of the shown frame: the texture's own when both sides
// exceed 1 px, else the status's (a 0 height counts as 1).
float frame_aspect(std::uint32_t tex_w, std::uint32_t tex_h, const MonitorStatus& status);

struct FitBox {
  float x = 0, y = 0, w = 0, h = 0;
};
// The largest box of `aspect` centred in the rectangle.
FitBox fit_frame(float x, float y, float w, float h, float aspect);

// The start request: the form's choices, the output the computer reported,
// never a password.
MonitorStartRequest monitor_start_request(const StreamForm& form, const MonitorStatus& status);

// ---- the screen page ---------------------------------------------------------

// Height of the frame area for the available width and the height left.
float frame_area_height(float width, float height_left);
// The four pickers fit in one row from this card width on.
bool monitor_settings_wide(float width);

inline constexpr std::array<MonitorMode, 2> kMonitorModes{MonitorMode::Extend, MonitorMode::Mirror};
inline constexpr std::array<MonitorBackend, 9> kMonitorBackends{
    MonitorBackend::Auto, MonitorBackend::NiriVirtual, MonitorBackend::Hyprland,
    MonitorBackend::Vkms, MonitorBackend::Krfb,        MonitorBackend::Mirror,
    MonitorBackend::X11,  MonitorBackend::Gdigrab,     MonitorBackend::Vdd};
inline constexpr std::array<MonitorPosition, 5> kMonitorPositions{MonitorPosition::Auto, MonitorPosition::Right,
                                                                  MonitorPosition::Left, MonitorPosition::Above,
                                                                  MonitorPosition::Below};
inline constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 3> kMonitorSizes{
    {{1280, 800}, {1920, 1080}, {1280, 720}}};

std::string monitor_label(UiLang lang, MonitorMode v);
std::string monitor_label(UiLang lang, MonitorBackend v);
std::string monitor_label(UiLang lang, MonitorPosition v);
std::string monitor_size_label(std::uint32_t w, std::uint32_t h);
// The size option matching both sides, if any.
std::optional<std::size_t> selected_size(std::uint32_t w, std::uint32_t h);

// The caption's age: the words of the home cards for a moment that long ago.
std::string frame_age_text(std::chrono::milliseconds age, UiLang lang);

// ---- the deck's screen and sound on the computer ---------------------------

// Milliseconds between two captures; fps limited to 1..60.
std::chrono::milliseconds share_interval(std::uint32_t mirror_fps);
// JPEG quality of a capture, 30..95.
int share_quality(std::uint8_t mirror_quality);
// The user's words for an upload error: a computer that was not reached
// (told by libcurl's result code), else the error's display form.
std::string sharing_error_text(UiLang lang, const DaemonError& error);
// The window picture laid over black and encoded; pictures too small to
// show anything are refused with the capture error.
Result<std::string> deck_frame_jpeg(const RgbaImage& image, int quality);
// RGBA rows to RGB over black: each channel × alpha / 255.
std::string rgba_over_black(const RgbaImage& image);

}  // namespace vtl
