/*
 * Draws the gamepad page afresh each frame: the pad's status or creation form, the live panel, the
 * deck drawing, the panel of the selected control, the appearance settings and the raw input. What
 * must last between frames lives in DeckApp, and the widgets change it directly or through calls
 * such as set_gamepad_live. A tap in the drawing sets selected_control, which opens the panel
 * below it, and that panel fills the bind editor. The order of the sections matters, since a later
 * one already sees what an earlier one changed in the same frame.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "gamepad/gamepad_page.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <cstdio>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "binds/bind_capture.hpp"
#include "binds/bind_match.hpp"
#include "binds/binds_model.hpp"
#include "binds/binds_page.hpp"
#include "binds/labels.hpp"
#include "gamepad/deck_drawing.hpp"
#include "gamepad/gamepad.hpp"
#include "gamepad/gamepad_model.hpp"
#include "input/device_rules.hpp"
#include "link/computer_link.hpp"
#include "link/computers.hpp"
#include "pages/page_kit.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

// ImGui adds its own item spacing around the dummy, so the visible gap is larger than px.
void space(float px) { ImGui::Dummy(ImVec2(0.0f, px)); }
void label(std::string_view text, float size, Colour c) { styled_label(sized_text(std::string(text), size, c), true); }
// The next item on the same row, centred across it.
void beside() { ImGui::SameLine(0.0f, 10.0f); }

// Lives for a single frame and holds references only, so nothing stored in it would survive to the
// next one. The one `now` makes all ages on the page agree.
struct GamepadPage {
  DeckApp& app;
  const Palette& p;
  Instant now;
  UiLang lang() const { return app.lang; }
  GamepadState& pad() { return app.gamepad; }

  // ---- the virtual pad ----

  void pad_status_row(const std::vector<PadInfo>& pads) {
    if (!pad().active_pad) {
      label(tr(lang(), "виртуальный пад ещё не создан", "no virtual pad yet"), 17.0f, p.strong);
      label(tr(lang(), "выберите тип и создайте пад на компьютере.", "pick a type and create it on the computer."), 13.0f,
            p.muted);
      return;
    }
    // A copy, because the calls further down may clear active_pad while this row is still being
    // drawn.
    const DeckPad pad_copy = *pad().active_pad;
    // Without a status from the computer the list is empty, and the pad then reads as waiting
    // rather than connected.
    const bool connected = std::any_of(pads.begin(), pads.end(),
                                       [&](const PadInfo& i) { return i.id == pad_copy.id && i.connected; });
    label(pad_copy.name, 18.0f, p.strong);
    label(pad_status_line(pad_copy.kind, connected, app.link.pad_live, lang()), 11.5f, p.muted);
    // The switch flips this local copy and set_gamepad_live decides what happens to the real flag.
    // The word beside the switch reads the flag again, so it shows the outcome of the call and not
    // just the wish.
    bool live = app.link.pad_live;
    if (toggle_switch(Role("live"), live, p).changed) set_gamepad_live(app, live, now);
    inline_label(app.link.pad_live ? "live" : "off", 12.5f, app.link.pad_live ? p.good : p.faint);
    beside();
    const char* remove = tr(lang(), "удалить пад", "delete pad");
    // The role stays in English while the visible text follows the language, so the button keeps
    // its identity when the language changes.
    const Response r = filled_button(Role("delete pad"), remove, p.bad, p.radius);
    note_control(remove, r.rect);
    if (r.tapped) remove_virtual_pad(app, now);
  }

  void pad_kind_row() {
    static constexpr PadKind kKinds[] = {PadKind::Xbox360, PadKind::DualShock4, PadKind::DualSense, PadKind::SwitchPro};
    FlowRow row(8.0f);
    for (PadKind kind : kKinds) {
      const char* text = pad_kind_label(kind);
      kit::ButtonLook look = kit::choice_look(p, text, pad().pad_kind_choice == kind, 13.5f);
      look.text.strong = false;
      look.min = {0, 42};
      // The row is told the width before the button is drawn: the text plus the padding on both
      // sides. The 13.5 has to match the size given to the look above, or the measured width would
      // differ from the drawn one.
      row.next(label_width(text, 13.5f) + 2.0f * kit::style_extras().button_padding.x);
      const Response r = kit::framed_button(Role(text), look);
      note_control(text, r.rect);
      if (r.tapped) pad().pad_kind_choice = kind;
    }
  }

  void pad_create_row() {
    ImGui::SetNextItemWidth(300.0f);
    // The hint is the name the pad gets if the field stays blank, so it changes with the chosen
    // kind.
    const std::string hint = default_pad_name(app.config.device_name, pad().pad_kind_choice);
    input_text_with_hint("##pad-name", hint.c_str(), &pad().pad_name_field);
    beside();
    // While a creation is running the spinner takes the button's place, so this row cannot start a
    // second one.
    if (pad().pad_creating)
      spinner(p.accent, 28.0f);
    else if (primary_button(tr(lang(), "создать пад", "create pad"), p))
      create_virtual_pad(app, now);
  }

  void live_panel() {
    const PadPanelState state =
        pad_panel_state(pad().active_pad.has_value(), pad().pad_creating, app.link.pad_live);
    const LiveRow row = vtl::live_row(state, lang());
    const Colour dot = row.dot == DotTone::Good ? p.good : row.dot == DotTone::Warn ? p.warn : p.faint;
    // The position is read before Dummy moves the cursor on. Painting through the draw list takes
    // up no room in the layout, so the dummy reserves the 10 by 10 square that the dot is then
    // drawn into.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(10, 10));
    ImGui::GetWindowDrawList()->AddCircleFilled(at + ImVec2(5, 5), 4.5f, im_colour(dot));
    inline_label(row.text, 13.5f, p.muted);
    if (auto key = last_key_line(app.binds.last_key_press, now)) {
      ImGui::SameLine(0.0f, 12.0f);
      inline_label(*key, 11.5f, p.faint);
    }
    beside();
    if (!plain_button(row.button, p)) return;
    // The branches follow the same state that chose the button's text, so text and action belong
    // together. NoPad and Creating both end in the last branch.
    if (state == PadPanelState::Live)
      set_gamepad_live(app, false, now);
    else if (state == PadPanelState::Paused)
      set_gamepad_live(app, true, now);
    else
      create_virtual_pad(app, now);
  }

  // ---- the selected control ----

  void clear_selection_row() {
    // A small frameless "×" in the caption style, as tall as the button beside it.
    kit::ButtonLook cross;
    cross.text = caption_text("×", p.muted);
    cross.place = kit::reserve(ImVec2(styled_text_size(cross.text).x + 16.0f, 44.0f));
    const Response x = kit::framed_button(Role("clear"), cross);
    note_control("×", x.rect);
    // kNoControl has to fail is_deck_control, since that check in draw() is what closes this
    // panel. The rest of the panel is still drawn in this frame, from the index and code passed
    // in.
    if (x.tapped) pad().selected_control = kNoControl;
    beside();
    if (plain_button(tr(lang(), "снять выделение", "clear selection"), p)) pad().selected_control = kNoControl;
  }

  void selected_control_row(std::uint8_t c, const std::string& code) {
    // The table is read without a check here; draw() opens the panel only for a valid index.
    label(std::string(tr(lang(), "выбрано", "selected")) + " · " + kDeckControlTable[c].label, 18.0f, p.strong);
    label(fill_in_order("{} {} · {}", {tr(lang(), "код кнопки", "button code"), code,
                                       tr(lang(), "нажмите кнопку на деке, чтобы увидеть её здесь",
                                          "press a button on the deck to see it here")}),
          11.5f, p.faint);
    clear_selection_row();
  }

  void assign_row(std::uint8_t c, const std::string& code) {
    if (primary_button(tr(lang(), "назначить бинд", "assign a bind"), p)) app.binds.bind_editor = bind_editor_for_control(c);
    beside();
    if (plain_button(tr(lang(), "записать с деки", "capture from deck"), p)) {
      // The editor is filled before the capture starts, so the capture begins with a new bind for
      // this control in place. Any bind being edited until then is replaced, as with the button
      // before.
      app.binds.bind_editor = bind_editor_for_control(c);
      start_bind_capture(app, now);
    }
    beside();
    const bool unbound = control_unbound(app.config.binds, code);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(10, 10));
    ImGui::GetWindowDrawList()->AddCircleFilled(at + ImVec2(5, 5), 4.5f, im_colour(unbound ? p.good : p.faint));
    // The word is drawn in both cases; only its colour and the dot tell whether the control is
    // free. A disabled bind also counts as taken.
    inline_label(tr(lang(), "свободна", "unbound"), 12.5f, unbound ? p.good : p.faint);
  }

  void bind_row(const Bind& b, const std::string& key) {
    // Several rows carry the same edit button, so each row needs a scope of its own key to keep
    // their ids apart.
    const ItemScope row(key);
    // The group makes the two lines one item, so the button lands beside both and not just beside
    // the second.
    ImGui::BeginGroup();
    label(b.name, 14.5f, b.enabled ? p.strong : p.muted);
    label(action_label(b.action, lang()), 12.5f, p.muted);
    ImGui::EndGroup();
    beside();
    if (plain_button(tr(lang(), "изменить", "edit"), p)) open_bind_editor(app, b);
  }

  void selection_frame(std::uint8_t c) {
    const std::string code = control_code_text(c);
    // A separate list of the matching binds, so the rows below do not depend on the config's own
    // vector staying unchanged while their buttons are handled.
    const std::vector<Bind> binds = find_bind_by_button_code(app.config.binds, code);
    card_frame(plain_card(p), [&](float) {
      selected_control_row(c, code);
      space(6);
      assign_row(c, code);
      if (binds.empty()) {
        label(tr(lang(), "на эту кнопку пока ничего не назначено", "nothing is assigned to this control yet"), 13.0f,
              p.faint);
        // This leaves only the lambda; card_frame still gets to finish the card.
        return;
      }
      space(4);
      const std::vector<std::string> keys = bind_row_keys(binds);
      // Keys and binds run in parallel, so bind_row_keys has to return one key for each bind, in
      // the same order.
      for (std::size_t i = 0; i < binds.size(); ++i) bind_row(binds[i], keys[i]);
    });
  }

  // ---- appearance and raw input ----

  void appearance_row() {
    // A reference, so the widgets edit the live settings. The deck was drawn earlier in this frame
    // and picks up a change in the next one.
    DeckViewCfg& v = app.deck_view;
    styled_label(sized_text(tr(lang(), "масштаб", "scale"), 13.0f, p.muted));
    beside();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The limits 0.6 and 1.4 are those deck_drawing_size clamps to; a wider range here would leave
    // dead travel at the ends of the slider.
    if (float_slider(Role("scale"), p, v.scale, 150.0f, 30.0f, 0.6f, 1.4f, 0.01f).changed)
      sync_and_save_config(app, now);
    note_control("scale slider", ImRect(at, at + ImVec2(150.0f, 30.0f)));
    // A flip waits for the next pause like a slider, so that a quit soon
    // after it still writes it.
    FlowRow row;
    bool flipped = switch_item(row, p, v.labels, tr(lang(), "подписи", "labels"), 16.0f, 13.0f);
    // |= evaluates its right side even when flipped is already true. With || the switches after a
    // flipped one would be skipped and vanish for that frame.
    flipped |= switch_item(row, p, v.glow, tr(lang(), "свечение", "glow"), 16.0f, 13.0f);
    flipped |= switch_item(row, p, v.sticks, tr(lang(), "стики", "sticks"), 16.0f, 13.0f);
    if (flipped) mark_save_due(app, now);
  }

  void deck_input_frame() {
    const InputFeed& feed = app.input.feed;
    card_frame(plain_card(p), [&](float) {
      styled_label(caption_text(tr(lang(), "ввод с деки", "deck input"), p.faint));
      for (const std::string& d : feed.input_device_names) label(d, 11.5f, p.muted);
      for (const std::string& n : feed.reader_notices) label(input_status_text(lang(), n), 12.5f, p.bad);
      // Side 0 is the left pad and 1 the right, the same order deck_drawing reads them in.
      for (int side = 0; side < 2; ++side) {
        const TrackpadView& v = feed.trackpad_view[side];
        label(trackpad_line(side ? 'R' : 'L', v, lang()), 11.0f, v.last_touch ? p.accent : p.faint);
      }
      char secs[32];
      if (const auto& k = app.binds.last_key_press) {
        // The buffer is shared with the gesture line below, which works because the text is copied
        // into a string before it is reused. Unlike the line in the live panel, this one does not
        // expire after 6 s, and it shows the code in decimal: 304 here, 0x130 there.
        std::snprintf(secs, sizeof secs, "%.1fs", seconds_since(k->at, now));
        label(std::string(tr(lang(), "последняя кнопка", "last button")) + ": " + k->label + " (" +
                  std::to_string(k->code) + ") · " + secs,
              11.0f, p.faint);
      }
      if (const auto& g = app.binds.last_gesture) {
        std::snprintf(secs, sizeof secs, "%.1fs", seconds_since(g->second, now));
        label(std::string(tr(lang(), "последний жест", "last gesture")) + ": " + gesture_label(g->first, lang()) +
                  " · " + secs,
              11.0f, p.faint);
      }
    });
  }

  // ---- the deck drawing ----

  void screen_texts(const DeckLayout& l, bool selected) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImRect& s = l.screen;
    const float sh = s.GetHeight();
    // Both margins are fractions of the screen's height, so the texts scale with the drawing: at
    // 360 pixels they are 36 at the sides and 32.4 at top and bottom.
    const ImRect in(s.Min + ImVec2(0.1f * sh, 0.09f * sh), s.Max - ImVec2(0.1f * sh, 0.09f * sh));
    const ImVec2 c = s.GetCenter();
    const bool fresh = status_fresh(app.link.computer_status.has_value(), app.link.status_received_at, now);
    dl->AddCircleFilled(in.Min + ImVec2(5, 5), 4.0f, im_colour(fresh ? p.good : p.bad));
    auto text = [&](std::string_view t, float size, Colour colour, ImVec2 pos, ImVec2 anchor) {
      StyledText st = sized_text(std::string(t), size, colour);
      draw_styled_text_at(dl, st, pos, anchor);
    };
    // The 16 pixels clear the status dot, whose right edge lies 9 pixels in.
    text(ellipsize(active_computer_name(app), 26), 0.045f * sh, p.muted, ImVec2(in.Min.x + 16, in.Min.y - 2), {0, 0});
    const bool live = app.link.pad_live;
    // The stream word reads the same in every language.
    text(live ? "live" : "monitor", 0.04f * sh, live ? p.good : p.faint, ImVec2(in.Max.x, in.Min.y - 2), {1, 0});
    text("vantilane", 0.13f * sh, p.strong, ImVec2(c.x, c.y - 0.09f * sh), {0.5f, 0.5f});
    // Both branches must be std::string for the conditional to compile. The temporary lives until
    // the call ends, so the string_view parameter stays valid.
    text(pad().active_pad ? pad().active_pad->name : std::string(tr(lang(), "пад не создан", "no pad")), 0.052f * sh,
         p.accent, ImVec2(c.x, c.y + 0.045f * sh), {0.5f, 0.5f});
    const BottomLine line = bottom_line(selected, app.input.feed.input_snapshot,
                                        !app.input.feed.input_device_names.empty(), lang());
    const float size = line.kind == BottomLineKind::Pressed ? 0.055f : 0.042f;
    const Colour colour = line.kind == BottomLineKind::AssignHint ? p.warn
                          : line.kind == BottomLineKind::Pressed  ? p.ink
                                                                  : p.faint;
    // The anchor's 1.0 hangs the text by its lower edge, so the larger size used for pressed names
    // grows upwards.
    text(line.text, size * sh, colour, ImVec2(c.x, in.Max.y - 0.02f * sh), {0.5f, 1.0f});
    kit::outline_inside(dl, s, p.line, 1.0f, 0);
  }

  void deck_drawing() {
    const DeckViewCfg& view = app.deck_view;
    const ImVec2 size = deck_drawing_size(ImGui::GetContentRegionAvail().x, view.scale);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Reserves the whole area in the layout first; everything after it is painted at absolute
    // positions inside it.
    ImGui::Dummy(size);
    const ImRect area(at, at + size);
    note_control("deck drawing", area);
    const float h = size.y;
    const DeckLayout l = layout_deck(area);
    const DeckColours dc = deck_colours(p.dark);
    const PadState& s = app.input.feed.input_snapshot;
    // The back buttons and the trackpad clicks are looked up here by key code; the other buttons
    // come from the bits of the input snapshot.
    const auto& held = app.binds.held_codes;
    const bool glow = view.glow;
    const std::uint8_t selected = pad().selected_control;
    // Taps are gathered here and applied at the end, so the whole drawing is painted with the
    // selection the frame began with.
    std::uint8_t tapped = kNoControl;
    auto hit = [&](std::uint8_t c) { control_hit(c, deck_control_rect(l, c), tapped); };
    auto bit = [&](std::uint32_t b) { return (s.buttons & b) != 0; };
    ImDrawList* dl = ImGui::GetWindowDrawList();

    draw_deck_backdrop(p, l, dc, h);
    screen_texts(l, is_deck_control(selected));

    draw_trigger(p, l.left_trigger, "LT", p.accent, "lt", s.lt, glow);
    hit(deck_control::LT);
    draw_trigger(p, l.right_trigger, "RT", p.accent, "rt", s.rt, glow);
    hit(deck_control::RT);
    // The masks are the bits pressed_names counts: 0x10 is bit 4, LB.
    draw_bumper(p.line, p.accent, l.left_bumper, "LB", bit(0x10), dc.key, p.muted, "lb");
    hit(deck_control::LB);
    draw_bumper(p.line, p.accent, l.right_bumper, "RB", bit(0x20), dc.key, p.muted, "rb");
    hit(deck_control::RB);
    draw_stick(p, bit(0x200), dc.key, "lstick", glow, l.left_stick, l.stick_radius, s.lx, s.ly, dc.stick_knob,
               dc.stick_shadow);
    // L3 and R3 share the sticks' squares and get no tap area of their own, so a tap here selects
    // the stick. Their presses show as the ring that draw_stick adds.
    hit(deck_control::LeftStick);
    draw_stick(p, bit(0x400), dc.key, "rstick", glow, l.right_stick, l.stick_radius, s.rx, s.ry, dc.stick_knob,
               dc.stick_shadow);
    hit(deck_control::RightStick);

    static constexpr const char* kArrows[] = {"\xee\x97\x98", "\xee\x97\x9b", "\xee\x97\x84", "\xee\x97\x88"};
    for (std::uint8_t i = 0; i < 4; ++i) {
      const std::uint8_t c = deck_control::DpadUp + i;
      // The four arrows, the control indices and the bits run in the same order: i = 2 is DpadLeft
      // with bit 0x2000.
      const bool down = bit(0x800u << i);
      // Makes a one-digit text, "4" to "7", as the animation's id. It holds only while these
      // indices stay below 10.
      const char key_id[2] = {static_cast<char>('0' + c), 0};
      const float t = press_animation("dpad", key_id, down);
      const ImRect r = dpad_key_rect(l, c);
      dl->AddRectFilled(r.Min, r.Max, im_colour(mix_colour(dc.key, p.accent, t)));
      kit::outline_inside(dl, r, down ? p.accent : p.line, 1.0f, 0);
      if (glow && down)
        dl->AddRect(r.Min - ImVec2(3.5f, 3.5f), r.Max + ImVec2(3.5f, 3.5f), im_colour(at_strength(p.accent, 0.35f)));
      draw_styled_text_at(dl, glyph_text(kArrows[i], down ? text_on_fill(kWhite, p.accent, p) : p.muted, 0.52f * r.GetHeight()), r.GetCenter(),
                          {0.5f, 0.5f});
      hit(c);
    }
    dl->AddCircleFilled(l.dpad, 0.012f * h, im_colour(dc.key));

    static constexpr std::uint8_t kFace[] = {deck_control::Y, deck_control::A, deck_control::X, deck_control::B};
    // Pairs with kFace by position: Y is 0x8, A 0x1, X 0x4 and B 0x2. Changing the order of one
    // list means changing the other.
    static constexpr std::uint32_t kFaceBits[] = {0x8, 0x1, 0x4, 0x2};
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t c = kFace[i];
      const char* name = kDeckControlTable[c].label;
      // The label doubles as the animation's id. The steam key and the back buttons use the kind
      // "key" too, so ids within it must differ or two keys would move as one.
      draw_key_button(p, name, bit(kFaceBits[i]), face_centre(l, c), l.face_radius, face_press_colour(c), dc.key, glow,
                      name);
      hit(c);
    }

    draw_trackpad(p, l.left_pad, "L", held.contains(289), dc.key, "ltp", glow,
                  pad_touch(app.input.feed.trackpad_view[0], now));
    hit(deck_control::LeftTrackpad);
    draw_trackpad(p, l.right_pad, "R", held.contains(290), dc.key, "rtp", glow,
                  pad_touch(app.input.feed.trackpad_view[1], now));
    hit(deck_control::RightTrackpad);

    draw_key_button(p, "\xee\xa3\xa9", bit(0x40), l.view, l.view_radius, p.accent, dc.key, glow, "view");
    hit(deck_control::View);
    draw_key_button(p, "\xee\x97\x92", bit(0x80), l.menu, l.view_radius, p.accent, dc.key, glow, "menu");
    hit(deck_control::Menu);

    {
      const bool down = bit(0x100);
      const float t = press_animation("key", "steam", down);
      dl->AddRectFilled(l.steam.Min, l.steam.Max, im_colour(mix_colour(dc.key, p.accent, t)));
      kit::outline_inside(dl, l.steam, down ? p.accent : dc.body_outline, 1.0f, 0);
      draw_styled_text_at(dl, sized_text("steam", 0.023f * h, down ? text_on_fill(kWhite, p.accent, p) : p.muted), l.steam.GetCenter(),
                          {0.5f, 0.5f});
      hit(deck_control::Steam);
    }
    // This key has no index in deck_control, so it is painted without a press state or a tap area.
    dl->AddRectFilled(l.quick_access.Min, l.quick_access.Max, im_colour(dc.key));
    kit::outline_inside(dl, l.quick_access, dc.body_outline, 1.0f, 0);
    draw_styled_text_at(dl, sized_text("•••", 0.02f * h, p.muted), l.quick_access.GetCenter(), {0.5f, 0.5f});

    // Matches l.back by position, L4, L5, R4, R5, which is why the codes are not in ascending
    // order: 706 belongs to L5 and 705 to R4.
    static constexpr std::uint16_t kBackCodes[] = {704, 706, 705, 707};
    for (std::size_t i = 0; i < l.back.size(); ++i) {
      const auto& [c, r] = l.back[i];
      const char* name = kDeckControlTable[c].label;
      const bool down = held.contains(kBackCodes[i]);
      const float t = press_animation("key", name, down);
      dl->AddRectFilled(r.Min, r.Max, im_colour(mix_colour(dc.key, p.accent, t)));
      kit::outline_inside(dl, r, down ? p.accent : dc.body_outline, 1.0f, 0);
      if (view.labels)
        draw_styled_text_at(dl, sized_text(name, 0.02f * h, down ? text_on_fill(kWhite, p.accent, p) : p.faint), r.GetCenter(), {0.5f, 0.5f});
      hit(c);
    }
    if (view.labels) {
      // One and a half radii below the centre puts the caption outside the stick's disc and its
      // shadow.
      const float dy = 1.5f * l.stick_radius;
      draw_styled_text_at(dl, sized_text("L3", 0.021f * h, p.faint), l.left_stick + ImVec2(0, dy), {0.5f, 0.5f});
      draw_styled_text_at(dl, sized_text("R3", 0.021f * h, p.faint), l.right_stick + ImVec2(0, dy), {0.5f, 0.5f});
    }
    if (is_deck_control(selected)) {
      const ImRect r = deck_control_rect(l, selected);
      dl->AddRect(r.Min - ImVec2(5, 5), r.Max + ImVec2(5, 5), im_colour(p.accent), 0, 0, 2.0f);
    }
    hit(deck_control::Touchscreen);
    // With no tap this is still kNoControl and the earlier selection stays. After a tap the panel
    // below opens in this frame, while the outline and the hint on the drawn screen follow in the
    // next.
    if (is_deck_control(tapped)) pad().selected_control = tapped;
  }

  void draw() {
    page_header(p.strong, p.muted, tr(lang(), "геймпад", "gamepad"),
                tr(lang(), "нажмите любую кнопку на рисунке, чтобы назначить на неё бинд.",
                   "tap any control in the drawing to bind it."));
    const std::vector<PadInfo> pads = app.link.computer_status ? app.link.computer_status->pads : std::vector<PadInfo>{};
    card_frame(plain_card(p), [&](float) {
      pad_status_row(pads);
      // Checked after the status row, so deleting the pad there brings up the creation form in the
      // same frame. The return ends just this card.
      if (pad().active_pad) return;
      space(8);
      pad_kind_row();
      pad_create_row();
    });
    space(10);
    card_frame(plain_card(p), [&](float) {
      live_panel();
      label(fill_in_order("{} {} · {}", {tr(lang(), "устройств ввода", "input devices"),
                                         std::to_string(app.input.feed.input_device_names.size()),
                                         app.link.pad_live ? tr(lang(), "стики и кнопки рисуются вживую",
                                                                "sticks and buttons are live")
                                                           : tr(lang(), "нажатия только подсвечиваются",
                                                                "presses are only highlighted")}),
            11.0f, p.faint);
    });
    space(10);
    deck_drawing();
    // Read again after deck_drawing, which may have changed it a moment ago.
    if (is_deck_control(pad().selected_control)) {
      space(10);
      selection_frame(pad().selected_control);
    }
    space(10);
    card_frame(plain_card(p), [&](float) {
      styled_label(caption_text(tr(lang(), "вид", "appearance"), p.faint));
      space(2);
      appearance_row();
    });
    // Notices alone are enough to show the card, so a reader's message is visible even when no
    // device could be opened.
    if (!app.input.feed.input_device_names.empty() || !app.input.feed.reader_notices.empty()) {
      space(8);
      deck_input_frame();
    }
  }
};

}  // namespace

void draw_gamepad_page(DeckApp& app, const Palette& p, Instant now) { GamepadPage{app, p, now}.draw(); }

}  // namespace vtl
