/*
 * Holds the arithmetic and wording behind the screen page and the sharing, with no drawing and no
 * state of its own. For the page it works out the frame's proportions and place, the start request
 * and the labels. For sharing it limits the rate and quality, and turns a window picture into JPEG
 * by checking its size, blending it over black and encoding the result.
 */
#include "screen/screen_model.hpp"

#include <algorithm>

#include "api/http_agent.hpp"
#include "theme/widgets.hpp"
#include "util/text.hpp"

namespace vtl {

float frame_aspect(std::uint32_t tex_w, std::uint32_t tex_h, const MonitorStatus& status) {
  if (tex_w > 1 && tex_h > 1) return static_cast<float>(tex_w) / static_cast<float>(tex_h);
  // A status width of 0 gives an aspect of 0 here, which fit_frame replaces with 1.
  return static_cast<float>(status.width) / static_cast<float>(std::max<std::uint32_t>(status.height, 1));
}

FitBox fit_frame(float x, float y, float w, float h, float aspect) {
  // Written as a negation so that NaN is caught along with zero and negative values.
  if (!(aspect > 0)) aspect = 1;
  FitBox b;
  // In a 1000×500 area at aspect 1.6 the full width would need 625 px of height, so the height
  // decides: the box is 800×500 with 100 px free on either side.
  if (h < w / aspect) {
    b.w = aspect * h;
    b.h = h;
  } else {
    b.w = w;
    b.h = w / aspect;
  }
  b.x = x + (w - b.w) / 2;
  b.y = y + (h - b.h) / 2;
  return b;
}

MonitorStartRequest monitor_start_request(const StreamForm& form, const MonitorStatus& status) {
  MonitorStartRequest r;
  r.mode = form.mode;
  r.backend = form.backend;
  r.position = form.position;
  r.output = status.output;
  r.width = form.width;
  r.height = form.height;
  r.fps = form.fps;
  r.quality = form.quality;
  r.sudo_password.clear();
  return r;
}

float frame_area_height(float width, float height_left) {
  // The result stays within 210..520. A width of 1000 with 700 left gives min(520, 625, 346) =
  // 346.
  return std::min({520.0f, std::max(210.0f, width / 1.6f), std::max(210.0f, height_left - 354.0f)});
}

bool monitor_settings_wide(float width) { return width >= 950.0f; }

std::string monitor_label(UiLang lang, MonitorMode v) {
  return v == MonitorMode::Extend ? tr(lang, "расширить", "extend") : tr(lang, "зеркало", "mirror");
}

std::string monitor_label(UiLang lang, MonitorBackend v) {
  switch (v) {
    case MonitorBackend::Auto: return tr(lang, "Авто", "Auto");
    case MonitorBackend::Hyprland: return "Hyprland headless";
    case MonitorBackend::NiriVirtual: return tr(lang, "niri виртуальный выход", "niri virtual output");
    case MonitorBackend::Vkms: return tr(lang, "VKMS (виртуальный DRM)", "VKMS (virtual DRM)");
    case MonitorBackend::Krfb: return "KDE Krfb";
    case MonitorBackend::Mirror: return tr(lang, "Зеркало", "Mirror");
    case MonitorBackend::X11: return "X11 (ffmpeg)";
    case MonitorBackend::Gdigrab: return "Windows (gdigrab)";
    case MonitorBackend::Vdd: return "Virtual Display Driver";
  }
  // Reached by a value outside the enum's names, which gets an empty label.
  return {};
}

std::string monitor_label(UiLang lang, MonitorPosition v) {
  switch (v) {
    case MonitorPosition::Auto: return tr(lang, "Авто", "Auto");
    case MonitorPosition::Right: return tr(lang, "Справа", "Right");
    case MonitorPosition::Left: return tr(lang, "Слева", "Left");
    case MonitorPosition::Above: return tr(lang, "Сверху", "Above");
    case MonitorPosition::Below: return tr(lang, "Снизу", "Below");
  }
  return {};
}

std::string monitor_size_label(std::uint32_t w, std::uint32_t h) {
  return std::to_string(w) + "×" + std::to_string(h);
}

std::optional<std::size_t> selected_size(std::uint32_t w, std::uint32_t h) {
  for (std::size_t i = 0; i < kMonitorSizes.size(); ++i)
    if (kMonitorSizes[i].first == w && kMonitorSizes[i].second == h) return i;
  return std::nullopt;
}

std::string frame_age_text(std::chrono::milliseconds age, UiLang lang) {
  // Any moment stands in for "now": only the distance between the two counts.
  constexpr std::uint64_t kNow = 1'000'000'000'000ull;
  // A negative age would wrap to a huge number once unsigned, so it becomes 0; the upper limit
  // keeps the subtraction below at 1 or more.
  const std::uint64_t ms = static_cast<std::uint64_t>(std::clamp<std::int64_t>(age.count(), 0, kNow - 1));
  return time_ago_text(kNow - ms, kNow, lang);
}

std::chrono::milliseconds share_interval(std::uint32_t mirror_fps) {
  // The lower limit also prevents a division by zero: 0 fps gives 1000 ms, 30 gives 33 and 60
  // gives 16.
  return std::chrono::milliseconds(1000 / std::clamp<std::uint32_t>(mirror_fps, 1, 60));
}

int share_quality(std::uint8_t mirror_quality) { return std::clamp<int>(mirror_quality, 30, 95); }

std::string sharing_error_text(UiLang lang, const DaemonError& error) {
  // Goes by the result code and not by the message, so the wording of the error does not matter.
  if (is_no_connection(error.curl_code)) return tr(lang, "компьютер не отвечает", "the computer is not answering");
  return fill_template(tr(lang, "трансляция не идёт: {error}", "sharing failed: {error}"),
                       {{"error", format_daemon_error(error)}});
}

std::string rgba_over_black(const RgbaImage& image) {
  const std::size_t n = std::size_t{image.width} * image.height;
  std::string rgb(n * 3, '\0');
  const std::uint8_t* in = image.pixels.data();
  for (std::size_t i = 0; i < n; ++i, in += 4) {
    const unsigned a = in[3];
    // The product is formed as unsigned int, beyond the range of a byte, and the division drops
    // the fraction: 200 at alpha 128 gives 25600 / 255 = 100.
    rgb[i * 3 + 0] = static_cast<char>(in[0] * a / 255);
    rgb[i * 3 + 1] = static_cast<char>(in[1] * a / 255);
    rgb[i * 3 + 2] = static_cast<char>(in[2] * a / 255);
  }
  return rgb;
}

Result<std::string> deck_frame_jpeg(const RgbaImage& image, int quality) {
  const char* failed = "не удалось снять кадр";
  // rgba_over_black reads four bytes per pixel without checking the buffer, so its length has to
  // be proved first.
  const bool complete = image.pixels.size() >= std::size_t{image.width} * image.height * 4;
  if (image.width < 2 || image.height < 2 || !complete) return err(failed);
  const std::string rgb = rgba_over_black(image);
  if (image.width < 4 || image.height < 4) return err(failed);
  auto jpeg = encode_jpeg_rgb(rgb, image.width, image.height, quality);
  // The encoder's own message is dropped here; the caller gets the same capture error as for a bad
  // picture.
  if (!jpeg || jpeg->empty()) return err(failed);
  return jpeg;
}

}  // namespace vtl
