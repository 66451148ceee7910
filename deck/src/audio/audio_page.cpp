/*
 * Draws the audio page, the volume row of the media page and the question asked before the sound
 * moves. The page takes the computer's status and the streaming flag once per frame and hands them
 * down its cards, so the cards agree with each other within that frame. Controls write into
 * app.config.audio: dragging a slider or typing a number marks a save as due, while picking a
 * source or a rate and letting go of the volume call sync_and_save_config. Starting, stopping and
 * answering are handed to the functions of audio.hpp.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "audio/audio_page.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "app/config_save.hpp"
#include "app/tick.hpp"
#include "audio/audio.hpp"
#include "audio/audio_model.hpp"
#include "audio/viz_sections.hpp"
#include "media/media.hpp"
#include "pages/page_kit.hpp"
#include "theme/toolkit_window.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

namespace {

void text_at(std::string_view text, float size, Colour colour, bool wrap = false) {
  styled_label(sized_text(std::string(text), size, colour), wrap);
}

// The kit's button under `role`, the accent-filled kind when `filled`, noted
// under its text; true when tapped.
bool page_button(Role role, std::string_view text, const Palette& p, bool filled) {
  const Response r = filled ? filled_button(role, text, p.accent, p.radius) : themed_button(role, text, p);
  note_control(text, r.rect);
  return r.tapped;
}

// A tappable box with a text under `role`: the chosen one in the accent tint
// with an accent outline and strong text, the other in `idle_fill` (none
// when transparent) with a line outline and muted text.
bool option_box(Role role, const Palette& p, std::string_view text, bool chosen, float min_height, float size,
                Colour idle_fill) {
  // The label is built first because its measured size decides the box: 14 px of room on either
  // side and 6 px above and below, but no lower than min_height. A text of 100 by 16 with a
  // min_height of 36 gives a box of 128 by 36.
  const StyledText label = sized_text(std::string(text), size, chosen ? p.strong : p.muted);
  const ImVec2 ts = styled_text_size(label);
  const ImVec2 box(ts.x + 28.0f, std::max(min_height, ts.y + 12.0f));
  const Response resp = kit::allocate(box, kit::Sense::Click, role.id());
  const ImRect r = resp.rect;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Themes with rounder corners are held to 12 px here, since these boxes are low.
  const float radius = std::min(p.radius, 12.0f);
  const Colour fill = chosen ? p.accent_soft : idle_fill;
  if (fill.a) dl->AddRectFilled(r.Min, r.Max, im_colour(fill), radius);
  // Moved in by half a pixel on each side, so the outline stays inside the box that takes the
  // taps.
  dl->AddRect(r.Min + ImVec2(0.5f, 0.5f), r.Max - ImVec2(0.5f, 0.5f), im_colour(chosen ? p.accent : p.line), radius, 0, 1.0f);
  draw_styled_text(dl, label, ImVec2(r.Min.x + 14.0f, r.GetCenter().y - ts.y * 0.5f));
  note_control(text, r);
  return resp.tapped;
}

// Draws the status, the information line, the applications being captured and one start or stop
// button. `streaming` was read before the card, so a tap here changes the look from the next frame
// on. The error goes below the card, outside its frame.
void stream_card(DeckApp& app, const Palette& p, const AudioStatus& st, bool streaming, Instant now) {
  card_frame(plain_card(p), [&](float) {
    // Status line.
    if (streaming) {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      ImGui::Dummy(ImVec2(16, 16));
      ImGui::GetWindowDrawList()->AddCircleFilled(at + ImVec2(8, 8), 6.0f, im_colour(p.good));
    } else {
      status_square(p.faint, false, 16);
    }
    ImGui::SameLine(0, 10);
    text_at(streaming ? tr(app.lang, "звук идёт на деку", "streaming to the deck") : tr(app.lang, "звук выключен", "audio off"),
            18, p.strong);
    text_at(audio_info_line(app.lang, st, streaming), 11, p.muted, true);
    if (!st.apps.empty()) {
      std::string joined;
      // The separator goes in front of every name but the first, so two names read "a · b".
      for (const std::string& a : st.apps) joined += (joined.empty() ? "" : " · ") + a;
      text_at(joined, 11.5f, p.faint, true);
    }
    ImGui::Dummy(ImVec2(0, 4));
    // Two controls: a press on one whose state flipped under the finger
    // does not act as the other.
    if (streaming) {
      if (page_button(Role("stop"), tr(app.lang, "остановить", "stop"), p, true)) stop_pc_sound(app);
    } else if (page_button(Role("start"), tr(app.lang, "включить звук", "start audio"), p, true)) {
      ask_pc_sound_start(app, now);
    }
    // Stays until apply_audio_msg takes the answer of the start request and clears the flag.
    if (app.sound.audio_start_pending) {
      ImGui::SameLine(0, 12);
      spinner(p.accent, 22);
    }
  });
  const std::string error = audio_error_line(app.sound.audio_error, st);
  if (!error.empty()) text_at(error, 12, p.bad, true);
}

// Picks what is captured and at which rate. The application list appears only while "apps" is
// chosen; the names in cfg.apps are kept when the source goes back to the whole computer.
void source_section(DeckApp& app, const Palette& p, bool streaming, Instant now) {
  AudioDeckCfg& cfg = app.config.audio;
  styled_label(caption_text(tr(app.lang, "источник", "source"), p.faint));
  // Each label is paired with the value stored in the config; the value also makes the control's
  // role, so the role does not change with the language.
  const std::pair<const char*, std::string> options[] = {
      {tr(app.lang, "весь компьютер", "whole computer"), "system"},
      {tr(app.lang, "приложения", "applications"), "apps"},
  };
  bool first = true;
  for (const auto& [label, value] : options) {
    if (!first) ImGui::SameLine(0, 8);
    first = false;
    // option_box must stand left of the && because it also draws: with the comparison first, the
    // chosen box would vanish. The comparison keeps a tap on the chosen box from saving again.
    if (option_box(Role("source " + value), p, label, cfg.source == value, 36, 13.5f, p.well) &&
        cfg.source != value) {
      cfg.source = value;
      sync_and_save_config(app, now);
    }
  }
  ImGui::SameLine(0, 12);
  if (page_button(Role("refresh"), tr(app.lang, "обновить", "refresh"), p, false)) refresh_audio_sources(app, now);

  if (cfg.source == "apps") {
    ImGui::Dummy(ImVec2(0, 4));
    if (app.sound.audio_sources.empty()) {
      text_at(tr(app.lang, "сейчас никто не играет звук — запустите музыку или видео и нажмите «обновить».",
                 "nothing is playing right now — start some music or video and press refresh."),
              13, p.muted, true);
    } else {
      // Taps go into a copy, so every box of this frame is judged against the stored list, and a
      // change is saved once after the loop.
      std::vector<std::string> working = cfg.apps;
      FlowRow row(8);
      // Two streams of one program read alike: each box is its stream's,
      // by the computer's own number for the stream.
      for (const AudioApp& src : app.sound.audio_sources) {
        const std::string text = src.name + "  " + src.binary;
        // The choice is kept by name, not by stream: two streams of the same name light up
        // together, and a tap on either one toggles both.
        const bool chosen = std::find(cfg.apps.begin(), cfg.apps.end(), src.name) != cfg.apps.end();
        // The row needs the width before the box is drawn, so this repeats option_box's 28 px of
        // side room and must change together with it.
        row.next(styled_text_size(sized_text(text, 12.5f, p.muted)).x + 28.0f);
        // The boxes share one role, so the stream's number is what tells their ids apart.
        const ItemScope scope(std::uint64_t{src.index});
        if (option_box(Role("choose"), p, text, chosen, 32, 12.5f, Colour{}))
          working = toggle_audio_app(std::move(working), src.name);
      }
      if (working != cfg.apps) {
        cfg.apps = std::move(working);
        sync_and_save_config(app, now);
      }
    }
  } else if (streaming) {
    ImGui::Dummy(ImVec2(0, 2));
    text_at(tr(app.lang, "смена источника применится после остановки и нового запуска.",
               "changing the source applies after stopping and starting again."),
            13, p.faint, true);
  }

  ImGui::Dummy(ImVec2(0, 4));
  text_at(tr(app.lang, "качество", "quality"), 12.5f, p.ink);
  const std::string khz = tr(app.lang, "кгц", "khz");
  const std::pair<std::string, std::uint32_t> rates[] = {{"48 " + khz, 48000}, {"44 " + khz, 44100}};
  first = true;
  for (const auto& [label, rate] : rates) {
    if (!first) ImGui::SameLine(0, 14);
    first = false;
    // Sized to its own label, which leaves room for the second rate on the same line.
    if (option_selectable(label.c_str(), cfg.rate == rate, 0, ImGui::CalcTextSize(label.c_str()))) {
      cfg.rate = rate;
      sync_and_save_config(app, now);
    }
    // Reads the rect of the last item, so no other item may come between the selectable and this
    // line.
    note_control(label, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  }
  text_at(tr(app.lang, "48 кгц — лучшее качество; 44.1 — чуть меньше трафика.",
             "48 khz is the best quality; 44.1 uses a little less bandwidth."),
          11, p.muted, true);
}

// Holds the volume and both ways of setting the confirmations: a slider for 0 to 10 and a field
// for any number up to 99. Both write the same config value.
void volume_section(DeckApp& app, const Palette& p, bool streaming, Instant now) {
  AudioDeckCfg& cfg = app.config.audio;
  SoundState& s = app.sound;
  styled_label(caption_text(tr(app.lang, "громкость и подтверждения", "volume and confirmations"), p.faint));

  text_at(tr(app.lang, "громкость", "volume"), 12.5f, p.ink);
  ImGui::SameLine(0, 12);
  // Measured after SameLine, so this is the room left beside the label, not the card's full width.
  const float row = ImGui::GetContentRegionAvail().x;
  // The slider moves this local value; the config takes it over only when the slider reports a
  // change.
  float value = shown_audio_volume(streaming, app.media.pc_volume, app.media.pc_volume_at, now, cfg.volume);
  // About a third of the row within fixed limits: 400 px gives 136, 100 px gives 64 and 1000 px
  // gives 200.
  const SliderOutcome o = float_slider(Role("volume"), p, value, std::clamp(row * 0.34f, 64.0f, 200.0f), 30, 0, 100, 1);
  note_control("audio-volume", o.track);
  ImGui::SameLine(0, 10);
  char pct[16];
  std::snprintf(pct, sizeof pct, "%.0f%%", value);
  text_at(pct, 12.5f, p.ink);
  // Rounded and clamped before the cast, so the byte cannot wrap: 49.6 becomes 50.
  const auto whole = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 100L));
  if (o.changed) {
    cfg.volume = whole;
    mark_save_due(app, now);
  }
  // The computer hears each new value and, once more, the one let go at.
  if ((o.changed || o.committed) && streaming && active_host(app.config)) set_pc_volume(app, whole);
  // Letting go, unlike each step of a drag, saves and starts a held player again, so one drag
  // restarts it once.
  if (o.committed) {
    sync_and_save_config(app, now);
    if (s.pc_sound_player) start_pc_sound_player(app, now);
  }
  if (streaming)
    text_at(tr(app.lang, "громкость общая с компьютером: слайдер двигает системный звук на пк.",
               "the level is shared with the computer: this slider moves the system sound on the pc."),
            11, p.muted, true);

  // The slider ends at 10, so a stored 40 is drawn as 10. The config keeps 40 until the slider is
  // moved.
  std::uint32_t confirmations = std::min<std::uint32_t>(cfg.confirmations, 10);
  if (int_slider_row(Role("confirmations"), p, tr(app.lang, "подтверждений", "confirmations"), confirmations, 0, 10)
          .changed) {
    cfg.confirmations = static_cast<std::uint8_t>(std::min<std::uint32_t>(confirmations, 99));
    s.confirmations_text = std::to_string(confirmations);
    mark_save_due(app, now);
  }
  text_at(tr(app.lang, "своё число", "exact number"), 12, p.ink);
  ImGui::SameLine(0, 10);
  ImGui::SetNextItemWidth(64);
  // Outside an edit the field shows the stored number, wherever it was set.
  if (!field_in_edit("##exact-confirmations")) s.confirmations_text = std::to_string(cfg.confirmations);
  if (input_text_with_hint("##exact-confirmations", "0", &s.confirmations_text)) {
    // Text that does not parse, such as an emptied field, leaves the stored number as it was.
    // Typing 150 stores 99, and the field shows 99 once the edit is over.
    if (auto n = confirmations_from_text(s.confirmations_text)) {
      cfg.confirmations = *n;
      mark_save_due(app, now);
    }
  }
  note_control("exact-confirmations", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  text_at(tr(app.lang, "0 — не спрашивать, 1–99 — сколько раз", "0 — ask nothing, 1–99 — how many times"), 11, p.muted);
  text_at(tr(app.lang, "«вы точно хотите перевести звук?» — столько раз",
             "“are you sure about moving the sound?” — this many times"),
          11, p.muted, true);
  text_at(tr(app.lang, "на компьютере эти приложения станут тише или замолчат: звук уходит на деку.",
             "those applications become quiet or silent on the computer: the sound goes to the deck."),
          13, p.ink, true);
}

}  // namespace

void draw_audio_page(DeckApp& app, const Palette& p, Instant now) {
  page_header(p.strong, p.muted, tr(app.lang, "звук с пк", "pc audio"),
              tr(app.lang, "весь компьютер или выбранные приложения играют в динамики деки. звук идёт по локальной сети.",
                 "the whole computer or picked applications play through the Deck speakers. the audio travels over the LAN."));
  // A copy, empty without a computer, so the cards can draw from it even if a control changes the
  // app's status on the way.
  const AudioStatus st = app.link.computer_status ? app.link.computer_status->audio : AudioStatus{};
  const bool streaming = pc_sound_streaming(app);
  stream_card(app, p, st, streaming, now);
  // Asked for whichever source is chosen, so the list may already be there when the user switches
  // to the applications.
  if (audio_sources_due(app.sound.audio_sources_at, now)) refresh_audio_sources(app, now);
  ImGui::Dummy(ImVec2(0, 8));
  draw_viz_settings_section(app, p, now);
  if (app.config.viz.enabled) draw_viz_strip_section(app, p, now);
  ImGui::Dummy(ImVec2(0, 8));
  card_frame(plain_card(p), [&](float) { source_section(app, p, streaming, now); });
  ImGui::Dummy(ImVec2(0, 8));
  card_frame(plain_card(p), [&](float) { volume_section(app, p, streaming, now); });
}

// Reports what was tapped and changes nothing itself; the caller acts on the result. The
// percentage follows the slider's value, but `value` is set only on commit, so one drag gives the
// caller one number.
VolumeRowResult draw_volume_row(const Palette& p, std::uint8_t volume, float available) {
  VolumeRowResult out;
  float value = std::min<float>(volume, 100);
  // Leaves 196 px for the percentage, the gaps and the two buttons, but never goes under 120: 600
  // px gives 404, and 300 px gives 120 instead of 104.
  const SliderOutcome o = float_slider(Role("volume"), p, value, std::max(available - 196.0f, 120.0f), 30, 0, 100, 1);
  note_control("media-volume", o.track);
  ImGui::SameLine(0, 10);
  text_at(std::to_string(std::lround(value)) + "%", 12.5f, p.ink);
  if (o.committed) out.value = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 100L));
  ImGui::SameLine(0, 10);
  out.louder = icon_button(Role("louder"), p, "\xee\x81\x90", false, 38);  // U+E050
  ImGui::SameLine(0, 6);
  out.quieter = icon_button(Role("quieter"), p, "\xee\x81\x8d", false, 38);  // U+E04D
  return out;
}

// Sets only the colours; the sizes come from the defaults in MoveSoundLook.
MoveSoundLook move_sound_look(const Palette& p) {
  MoveSoundLook look;
  look.fill = p.card;
  look.outline = p.warn;
  look.caption = p.warn;
  look.count = p.warn;
  return look;
}

void draw_move_sound_dialog(DeckApp& app, Instant now) {
  SoundState& s = app.sound;
  // Zero answers left means that no question is open.
  if (s.move_sound_asks_left == 0) return;
  const Palette p = palette_for_mode(app.dark);
  const MoveSoundLook look = move_sound_look(p);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // The pivot of one half puts the window's middle, not its corner, on the middle of the screen,
  // whatever height the text needs.
  ImGui::SetNextWindowPos(vp->Pos + vp->Size * 0.5f, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(460, 0));
  // Padding, border and colours must be pushed before Begin, which reads them. The pops after End
  // have to match: two colours and two variables.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(look.margin, look.margin));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, look.outline_width);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour_vec(look.fill));
  ImGui::PushStyleColor(ImGuiCol_Border, im_colour_vec(look.outline));
  ImGui::Begin("##move-sound", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoMove);
  // Repeated each frame the question is up, so that another window cannot stay over it.
  bring_window_to_front();
  styled_label(caption_text(tr(app.lang, "подтверждение", "confirmation"), look.caption));
  text_at(tr(app.lang, "Вы точно хотите перевести звук с компьютера на деку?",
             "Are you sure you want to move the computer's sound to the deck?"),
          21, p.strong, true);
  ImGui::Dummy(ImVec2(0, 4));
  text_at(tr(app.lang, "на компьютере эти приложения станут тише или замолчат.",
             "those applications become quiet or silent on the computer."),
          12.5f, p.muted, true);
  // The total is at least 1, so setting the confirmations to 0 while a question is open shows "1 /
  // 1" and not "1 / 0".
  text_at(std::string(tr(app.lang, "осталось подтверждений:", "confirmations left:")) + " " +
              std::to_string(s.move_sound_asks_left) + " / " +
              std::to_string(std::max<unsigned>(app.config.audio.confirmations, 1)),
          look.count_px, look.count);
  ImGui::Dummy(ImVec2(0, look.space_before_answers));
  // Both taps are only noted here and acted on at the end, when the window is closed and the
  // styles are popped.
  const bool yes = page_button(Role("yes"), tr(app.lang, "да, перевести", "yes, move it"), p, true);
  ImGui::SameLine(0, 10);
  const bool no = page_button(Role("no"), tr(app.lang, "нет, отмена", "no, cancel"), p, false);
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(2);
  // The finger that opened the question lifts over it in the same frame:
  // answers count from the frame after it first showed.
  static int shown_in_frame = -10;
  // The question is new unless it was also drawn in the frame before: last drawn in 120, it is
  // open in 121 but new in 300. While it stays up for several confirmations, only its first frame
  // is ignored.
  const bool just_opened = shown_in_frame != ImGui::GetFrameCount() - 1;
  shown_in_frame = ImGui::GetFrameCount();
  if (just_opened) return;
  if (yes)
    answer_move_sound(app, true, now);
  else if (no)
    answer_move_sound(app, false, now);
}

}  // namespace vtl
