/*
 * Draws the updates card afresh each frame from app.sys and starts operations when a button is
 * pressed. From top to bottom it shows the header with the check button, the source address, the
 * state of the check, the found release and the install step. Parts appear according to the
 * running flags, the found release and the downloaded path, so a press usually changes what a
 * later frame draws. The card works on its own copy of the release, because the address field
 * above can clear the shared one during the same frame.
 */
#include "sys/updates_section.hpp"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <cfloat>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "pages/look.hpp"
#include "pages/page_kit.hpp"
#include "sys/updates.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "util/paths.hpp"
#include "util/process.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

void space(float px) { ImGui::Dummy(ImVec2(0.0f, px)); }

StyledText strong_text(std::string text, float size, Colour colour) {
  StyledText t = sized_text(std::move(text), size, colour);
  t.strong = true;  // as the chips' text
  return t;
}

void label(std::string text, float size, Colour colour, bool wrap = false) {
  styled_label(sized_text(std::move(text), size, colour), wrap);
}

// The screen x where the current line's content ends.
float line_right() { return ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x; }

void draw_updates_header(DeckApp& app, const Palette& p) {
  const float right = line_right();
  styled_label(strong_text(tr(app.lang, "обновления", "updates"), 16.0f, p.strong));
  ImGui::SameLine();
  tinted_chip(std::string("v").append(kRunningVersion), p.faint);
  ImGui::SameLine();
  right_aligned("##updates-check", right, [&] {
    // The components rows have a "check" of their own.
    const Response r = themed_button(Role("check updates"), tr(app.lang, "проверить", "check"), p);
    note_control("##updates-check", r.rect);
    if (r.tapped) start_update_check(app);
  });
}

// Edits the configured address in place and reacts in two steps: each change drops results that
// belong to the old address, while saving and checking wait until the field is left. An address
// that does not parse is still saved, but starts no check and shows its error instead.
void draw_source_field(DeckApp& app, const Palette& p) {
  ImGui::SetNextItemWidth(-FLT_MIN);
  if (input_text_with_hint("##update-remote", "https://github.com/owner/repo", &app.config.update_remote)) {
    // The release and the error came from the previous address; keeping them would offer a
    // download from a source no longer entered.
    app.sys.found_release.reset();
    app.sys.update_error.clear();
  }
  // The item calls here and below refer to the last drawn item, so nothing may be drawn between
  // the input and them.
  note_control("##update-remote", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  if (ImGui::IsItemDeactivated()) {
    sync_and_save_config(app, app.last_frame_at);
    if (parse_update_source(app.config.update_remote)) start_update_check(app);
  }
  // Parsed again on every frame, so the message under the field follows the typing and not only
  // the saved value.
  const auto source = parse_update_source(app.config.update_remote);
  if (!source) {
    label(std::string(tr(app.lang, "адрес не подходит", "the address does not fit")) + ": " + source.error(), 11.5f,
          p.bad, true);
    return;
  }
  label(update_source_label(*source), 10.5f, p.faint);
  if (is_blank(app.config.update_remote))
    label(tr(app.lang, "пусто — встроенный источник", "empty keeps the built-in source"), 11.0f, p.faint);
}

void draw_checking_row(DeckApp& app, const Palette& p) {
  spinner(p.accent, 14.0f);
  inline_label(tr(app.lang, "проверяю релизы…", "checking releases…"), 12.5f, p.muted);
}

void draw_release_summary(DeckApp& app, const FoundRelease& r, const Palette& p) {
  if (r.newer) {
    tinted_chip(r.current + " → " + r.version, p.good);
  } else {
    tinted_chip(tr(app.lang, "последняя версия", "up to date"), p.good);
  }
  ImGui::SameLine();
  inline_label(first_chars(r.published, 10), 10.5f, p.faint);
}

void draw_download_progress(DeckApp& app, const Palette& p) {
  SystemState& s = app.sys;
  // Sampled before drawing, so the caption uses a rate that includes this frame's count.
  sample_update_download(app, app.last_frame_at);
  space(6);
  styled_label(strong_text(tr(app.lang, "иду за обновлением", "downloading"), 14.0f, p.ink));
  // The download thread adds to this counter while the card is drawn; one load keeps the bar and
  // its caption on the same number.
  const std::uint64_t count = s.download_counter->load(std::memory_order_relaxed);
  progress_bar(p, count, s.download_total,
               download_caption(count, s.download_total, s.download_rate, tr(app.lang, "из", "of"),
                                tr(app.lang, "ещё", "about")));
  // The count grows on another thread without any input event, so the card asks for its next
  // repaint itself.
  request_repaint_after(180);
}

void draw_release_actions(DeckApp& app, const FoundRelease& r, const Palette& p) {
  if (primary_button(Role("download"), tr(app.lang, "скачать обновление", "download update"), p))
    start_update_download(app, app.last_frame_at);
  ImGui::SameLine();
  if (plain_button(Role("release page"), tr(app.lang, "страница релиза", "release page"), p)) {
    // Only a web address is handed to the system's opener.
    const bool web = r.page_url.starts_with("https://") || r.page_url.starts_with("http://");
    // For a page address that is not http or https, the link is built from the configured source,
    // or from the built-in one if that does not parse.
    const UpdateSource source = [&] {
      auto parsed = parse_update_source(app.config.update_remote);
      return parsed ? *parsed : builtin_update_source();
    }();
    (void)open_with_system(web ? r.page_url : source.base + "/" + source.repo + "/releases");
  }
}

void draw_install_actions(DeckApp& app, const Palette& p) {
  if (primary_button(Role("install"), tr(app.lang, "установить", "install"), p))
    start_update_install(app, app.last_frame_at);
  ImGui::SameLine();
  // The same folder that start_update_download hands to its job.
  if (plain_button(Role("open folder"), tr(app.lang, "открыть папку", "open folder"), p))
    (void)open_with_system((data_dir() / "updates").string());
}

void draw_install_area(DeckApp& app, const Palette& p) {
  SystemState& s = app.sys;
  space(6);
  divider_line(p.line, 0.0f);
  // Tested first because the downloaded path stays set after an install; otherwise the card would
  // offer to install the same file again.
  if (s.update_installed) {
    label(tr(app.lang, "обновление установлено — остался перезапуск",
             "the update is installed — only a restart is left"),
          13.5f, p.good, true);
    space(4);
    // On success this call does not return, as the process ends inside it.
    if (primary_button(Role("restart"), tr(app.lang, "перезапустить", "restart"), p))
      restart_after_update(app, app.last_frame_at);
    return;
  }
  label(tr(app.lang, "обновление скачано и готово к установке", "the update is downloaded and ready to install"),
        13.5f, p.good, true);
  label(s.downloaded_update_path, 10.5f, p.faint, true);
  draw_install_actions(app, p);
}

}  // namespace

// Counts UTF-8 characters, not bytes, so a character is never cut in half. For "ёж1" and n = 2,
// each letter takes a lead byte and one continuation byte, so i goes 0, 2, 4 and the result is
// "ёж". A text shorter than n comes back whole, and an empty one stays empty.
std::string first_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < text.size(); ++k) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(text.substr(0, i));
}

void updates_section(DeckApp& app, const std::optional<FoundRelease>& release, const Palette& p) {
  SystemState& s = app.sys;
  draw_updates_header(app, p);
  draw_source_field(app, p);
  if (s.update_check_running) draw_checking_row(app, p);
  if (!s.update_error.empty()) label(s.update_error, 12.0f, p.bad, true);
  // Without a found release the card ends here, so an earlier download's install step is hidden
  // too until a check finds one again.
  if (!release) return;
  space(6);
  draw_release_summary(app, *release, p);
  if (release->newer) {
    if (!release->notes.empty()) label(ellipsize(release->notes, 420), 11.5f, p.muted, true);
    // The progress takes the place of the download button, so no second download can be started
    // from the card meanwhile.
    if (s.update_downloading) {
      draw_download_progress(app, p);
    } else {
      draw_release_actions(app, *release, p);
    }
  }
  // Outside the newer test: a downloaded file keeps its install or restart step even when the
  // latest check reports no newer release.
  if (!s.downloaded_update_path.empty()) draw_install_area(app, p);
}

void draw_updates_card(DeckApp& app, const Palette& p) {
  // A copy, not a reference: editing the address resets found_release while the card is still
  // drawing, and a reference would then point at an emptied optional.
  const std::optional<FoundRelease> release = app.sys.found_release;
  section_card(p, [&] { updates_section(app, release, p); });
}

}  // namespace vtl
