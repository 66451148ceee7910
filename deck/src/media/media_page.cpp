/*
 * Draws the media page as a column of cards: connection and player, cover and transport, system
 * sound, outputs and players. The page copies the media state once and hands that copy to the
 * cards, while taps go through the media commands, which edit the live state and send the request.
 * The slider's held position lives in the application state because it must last across frames and
 * is also read when poll replies are applied.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "media/media_page.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_page.hpp"
#include "link/computer_link.hpp"
#include "media/media.hpp"
#include "media/media_model.hpp"
#include "pages/page_kit.hpp"
#include "pages/text_widgets.hpp"
#include "theme/style.hpp"
#include "theme/texture_id.hpp"
#include "theme/widgets.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

// Glyphs of the icon font.
constexpr const char* kGlyphCover = "\xee\x80\x99";        // U+E019
constexpr const char* kGlyphNowPlaying = "\xee\x90\x85";   // U+E405
constexpr const char* kGlyphPrev = "\xee\x81\x85";         // U+E045
constexpr const char* kGlyphPlayPause = "\xef\x84\xb7";    // U+F137
constexpr const char* kGlyphNext = "\xee\x81\x84";         // U+E044
constexpr const char* kGlyphStop = "\xee\x81\x87";         // U+E047
constexpr const char* kGlyphVolume = "\xee\x81\x90";       // U+E050
constexpr const char* kGlyphMuted = "\xee\x81\x8f";        // U+E04F
constexpr const char* kGlyphOutput = "\xee\x8c\xad";       // U+E32D

void text_at(std::string_view text, float size, Colour colour, bool wrap = false) {
  styled_label(sized_text(std::string(text), size, colour), wrap);
}

// How many entries before the i-th carry its name.
std::uint64_t twin_order(const std::vector<std::string>& names, std::size_t i) {
  // For the names A, B, A the counts are 0, 0 and 1. Only earlier entries are searched, and i must
  // be a valid index.
  const auto end = names.begin() + static_cast<std::ptrdiff_t>(i);
  return static_cast<std::uint64_t>(std::count(names.begin(), end, names[i]));
}

// The id scope of the i-th name of a peer's list: the name, and for twins of
// one name their order among themselves, which no other entry changes.
class NameScope {
 public:
  // Members are built in declaration order and destroyed in reverse, so the twin scope nests
  // inside the name scope. The object has to live until the row's widgets are drawn.
  NameScope(const std::vector<std::string>& names, std::size_t i) : name_(names[i]), twin_(twin_order(names, i)) {}

 private:
  ItemScope name_;
  ItemScope twin_;
};

bool noted_icon(Role role, const Palette& p, const char* glyph, bool selected, float side, const char* name) {
  const bool tapped = icon_button(role, p, glyph, selected, side);
  // The item rectangle is that of the last item, so no other item may come between the button and
  // this call.
  note_control(name, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  return tapped;
}

void status_row(DeckApp& app, const Palette& p, const MediaState& m, bool online, Instant now) {
  // Taken before the Dummy moves the cursor; the dot is drawn by hand into the 6 × 18 space the
  // Dummy reserves, centred at (3, 9).
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(6, 18));
  ImGui::GetWindowDrawList()->AddCircleFilled(at + ImVec2(3, 9), 3.0f, im_colour(online ? p.good : p.bad));
  ImGui::SameLine(0, 8);
  if (online)
    text_at(m.player.empty() ? tr(app.lang, "плеер не найден", "no player") : m.player, 14, p.strong);
  else
    text_at(tr(app.lang, "нет связи с компьютером", "no computer"), 14, p.bad);
  // The chip does not depend on the connection: the last known status still shows while offline.
  if (m.available && !m.status.empty()) {
    ImGui::SameLine(0, 10);
    // The player's own word, lower-cased, in every interface language.
    tinted_chip(ascii_lower(m.status), media_playing(m.status) ? p.good : p.faint);
  }
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  right_aligned("media-refresh", right, [&] {
    const char* text = tr(app.lang, "обновить", "refresh");
    const Response r = themed_button(Role("refresh"), text, p);
    note_control(text, r.rect);
    if (r.tapped) poll_media_soon(app, now);
  });
}

// Takes up the same square with or without a picture, so the text beside it does not shift when
// the cover arrives. An art error shows only on the placeholder.
void cover_square(const DeckApp& app, const Palette& p, float side) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(side, side));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImRect r(at, at + ImVec2(side, side));
  if (app.media.art_texture) {
    dl->AddImage(texture_id(app.media.art_texture), r.Min, r.Max);
    return;
  }
  dl->AddRectFilled(r.Min, r.Max, im_colour(p.well), p.radius);
  dl->AddRect(r.Min + ImVec2(0.5f, 0.5f), r.Max - ImVec2(0.5f, 0.5f), im_colour(p.line), p.radius, 0, 1.0f);
  draw_styled_text_at(dl, glyph_text(kGlyphCover, p.faint, 0.28f * side), r.GetCenter(), ImVec2(0.5f, 0.5f));
  if (!app.media.art_error.empty())
    draw_styled_text_at(dl, sized_text(ellipsize(app.media.art_error, 28), 11, p.bad),
                        r.GetCenter() + ImVec2(0, 0.22f * side), ImVec2(0.5f, 0.5f));
}

void now_playing_card(DeckApp& app, const Palette& p, const MediaState& m, Instant now) {
  card_frame(plain_card(p), [&](float width) {
    // A width of 800 gives 208; below about 615 the side stays at 160, above about 961 at 250.
    const float side = std::clamp(0.26f * width, 160.0f, 250.0f);
    cover_square(app, p, side);
    ImGui::SameLine(0, 18);
    ImGui::BeginGroup();
    styled_label(glyph_text(kGlyphNowPlaying, p.faint, 17));
    ImGui::SameLine(0, 6);
    styled_label(caption_text(tr(app.lang, "сейчас играет", "now playing"), p.faint));
    // The title size follows the cover: a side of 160 gives 20.8, raised to 22, and a side of 250
    // gives 32.5.
    text_at(media_title_text(app.lang, m), std::clamp(0.13f * side, 22.0f, 34.0f), p.strong, true);
    if (!m.artist.empty()) text_at(m.artist, 18, p.ink, true);
    if (!m.album.empty()) text_at(m.album, 13, p.muted, true);
    ImGui::Dummy(ImVec2(0, 10));

    const ProgressRange range = progress_range(m.length);
    // While held, the slider shows the user's position rather than the polled one. The clamp below
    // covers a position past the end and a length of 0, where the range is 0 to 1.
    const double shown = app.media.position_hold ? *app.media.position_hold : m.position;
    float value = static_cast<float>(std::clamp(shown, 0.0, range.max));
    const float column = std::max(ImGui::GetContentRegionAvail().x, 120.0f);
    const SliderOutcome o = float_slider(Role("position"), p, value, column, 30, 0, static_cast<float>(range.max),
                                         static_cast<float>(range.step));
    note_control("media-progress", o.track);
    // The hold lasts while the slider is held: a drag it gave up to the page
    // leaves the position to the polls again.
    if (o.dragging) app.media.position_hold = value;
    else if (!o.committed) app.media.position_hold.reset();
    // The seek's local edit writes the position into the state and clears the hold, which is why
    // the branch above leaves the hold alone on a commit.
    if (o.committed) run_media_command(app, "seek", value, now);
    const std::string left = media_time_text(app.media.position_hold ? *app.media.position_hold : m.position);
    const float row_left = ImGui::GetCursorScreenPos().x;
    text_at(left, 11, p.faint);
    right_aligned("media-length", row_left + column, [&] { text_at(media_time_text(m.length), 11, p.faint); });

    // Four buttons of 48 and three gaps of 10 make 222. In a column of 400 the row starts 89 to
    // the right; in one narrower than 222 it starts at the left edge.
    const float buttons = 4 * 48.0f + 3 * 10.0f;
    ImGui::SetCursorScreenPos(ImVec2(row_left + std::max(0.0f, (column - buttons) * 0.5f), ImGui::GetCursorScreenPos().y));
    // Previous and next have no local edit, so the title stays until a poll brings the new state.
    if (noted_icon(Role("previous"), p, kGlyphPrev, false, 48, "media-prev")) run_media_command(app, "prev", 0, now);
    ImGui::SameLine(0, 10);
    if (noted_icon(Role("play pause"), p, kGlyphPlayPause, media_playing(m.status), 48, "media-play-pause"))
      run_media_command(app, "play_pause", 0, now);
    ImGui::SameLine(0, 10);
    if (noted_icon(Role("next"), p, kGlyphNext, false, 48, "media-next")) run_media_command(app, "next", 0, now);
    ImGui::SameLine(0, 10);
    if (noted_icon(Role("stop"), p, kGlyphStop, false, 48, "media-stop")) run_media_command(app, "stop", 0, now);
    ImGui::EndGroup();
  });
}

void system_sound_card(DeckApp& app, const Palette& p, const MediaState& m, Instant now) {
  card_frame(plain_card(p), [&](float width) {
    styled_label(glyph_text(m.muted ? kGlyphMuted : kGlyphVolume, m.muted ? p.warn : p.accent, 22));
    ImGui::SameLine(0, 10);
    ImGui::BeginGroup();
    text_at(tr(app.lang, "системный звук", "system sound"), 16, p.strong);
    text_at(sink_line(m.sink), 11, p.muted);
    ImGui::EndGroup();
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    right_aligned("media-mute", right, [&] {
      if (noted_icon(Role("mute"), p, m.muted ? kGlyphMuted : kGlyphVolume, m.muted, 38, "media-mute"))
        run_media_command(app, "mute", 0, now);
    });
    const VolumeRowResult v = draw_volume_row(p, m.volume, width);
    // An exact level is edited locally at once and also lifts the mute; the louder and quieter
    // steps below change nothing until a poll reports the new level.
    if (v.value) run_media_command(app, "volume", *v.value, now);
    if (v.louder) run_media_command(app, "volume_up", 0, now);
    if (v.quieter) run_media_command(app, "volume_down", 0, now);
  });
}

void output_card(DeckApp& app, const Palette& p, const MediaState& m) {
  card_frame(plain_card(p), [&](float width) {
    styled_label(glyph_text(kGlyphOutput, p.faint, 17));
    ImGui::SameLine(0, 6);
    styled_label(caption_text(tr(app.lang, "выход", "output"), p.faint));
    ImGui::SetNextItemWidth(std::clamp(width - 90.0f, 160.0f, 420.0f));
    const std::string closed = ellipsize(m.sink, 40);
    std::optional<std::string> chosen;
    if (begin_text_combo("##media-sink", closed)) {
      for (std::size_t i = 0; i < m.sinks.size(); ++i) {
        // Two outputs may share one name; without the scope their rows would have the same id.
        const NameScope scope(m.sinks, i);
        if (text_selectable(0, m.sinks[i], m.sinks[i] == m.sink)) chosen = m.sinks[i];
      }
      ImGui::EndCombo();
    }
    if (chosen) choose_media_sink(app, *chosen);
  });
}

void players_card(DeckApp& app, const Palette& p, const MediaState& m, Instant now) {
  // Leaves before the frame is drawn, so an empty list shows no empty card; draw_media_page skips
  // the gap above it on the same condition.
  if (m.players.empty()) return;
  card_frame(plain_card(p), [&](float) {
    styled_label(caption_text(tr(app.lang, "плееры", "players"), p.faint));
    std::optional<std::string> chosen;
    for (std::size_t i = 0; i < m.players.size(); ++i) {
      const std::string& name = m.players[i];
      const bool current = name == m.player;
      const NameScope scope(m.players, i);
      styled_label(glyph_text(kGlyphOutput, current ? p.accent : p.ink, 16));
      ImGui::SameLine(0, 8);
      // The name is the player's own text: drawn by the kit over a row
      // that only carries an id.
      const Colour ink = current ? p.strong : p.ink;
      StyledText shown = sized_text(ellipsize(name, 34), 12.5f, ink);
      const float text_h = styled_text_size(shown).y;
      // The label holds only an id, so the height has to come from the measured text. NameScope
      // keeps the equal labels of the rows apart.
      if (option_selectable("##player", current, 0, ImVec2(0, text_h))) chosen = name;
      const ImRect row(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      // The current row has a filled background, so its text colour is fitted to that fill.
      if (current) shown.colour = text_on_fill(ink, colour_from_im(ImGui::GetColorU32(ImGuiCol_Header)), p);
      // Centres the text in the row: with a row 20 high and text 16 high it starts 2 below the
      // top.
      draw_styled_text(ImGui::GetWindowDrawList(), shown, ImVec2(row.Min.x, row.GetCenter().y - text_h * 0.5f));
      note_control("player:" + name, row);
    }
    if (chosen) choose_media_player(app, *chosen, now);
  });
}

}  // namespace

void draw_media_page(DeckApp& app, const Palette& p, Instant now) {
  page_header(p.strong, p.muted, tr(app.lang, "медиа", "media"),
              tr(app.lang, "плеер, обложка и системный звук — всё с дека.",
                 "player, cover art and system sound — all from the deck."));
  // A copy, because a tap edits app.media.media in mid-frame: the later cards still draw what the
  // earlier ones did, and the lists being looped over cannot change. Before the first reply an
  // empty state is drawn.
  const MediaState m = app.media.media.value_or(MediaState{});
  const bool online = active_computer_online(app, now);
  card_frame(plain_card(p), [&](float) { status_row(app, p, m, online, now); });
  ImGui::Dummy(ImVec2(0, 8));
  now_playing_card(app, p, m, now);
  ImGui::Dummy(ImVec2(0, 8));
  system_sound_card(app, p, m, now);
  ImGui::Dummy(ImVec2(0, 8));
  output_card(app, p, m);
  if (!m.players.empty()) ImGui::Dummy(ImVec2(0, 8));
  players_card(app, p, m, now);
  if (!online) {
    ImGui::Dummy(ImVec2(0, 8));
    card_frame(plain_card(p), [&](float) {
      text_at(tr(app.lang, "подключите компьютер на странице «компьютеры», чтобы управлять его плеером и звуком.",
                 "connect a computer on the computers page to control its player and sound."),
              13, p.muted, true);
    });
  }
}

}  // namespace vtl
