/*
 * Draws the computer's screen in two forms, as a page with controls and settings and as a window
 * over the whole viewport, both through the same frame view. The pickers and sliders write into
 * the app's stream form and mark a save as due; the form is turned into a request when the start
 * button is tapped. The picture is the texture kept in the share state, so it can outlast the
 * running stream. Taps that start, stop or change the view are acted on after the controls around
 * them are drawn.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "screen/screen_page.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "app/window.hpp"
#include "link/computer_link.hpp"
#include "pages/page_kit.hpp"
#include "pages/text_widgets.hpp"
#include "screen/screen_model.hpp"
#include "theme/style.hpp"
#include "theme/texture_id.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"

namespace vtl {

namespace {

// The flag and the window's real mode change together here; setting one alone would leave the
// fullscreen button's label out of step with the window.
void set_full_view(DeckApp& app, bool on) {
  app.share.screen_full_view = on;
  set_window_fullscreen(on);
}

// A picker's caption above its options.
void picker_caption(const Palette& p, std::string_view text) { styled_label(caption_text(text, p.faint)); }

// A caption above a row of selectable labels, each under its option's own
// key; the option tapped, if any.
template <class T, std::size_t N>
std::optional<T> option_row(const char* id, const Palette& p, std::string_view caption, const std::array<T, N>& options,
                            const std::function<std::string(const T&)>& label, const std::function<bool(const T&)>& on,
                            const std::function<std::uint64_t(const T&)>& key) {
  // The group makes caption and options one item for the layout, so that a following SameLine sets
  // the next picker beside the whole block and not beside its last option.
  ImGui::BeginGroup();
  picker_caption(p, caption);
  std::optional<T> tapped;
  const ItemScope row(id);
  bool first = true;
  for (const T& option : options) {
    if (!first) ImGui::SameLine();
    first = false;
    const std::string text = label(option);
    // The key comes from the option's value, so the widget keeps its identity when the language
    // changes its label.
    const ItemScope scope(key(option));
    // Passing the measured text size keeps the option as wide as its label, which leaves room for
    // the next one on the line. A tap on the option already chosen is reported as well.
    if (option_selectable(text.c_str(), on(option), 0, ImGui::CalcTextSize(text.c_str()))) tapped = option;
    // The item rectangle is that of the last item drawn, so this has to follow the selectable
    // directly.
    note_control(text, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  }
  ImGui::EndGroup();
  return tapped;
}

// A caption above a drop-down list whose button shows the current label.
template <class T, std::size_t N>
std::optional<T> option_combo(const char* id, const Palette& p, std::string_view caption,
                              const std::array<T, N>& options, T current,
                              const std::function<std::string(const T&)>& label) {
  ImGui::BeginGroup();
  picker_caption(p, caption);
  std::optional<T> tapped;
  // The width applies to the next item alone, so it is set after the caption and just before the
  // combo.
  ImGui::SetNextItemWidth(220);
  if (begin_text_combo(id, label(current))) {
    for (const T& v : options)
      if (option_selectable(label(v).c_str(), v == current)) tapped = v;
    // EndCombo pairs with a begin that returned true; with the list closed it must not be called.
    ImGui::EndCombo();
  }
  ImGui::EndGroup();
  return tapped;
}

// Called after a form field has been written, stamped with the time of the last frame.
void stored(DeckApp& app) { mark_save_due(app, app.last_frame_at); }

void draw_monitor_mode_combo(DeckApp& app, const Palette& p) {
  StreamForm& f = app.stream_form;
  auto v = option_row<MonitorMode>(
      "##mode", p, tr(app.lang, "режим", "mode"), kMonitorModes,
      [&](const MonitorMode& m) { return monitor_label(app.lang, m); }, [&](const MonitorMode& m) { return m == f.mode; },
      [](const MonitorMode& m) { return static_cast<std::uint64_t>(m); });
  if (v) {
    f.mode = *v;
    stored(app);
  }
}

void draw_monitor_size_combo(DeckApp& app, const Palette& p) {
  StreamForm& f = app.stream_form;
  using Size = std::pair<std::uint32_t, std::uint32_t>;
  // Width goes into the upper 32 bits of the key and height into the lower, so 1280×800 and
  // 1280×720 get different keys although they share a width. A form size outside the list leaves
  // no option marked.
  auto v = option_row<Size>(
      "##size", p, tr(app.lang, "размер", "size"), kMonitorSizes,
      [](const Size& s) { return monitor_size_label(s.first, s.second); },
      [&](const Size& s) { return s.first == f.width && s.second == f.height; },
      [](const Size& s) { return (std::uint64_t{s.first} << 32) | s.second; });
  if (v) {
    f.width = v->first;
    f.height = v->second;
    stored(app);
  }
}

void draw_monitor_backend_combo(DeckApp& app, const Palette& p) {
  auto v = option_combo<MonitorBackend>("##backend", p, tr(app.lang, "бэкенд", "backend"), kMonitorBackends,
                                        app.stream_form.backend,
                                        [&](const MonitorBackend& b) { return monitor_label(app.lang, b); });
  if (v) {
    app.stream_form.backend = *v;
    stored(app);
  }
}

void draw_monitor_position_combo(DeckApp& app, const Palette& p) {
  auto v = option_combo<MonitorPosition>("##position", p, tr(app.lang, "позиция", "position"), kMonitorPositions,
                                         app.stream_form.position,
                                         [&](const MonitorPosition& b) { return monitor_label(app.lang, b); });
  if (v) {
    app.stream_form.position = *v;
    stored(app);
  }
}

// An offset of 0 continues right after the previous item, and `w` replaces the style's usual
// spacing.
void gap(float w) { ImGui::SameLine(0, w); }

void monitor_settings_row_wide(DeckApp& app, const Palette& p) {
  draw_monitor_mode_combo(app, p);
  gap(16);
  draw_monitor_backend_combo(app, p);
  gap(16);
  draw_monitor_position_combo(app, p);
  gap(16);
  draw_monitor_size_combo(app, p);
}

void monitor_settings_row_mode_backend(DeckApp& app, const Palette& p) {
  draw_monitor_mode_combo(app, p);
  gap(16);
  draw_monitor_backend_combo(app, p);
}

void monitor_settings_row_position_size(DeckApp& app, const Palette& p) {
  draw_monitor_position_combo(app, p);
  gap(16);
  draw_monitor_size_combo(app, p);
}

void draw_screen_hint_card(const Palette& p, UiLang lang, const std::string& text) {
  card_frame(plain_card(p), [&](float) {
    styled_label(caption_text(tr(lang, "подсказка", "hint"), p.faint));
    styled_label(sized_text(text, 11.5f, p.muted), true);
  });
}

// The start or stop of the active computer's screen; nothing without one.
void toggle_screen(DeckApp& app, bool running) {
  if (!active_host(app.config)) return;
  if (running) {
    request_screen_stop(app, app.last_frame_at);
  } else {
    // The form supplies the choices and the last known status supplies the output name, so a start
    // asks for the output the computer reported.
    request_screen_start(app, monitor_start_request(app.stream_form, current_monitor_status(app)), app.last_frame_at);
  }
}

void draw_control_row(DeckApp& app, const Palette& p, const MonitorStatus& status) {
  const UiLang lang = app.lang;
  const std::string label =
      status.running ? tr(lang, "остановить экран", "stop the screen") : tr(lang, "запустить экран", "start the screen");
  // Two controls: a press on one whose state flipped under the finger does
  // not act as the other.
  const Response go = filled_button(Role(status.running ? "stop" : "start"), label, p.accent, p.radius);
  note_control(label, go.rect);
  ImGui::SameLine();
  if (status.running) {
    tinted_chip(status.backend_label + " · " + status.output, p.good);
  } else {
    tinted_chip(tr(lang, "выключен", "off"), p.faint);
  }
  // The tap is carried out of the lambda and acted on at the end of the row, so the labels and the
  // chip in one frame agree on the state they show.
  bool full_tap = false;
  if (status.running) {
    const std::string full = app.share.screen_full_view ? tr(lang, "выйти из полного экрана", "exit fullscreen")
                                                        : tr(lang, "на весь экран", "fullscreen");
    // The content region is given relative to the window, so the window's position is added to get
    // a screen coordinate.
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    right_aligned("##screen-full", right, [&] {
      const Response r = themed_button(Role("fullscreen"), full, p);
      note_control(full, r.rect);
      full_tap = r.tapped;
    });
  }
  if (go.tapped) toggle_screen(app, status.running);
  if (full_tap) set_full_view(app, !app.share.screen_full_view);
}

void draw_frame_area(DeckApp& app, const Palette& p, const MonitorStatus& status) {
  const float W = ImGui::GetContentRegionAvail().x;
  const float H = ImGui::GetContentRegionAvail().y;
  const float h = frame_area_height(W, H);
  // The corner is read before Dummy moves the cursor past the area.
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImRect outer(min, min + ImVec2(W, h));
  // Painting through the draw list takes no room in the layout. Dummy reserves it, and without it
  // the settings card would be laid over the picture.
  ImGui::Dummy(ImVec2(W, h));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(outer.Min, outer.Max, im_colour(Colour{2, 2, 6, 255}));
  dl->AddRect(outer.Min, outer.Max, im_colour(p.line));
  const ImRect inner(outer.Min + ImVec2(8, 8), outer.Max - ImVec2(8, 8));
  const ShareState& sh = app.share;
  // A stopped screen with a texture still in place goes on below: its last picture is shown and
  // tagged as such. The hint stands in when there is neither.
  if (!status.running && !sh.screen_texture) {
    draw_styled_text_at(dl,
                        sized_text(tr(app.lang, "экран выключен — нажмите «запустить экран»",
                                      "the screen is off — press “start the screen”"),
                                   17, p.faint),
                        inner.GetCenter(), ImVec2(0.5f, 0.5f));
    return;
  }
  draw_monitor_frame_view(app, p.muted, p.line, inner, false);
  if (sh.screen_frames > 0) {
    // If no elapsed time can be given, the frame counts as zero old.
    const auto age = elapsed(sh.screen_frame_at, app.last_frame_at).value_or(std::chrono::nanoseconds(0));
    const std::string caption = monitor_size_label(status.width, status.height) + " · " +
                                std::to_string(status.fps) + " fps · " +
                                frame_age_text(std::chrono::duration_cast<std::chrono::milliseconds>(age), app.lang);
    // The pivot (0, 1) puts the text's lower left corner at the point, so the caption stands 10 px
    // above the inner edge.
    draw_styled_text_at(dl, sized_text(caption, 11, Colour{140, 140, 140, 140}),
                        ImVec2(inner.Min.x + 10, inner.Max.y - 10), ImVec2(0, 1));
  }
  if (!status.running) {
    const StyledText last = sized_text(tr(app.lang, "кадр с прошлого запуска", "the last frame"), 12,
                                       Colour{210, 210, 210, 210});
    // The text is measured first so that the dark plate behind it can be sized: 8 px more at each
    // side and 4 px above and below, hence 16 and 8.
    const ImVec2 size = styled_text_size(last);
    const ImVec2 at = inner.Min + ImVec2(10, 10);
    dl->AddRectFilled(at, at + size + ImVec2(16, 8), im_colour(Colour{0, 0, 0, 170}));
    draw_styled_text(dl, last, at + ImVec2(8, 4));
  }
}

}  // namespace

// Without a texture it writes one centred line, whose words depend on whether a stream exists;
// with one it fits the picture into `rect` at its own proportions. The strips left free are not
// painted, so the caller provides the background.
void draw_monitor_frame_view(const DeckApp& app, Colour text, Colour outline, const ImRect& rect, bool no_outline) {
  const ShareState& sh = app.share;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (!sh.screen_texture) {
    const std::string line = sh.screen_stream ? tr(app.lang, "ждём первый кадр…", "waiting for the first frame…")
                                              : tr(app.lang, "экран не запущен", "screen is not running");
    draw_styled_text_at(dl, sized_text(line, 18, text), rect.GetCenter(), ImVec2(0.5f, 0.5f));
    return;
  }
  // The texture's own size is preferred to the status's, so the picture keeps its shape when the
  // computer sends another size than it reported.
  const float aspect = frame_aspect(sh.screen_texture_w, sh.screen_texture_h, current_monitor_status(app));
  const FitBox b = fit_frame(rect.Min.x, rect.Min.y, rect.GetWidth(), rect.GetHeight(), aspect);
  const ImVec2 a(b.x, b.y), z(b.x + b.w, b.y + b.h);
  dl->AddImage(texture_id(sh.screen_texture), a, z, ImVec2(0, 0), ImVec2(1, 1));
  // The noted rectangle is that of the fitted picture, without the free strips around it.
  note_control("##screen-picture", ImRect(a, z));
  if (!no_outline) dl->AddRect(a, z, im_colour(outline));
}

void draw_screen_page(DeckApp& app, const Palette& p) {
  const UiLang lang = app.lang;
  // A copy taken once per frame: a tap handled in the control row cannot change what the parts
  // below it are drawn from.
  const MonitorStatus status = current_monitor_status(app);
  page_header(p.strong, p.muted, tr(lang, "экран", "screen"),
              tr(lang, "дополнительный монитор 1280×800 для дека, прямо в этой вкладке.",
                 "an extra 1280×800 monitor for the deck, right inside this tab."));
  draw_control_row(app, p, status);
  small_label(tr(lang,
                 "по умолчанию: расширить, авто-бэкенд и 1280×800 — лучший вариант для деки. выход создаётся одной "
                 "кнопкой.",
                 "defaults: extend, auto backend and 1280×800 — the best fit for the deck. one press creates the "
                 "output."),
              p.faint);
  if (status.niri_virtual)
    small_label(tr(lang,
                   "niri умеет виртуальные выходы (biri): дополнительный монитор рисуется тем же GPU и не зависит от "
                   "VKMS.",
                   "niri can create virtual outputs (biri): the extra monitor is drawn by the same GPU and needs no "
                   "VKMS."),
                p.good);
  ImGui::Dummy(ImVec2(0, 8));
  draw_frame_area(app, p, status);
  ImGui::Dummy(ImVec2(0, 10));
  card_frame(plain_card(p), [&](float inner_width) {
    // The choice uses the card's inner width: from 950 on the four pickers share a row, below that
    // they stand in two rows of two.
    if (monitor_settings_wide(inner_width)) {
      monitor_settings_row_wide(app, p);
    } else {
      monitor_settings_row_mode_backend(app, p);
      ImGui::Dummy(ImVec2(0, 6));
      monitor_settings_row_position_size(app, p);
    }
  });
  StreamForm& f = app.stream_form;
  // The slider works on a local copy, and the form is written only when the user has moved it; a
  // stored value is thus not rewritten just by showing the page.
  std::uint32_t fps = f.fps;
  if (int_slider_row(Role("fps"), p, "fps", fps, 5, 60).changed) {
    f.fps = fps;
    stored(app);
  }
  std::uint32_t quality = f.quality;
  if (int_slider_row(Role("quality"), p, tr(lang, "качество", "quality"), quality, 30, 95).changed) {
    // The limit comes before the narrowing: a value such as 300 would turn into 44 in eight bits.
    f.quality = static_cast<std::uint8_t>(std::min<std::uint32_t>(quality, 95));
    stored(app);
  }
  if (!status.config_hint.empty()) draw_screen_hint_card(p, lang, status.config_hint);
}

void draw_screen_window(DeckApp& app, const Palette& p) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // Position and size are set again in each frame, so the window follows the viewport when that
  // changes size.
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(vp->Size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 1));
  ImGui::Begin("##screen-window", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
  // Begin has read the pushed styles by now. They are popped at once so that they do not reach
  // widgets drawn later, and the count of 2 matches the two style variables pushed above.
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  const ImRect all(vp->Pos, vp->Pos + vp->Size);
  draw_monitor_frame_view(app, p.muted, p.line, all, true);

  // The close button, 18 px in from the top-right corner.
  const StyledText glyph = glyph_text("\xee\x97\x8d", Colour{255, 255, 255, 255}, 22);
  // The button is a square with the glyph's height plus 8 px on each side: a glyph 22 px high
  // gives 38.
  const float side = styled_text_size(glyph).y + 16;
  const ImVec2 at(all.Max.x - 18 - side, all.Min.y + 18);
  ImGui::SetCursorScreenPos(at);
  // The invisible button takes the taps and the draw list paints its face over the picture at the
  // same rectangle, so both must use the same `at` and `side`.
  const bool tapped = invisible_button("##screen-close", ImVec2(side, side));
  note_control("screen-close", ImRect(at, at + ImVec2(side, side)));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(at, at + ImVec2(side, side), im_colour(Colour{0, 0, 0, 140}), 8);
  dl->AddRect(at, at + ImVec2(side, side), im_colour(Colour{128, 128, 128, 255}), 8);
  draw_styled_text_at(dl, glyph, at + ImVec2(side, side) * 0.5f, ImVec2(0.5f, 0.5f));

  const MonitorStatus status = current_monitor_status(app);
  const std::string caption = active_computer_name(app) + " · " + monitor_size_label(status.width, status.height) +
                              " · " + std::to_string(status.fps) + " fps";
  draw_styled_text_at(dl, sized_text(caption, 12, Colour{150, 150, 150, 150}), ImVec2(all.Min.x + 18, all.Max.y - 18),
                      ImVec2(0, 1));
  ImGui::End();
  // Leaving the full view waits until the window has been ended, so the mode does not change while
  // it is still being built.
  if (tapped) set_full_view(app, false);
}

}  // namespace vtl
