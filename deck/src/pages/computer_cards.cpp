/*
 * Draws the active computer's card, its status tiles, the input group command and the power
 * section. The card and the tiles first gather what they show into a ComputerCardView; separate
 * functions turn that into texts and colours without drawing, and the draw functions lay these
 * out. Taps on the card's buttons act on the app right away. The power section gets the app as
 * const and returns its taps in a PowerFrame for the caller to carry out.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "pages/computer_cards.hpp"
#include "screen/screen_model.hpp"

#include <algorithm>

#include "gamepad/gamepad.hpp"
#include "link/computer_link.hpp"
#include "link/power.hpp"
#include "pages/page_kit.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

std::string count_of(std::uint64_t n, const char* what) { return std::to_string(n) + " " + what; }

StyledText strong_text(std::string text, float size, Colour c) {
  StyledText t = sized_text(std::move(text), size, c);
  t.strong = true;
  return t;
}

}  // namespace

// The status is a pointer into app.link, not a copy, so the view is meant for one draw and must
// not outlive that status. It is set only when a status is held. Online is a separate check, so a
// view may carry a status and still be offline.
ComputerCardView computer_card_view(const DeckApp& app, Instant now) {
  ComputerCardView v;
  v.online = active_computer_online(app, now);
  v.name = active_computer_name(app);
  if (app.link.computer_status) {
    v.status = &*app.link.computer_status;
    v.monitor_running = v.status->monitor.running;
    v.monitor_width = v.status->monitor.width;
    v.monitor_height = v.status->monitor.height;
  }
  v.pad_live = app.link.pad_live;
  v.unread = app.notes.unread_count;
  v.binds = app.config.binds.size();
  v.lang = app.lang;
  return v;
}

// With a daemon version "1.4", two pads and viiper running, this reads "1.4 · connected · viiper
// on · 2 pads". Without a status there is nothing to list and one sentence stands in.
std::string computer_status_line(const ComputerCardView& v) {
  if (!v.status)
    return tr(v.lang, "компьютер не выбран или выключен", "no computer selected or it is offline");
  const DaemonStatus& s = *v.status;
  return s.version + " · " + (v.online ? tr(v.lang, "связь есть", "connected") : tr(v.lang, "нет связи", "offline")) +
         " · viiper " + (s.viiper.running ? "on" : "off") + " · " + count_of(s.pads.size(), tr(v.lang, "падов", "pads"));
}

std::vector<ColouredText> computer_card_labels(const ComputerCardView& v, const Palette& p) {
  std::vector<ColouredText> out;
  if (v.online)
    out.push_back({tr(v.lang, "онлайн", "online"), p.good});
  else
    out.push_back({tr(v.lang, "офлайн", "offline"), p.bad});
  // The pad count needs the daemon's status and is left out without one; binds come from the
  // deck's own config and are always shown.
  if (v.status) out.push_back({count_of(v.status->pads.size(), tr(v.lang, "падов", "pads")), p.faint});
  out.push_back({count_of(v.binds, tr(v.lang, "биндов", "binds")), p.faint});
  return out;
}

std::array<StatusTile, 5> computer_status_tiles(const ComputerCardView& v, const Palette& p) {
  const ColouredText off{tr(v.lang, "выкл", "off"), p.faint};
  const ColouredText none{"—", p.faint};
  std::array<StatusTile, 5> t;
  t[0] = {"gamepad", v.pad_live ? ColouredText{tr(v.lang, "в эфире", "live"), p.good} : off};
  t[1] = {"screen", v.monitor_running ? ColouredText{std::to_string(v.monitor_width) + "×" +
                                                         std::to_string(v.monitor_height),
                                                     p.good}
                                      : off};
  // A dash says that no status is held, while "off" is what the daemon itself reported.
  if (!v.status)
    t[2] = {"viiper", none};
  else
    t[2] = {"viiper", v.status->viiper.running ? ColouredText{v.status->viiper.version, p.good} : off};
  t[3].label = tr(v.lang, "home assistant", "home assistant");
  if (!v.status)
    t[3].value = none;
  else if (v.status->ha.connected)
    t[3].value = {std::to_string(v.status->ha.entities), p.good};
  else if (v.status->ha.configured)
    t[3].value = {tr(v.lang, "нет связи", "offline"), p.faint};
  else
    t[3].value = {tr(v.lang, "не настроен", "not set"), p.faint};
  t[4] = {tr(v.lang, "уведомления", "notifications"), {std::to_string(v.unread), v.unread == 0 ? p.faint : p.warn}};
  return t;
}

namespace {

void draw_computer_card_title(const ComputerCardView& v, const Palette& p) {
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  // Drawing into the window's draw list takes up no room, so this 16 × 28 item holds the place and
  // the name follows it. The 6 × 6 mark sits at its centre, 8 across and 14 down.
  ImGui::Dummy(ImVec2(16, 28));
  const ImVec2 c = pos + ImVec2(8, 14);
  ImGui::GetWindowDrawList()->AddRectFilled(c - ImVec2(3, 3), c + ImVec2(3, 3), im_colour(v.online ? p.good : p.bad));
  ImGui::SameLine();
  styled_label(strong_text(v.name, 28, p.strong));
}

void draw_computer_card_buttons(DeckApp& app, const ComputerCardView& v, const Palette& p, Instant now) {
  const UiLang lang = app.lang;
  const bool pad_tap = primary_button(
      Role("gamepad"), v.pad_live ? tr(lang, "выключить геймпад", "gamepad off") : tr(lang, "включить геймпад", "gamepad on"), p);
  ImGui::SameLine();
  const bool screen_tap = plain_button(
      Role("screen"), v.monitor_running ? tr(lang, "остановить экран", "screen off") : tr(lang, "запустить экран", "screen on"), p);
  ImGui::SameLine();
  const bool computers_tap = plain_button(Role("computers"), tr(lang, "компьютеры", "computers"), p);

  // Taps are acted on once the whole row is drawn, so its labels all come from the same state.
  if (pad_tap) set_gamepad_live(app, !app.link.pad_live, now);
  if (screen_tap) {
    // Whether to stop or start is decided by the monitor's state asked for now, not by the view
    // the label was made from; the start request is built from the same reading.
    const MonitorStatus monitor = current_monitor_status(app);
    if (monitor.running) {
      request_screen_stop(app, now);
    } else {
      request_screen_start(app, monitor_start_request(app.stream_form, monitor), now);
    }
  }
  if (computers_tap) open_page(app, Page::Computers, now);
}

}  // namespace

namespace {
// The x where the content ends on the screen; a negative width means all the room left. With the
// cursor at 100 and a width of 300 this is 400. It depends on the cursor, so call it before
// drawing moves that.
float right_edge(float width) {
  return ImGui::GetCursorScreenPos().x + (width >= 0 ? width : ImGui::GetContentRegionAvail().x);
}
}  // namespace

void draw_computer_card(DeckApp& app, const Palette& p, Instant now, float width) {
  const ComputerCardView v = computer_card_view(app, now);
  const float right = right_edge(width);
  const float top = ImGui::GetCursorScreenPos().y;
  // The group makes title, status line and buttons one item, so what the caller draws next follows
  // the whole block.
  ImGui::BeginGroup();
  draw_computer_card_title(v, p);
  styled_label(sized_text(computer_status_line(v), 11, p.muted));
  vspace(8);
  draw_computer_card_buttons(app, v, p, now);
  ImGui::EndGroup();

  // The labels run leftwards from the right edge, binds first.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  float x = right;
  const auto labels = computer_card_labels(v, p);
  // With the right edge at 800 and widths of 60, 50 and 40, the last label starts at 760, the
  // middle one at 702 and the first at 634. They go to the draw list and leave the layout cursor
  // alone.
  for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
    const StyledText t = sized_text(it->text, 11, it->colour);
    x -= styled_text_size(t).x;
    draw_styled_text(dl, t, ImVec2(x, top));
    x -= 8;
  }
}

void draw_computer_status_tiles(const DeckApp& app, const Palette& p, Instant now, float width) {
  const ComputerCardView v = computer_card_view(app, now);
  const float right = right_edge(width);
  bool first = true;
  for (const StatusTile& tile : computer_status_tiles(v, p)) {
    // A tile is as wide as the wider of its label and its value.
    const float w = std::max(styled_text_size(sized_text(tile.label, 10.5f, p.faint)).x,
                             styled_text_size(sized_text(tile.value.text, 15, tile.value.colour)).x);
    if (!first) {
      ImGui::SameLine(0, 0);
      // Wrap onto the next line when the tile would cross the card's edge.
      if (ImGui::GetCursorScreenPos().x + w > right) ImGui::NewLine();
    }
    first = false;
    ImGui::BeginGroup();
    styled_label(sized_text(tile.label, 10.5f, p.faint));
    styled_label(sized_text(tile.value.text, 15, tile.value.colour));
    ImGui::EndGroup();
    ImGui::SameLine(0, 0);
    // The gap of 26 is an item of its own after the tile. The next SameLine continues behind it,
    // and the width test leaves out the gap that follows a tile, so the last one may reach right
    // up to the edge.
    ImGui::Dummy(ImVec2(26, 1));
  }
}

void draw_input_group_command(DeckApp& app, const Palette& p, Instant now) {
  // One constant is both shown and copied, so the two cannot differ. $USER stays as text for the
  // shell that runs the command to fill in.
  static constexpr const char* kCommand = "sudo usermod -aG input $USER";
  styled_label(sized_text(kCommand, 12.5f, p.strong));
  ImGui::SameLine();
  if (plain_button(Role("copy command"), tr(app.lang, "копировать", "copy"), p)) {
    ImGui::SetClipboardText(kCommand);
    show_toast(app, tr(app.lang, "команда скопирована", "command copied"), ToastKind::Info, now);
  }
}

PowerFrame draw_computer_power_section(const DeckApp& app, const Palette& p, Instant now) {
  const UiLang lang = app.lang;
  PowerFrame frame;
  card_frame(plain_card(p), [&](float inner) {
    const float right = ImGui::GetCursorScreenPos().x + inner;
    styled_label(caption_text(tr(lang, "питание", "power"), p.faint));
    if (!active_computer_online(app, now))
      right_aligned("offline", right, [&] {
        styled_label(sized_text(tr(lang, "нет связи с компьютером", "the computer is offline"), 12, p.warn));
      });
    ImGui::Dummy(ImVec2(0, 6));
    // While an action waits for its answer, the question takes the place of the action buttons.
    // The return leaves only the card's lambda; the frame filled here still reaches the caller.
    if (const auto pending = app.link.pending_power_action) {
      const PowerActionInfo& info = power_action_info(*pending);
      styled_label(strong_text(std::string(tr(lang, "точно", "really")) + " " + tr(lang, info.ru, info.en) + "?", 17,
                               p.strong));
      if (primary_button(Role("confirm"), tr(lang, "да, выполнить", "yes, do it"), p)) frame.run_now = *pending;
      ImGui::SameLine();
      if (plain_button(Role("cancel"), tr(lang, "отмена", "cancel"), p)) frame.cancel = true;
      return;
    }
    // A fifth of the card, but at least 104: an inner width of 600 gives 120, while 400 would give
    // 80 and is raised to 104.
    const float cell = std::max(inner / 5.0f, 104.0f);
    bool first = true;
    for (const PowerAction action : kPowerActions) {
      const PowerActionInfo& info = power_action_info(action);
      if (!first) ImGui::SameLine(0, 0);
      first = false;
      // The buttons in the loop share the role "run"; the scope named after the action tells them
      // apart.
      ItemScope scope(info.wire);
      ImGui::BeginGroup();
      const float x0 = ImGui::GetCursorPosX();
      std::string glyph;
      append_utf8(glyph, info.glyph);
      const StyledText g = glyph_text(glyph, info.bad_colour ? p.bad : p.muted, 24);
      // Centres the glyph: 24 wide in a cell of 120, it starts 48 in.
      ImGui::SetCursorPosX(x0 + (cell - styled_text_size(g).x) * 0.5f);
      styled_label(g);
      ImGui::Dummy(ImVec2(0, 2));
      const char* label = tr(lang, info.ru, info.en);
      const float bw = styled_text_size(sized_text(label, 15, p.ink)).x + 2 * ImGui::GetStyle().FramePadding.x;
      // The button's width is worked out ahead from its label and padding. One wider than the cell
      // starts at the cell's left edge instead of reaching into the one before.
      ImGui::SetCursorPosX(x0 + std::max(0.0f, (cell - bw) * 0.5f));
      // The condition picks the field to fill: an action that asks first comes back as ask,
      // another as run_now, so nothing is run from here.
      if (plain_button(Role("run"), label, p)) (info.asks_first ? frame.ask : frame.run_now) = action;
      ImGui::SetCursorPosX(x0);
      // An item without height stretches the group to the full cell, so the next cell starts
      // exactly one cell further on, however short the label.
      ImGui::Dummy(ImVec2(cell, 0));
      ImGui::EndGroup();
    }
  });
  return frame;
}

}  // namespace vtl
