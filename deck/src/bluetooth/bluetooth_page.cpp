/*
 * Draws the Bluetooth page: the adapter card on top, then one card per device. Drawing reads
 * app.bt and records taps in a BluetoothTaps, which draw_bluetooth_page carries out once both
 * parts are done. That order matters because sending an action edits the held status, whose device
 * list the drawing loop walks. The same frame function also starts due polls and asks for the next
 * repaint.
 */
#include "bluetooth/bluetooth_page.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "app/top_bar.hpp"
#include "app/window.hpp"
#include "bluetooth/bluetooth.hpp"
#include "bluetooth/bluetooth_model.hpp"
#include "link/computer_link.hpp"
#include "pages/page_kit.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

// The adapter spinner appears for these actions alone, so an action added to the adapter buttons
// has to be listed here too.
constexpr const char* kAdapterActions[] = {"scan", "scan_off", "power_on", "power_off", "power_cycle"};

StyledText mono_text(std::string text, float size, Colour c) {
  StyledText t = sized_text(std::move(text), size, c);
  t.family = FontFamily::Monospace;
  return t;
}

// A kit button under `role`, noted under `note` (its label when empty); true
// when tapped (the page's tap rule: the button pressed keeps its release
// when a changing list moved it).
bool page_button(Role role, const std::string& label, bool filled, const Palette& p,
                 const std::string& note = {}) {
  const Response r = filled ? filled_button(role, label, p.accent, p.radius) : themed_button(role, label, p);
  note_control(note.empty() ? label : note, r.rect);
  return r.tapped;
}

// A device button's role: what its tap does to the device.
std::string device_role(const BluetoothTap& tap) {
  // A send uses its action as the role, so "remove", which really removes, is distinct from "ask
  // remove", which merely opens the question.
  switch (tap.kind) {
    case BluetoothTap::Kind::Send: return tap.action;
    case BluetoothTap::Kind::AskRemove: return "ask remove";
    case BluetoothTap::Kind::CancelRemove: return "keep";
  }
  return {};
}

void chip(FlowRow& row, const std::string& text, Colour c) {
  // The row is told the width before the chip is drawn, so that it can wrap first; the extra 8 is
  // room beyond the text button's width.
  row.next(button_width(text, 12) + 8);
  tinted_chip(text, c);
}

void draw_bluetooth_header(const DeckApp& app, const Palette& p, float inner, BluetoothTaps& taps) {
  // Taken before anything is drawn, while the cursor is still at the card's left edge; the refresh
  // button is aligned to it.
  const float right = ImGui::GetCursorScreenPos().x + inner;
  ImGui::BeginGroup();
  styled_label(caption_text(tr(app.lang, "адаптер", "adapter"), p.faint));
  if (app.bt.in_flight || app.bt.pending) {
    ImGui::SameLine();
    spinner(p.accent, 14);
  }
  right_aligned("bt-refresh", right, [&] {
    if (page_button(Role("refresh"), tr(app.lang, "обновить", "refresh"), false, p)) taps.refresh = true;
  });
  ImGui::EndGroup();
}

void draw_bluetooth_adapter_state(const DeckApp& app, const BluetoothStatus& s, const Palette& p) {
  FlowRow row;
  const StyledText adapter = mono_text(s.adapter, 12, p.muted);
  row.next(styled_text_size(adapter).x);
  styled_label(adapter);
  if (s.powered)
    chip(row, tr(app.lang, "включён", "on"), p.good);
  else
    chip(row, tr(app.lang, "выключен", "off"), p.faint);
  if (s.discovering) chip(row, tr(app.lang, "идёт поиск", "scanning"), p.accent);
}

void draw_bluetooth_adapter_actions(const DeckApp& app, const BluetoothStatus& s, const Palette& p,
                                    BluetoothTaps& taps) {
  const UiLang lang = app.lang;
  FlowRow row;
  // An empty address in the send addresses the adapter itself. `action` doubles as the button's
  // role.
  auto button = [&](const char* label, bool filled, const char* action) {
    row.next(button_width(label, 15));
    if (page_button(Role(action), label, filled, p)) taps.send = BluetoothTaps::Send{action, ""};
  };
  // Scan and power are toggles: just the button that leaves the current state is offered, and the
  // scan button is filled only while no scan runs.
  if (s.discovering)
    button(tr(lang, "остановить поиск", "stop scanning"), false, "scan_off");
  else
    button(tr(lang, "искать устройства", "scan for devices"), true, "scan");
  if (s.powered)
    button(tr(lang, "выключить bluetooth", "bluetooth off"), false, "power_off");
  else
    button(tr(lang, "включить bluetooth", "bluetooth on"), false, "power_on");
  button(tr(lang, "перезагрузить", "power cycle"), false, "power_cycle");
  const auto& pending = app.bt.pending;
  // A pending device action has an address and shows its spinner on the device's card instead.
  if (pending && pending->address.empty())
    for (const char* a : kAdapterActions)
      if (pending->action == a) {
        row.next(16);
        spinner(p.accent, 16);
        break;
      }
}

void draw_adapter_card(const DeckApp& app, const Palette& p, bool online, BluetoothTaps& taps) {
  const UiLang lang = app.lang;
  card_frame(plain_card(p), [&](float inner) {
    draw_bluetooth_header(app, p, inner, taps);
    const auto& s = app.bt.status;
    // No status yet and a status without an adapter get the same message.
    if (s && s->available) {
      draw_bluetooth_adapter_state(app, *s, p);
      draw_bluetooth_adapter_actions(app, *s, p, taps);
      if (s->discovering)
        small_label(tr(lang, "держите устройство рядом и включите на нём режим сопряжения — оно появится в списке само.",
                       "hold the device nearby and put it in pairing mode — it will appear in the list by itself."),
                    p.faint);
    } else {
      small_label(tr(lang, "bluetooth на компьютере недоступен; проверьте bluez и адаптер.",
                     "bluetooth is unavailable on the computer; check bluez and the adapter."),
                  p.muted);
    }
    // Being offline hides the stored error, as the lost connection already explains it. Online
    // errors are cut with a limit of 220 to keep the card small.
    if (!online)
      small_label(tr(lang, "нет связи с компьютером — это список с прошлого раза.",
                     "no connection to the computer — this is the last list."),
                  p.muted);
    else if (!app.bt.error.empty())
      styled_label(sized_text(ellipsize(app.bt.error, 220), 12, p.muted), true);
  });
}

void draw_bluetooth_device_badges(const DeviceCardView& v, const Palette& p, UiLang lang) {
  FlowRow row;
  const StyledText address = mono_text(v.address, 10.5f, p.faint);
  row.next(styled_text_size(address).x);
  styled_label(address);
  for (const BadgeView& b : v.badges) chip(row, b.text, b.colour);
  if (v.working) {
    row.next(14);
    spinner(p.accent, 14);
    chip(row, tr(lang, "выполняется…", "working…"), p.accent);
  }
  // Colour and text of the signal are set together by device_card_view, so the colour alone tells
  // whether there is one.
  if (v.signal_colour) {
    const StyledText g = glyph_text(glyph_utf8(0xE202), *v.signal_colour, 13);
    const StyledText t = sized_text(v.signal_text, 10.5f, p.faint);
    // Icon, 4 px gap and text are measured as one piece, so the row can't break between them; the
    // group makes them one item.
    row.next(styled_text_size(g).x + 4 + styled_text_size(t).x);
    ImGui::BeginGroup();
    styled_label(g);
    ImGui::SameLine(0, 4);
    styled_label(t);
    ImGui::EndGroup();
  }
}

// One device card's body: glyph, name and badges, and the buttons laid
// from the right edge leftwards.
void draw_bluetooth_devices(const DeviceCardView& v, const Palette& p, UiLang lang, float inner,
                            BluetoothTaps& taps) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  float buttons = 0;
  // Each button counts with a gap, so widths 100 and 80 with a gap of 8 reserve 196 px.
  for (const DeviceButton& b : v.buttons) buttons += button_width(b.label, 15) + gap;
  styled_label(glyph_text(glyph_utf8(v.glyph), v.glyph_colour, 24));
  ImGui::SameLine();
  // With 600 px inside, 40 taken by the glyph and its spacing and 196 by the buttons, 364 remain
  // for the text. The floor of 80 keeps the name readable in a narrow card, where the column may
  // then reach under the buttons.
  width_column(std::max(80.0f, inner - (ImGui::GetCursorScreenPos().x - start.x) - buttons), [&] {
    styled_label(sized_text(v.name, 16, p.strong));
    draw_bluetooth_device_badges(v, p, lang);
  });
  // Saved because placing the buttons moves the cursor back up to the card's first line.
  const ImVec2 after = ImGui::GetCursorScreenPos();
  float x = start.x + inner;
  for (const DeviceButton& b : v.buttons) {
    // Steps left from the right edge: with the edge at 610, widths 100 and 80 and a gap of 8, the
    // buttons start at 510 and 422. The width must be measured with the same arguments as in the
    // sum above.
    x -= button_width(b.label, 15);
    ImGui::SetCursorScreenPos(ImVec2(x, start.y));
    if (page_button(Role(device_role(b.tap)), b.label, b.filled, p, b.label + ":" + v.address)) {
      switch (b.tap.kind) {
        case BluetoothTap::Kind::Send: taps.send = BluetoothTaps::Send{b.tap.action, v.address}; break;
        case BluetoothTap::Kind::AskRemove: taps.confirm_remove = std::optional<std::string>(v.address); break;
        // Outer set, inner empty: close the question. Assigning a bare nullopt would clear the
        // outer value and read as no tap.
        case BluetoothTap::Kind::CancelRemove: taps.confirm_remove = std::optional<std::string>(); break;
      }
    }
    x -= gap;
  }
  ImGui::SetCursorScreenPos(after);
  // ImGui grows the surrounding bounds through items, not through cursor moves, so an empty item
  // follows the jump.
  ImGui::Dummy(ImVec2(0, 0));
}

void draw_device_list(const DeckApp& app, const Palette& p, BluetoothTaps& taps) {
  const UiLang lang = app.lang;
  const auto& s = app.bt.status;
  if (!s || s->devices.empty()) {
    ImGui::Dummy(ImVec2(0, 8));
    card_frame(plain_card(p), [&](float) {
      small_label(tr(lang, "устройств пока нет. включите bluetooth и нажмите «искать устройства».",
                     "no devices yet. turn bluetooth on and press “scan for devices”."),
                  p.muted);
    });
    return;
  }
  for (const BluetoothDevice& d : s->devices) {
    ImGui::Dummy(ImVec2(0, 8));
    // Built anew each frame from the held status, so a changed state or pending action shows
    // without further bookkeeping.
    const DeviceCardView v = device_card_view(app.bt, d, p, lang);
    CardLook look;
    look.fill = p.card;
    look.border = d.connected ? at_strength(p.good, 0.45f) : p.line;
    look.radius = corner_rule_a(p.radius);
    look.margin = ImVec4(14, 14, 14, 14);
    // Cards repeat the same button labels; scoping by address keeps their ids apart, also when the
    // list order changes.
    const ItemScope scope(d.address);
    card_frame(look, [&](float inner) { draw_bluetooth_devices(v, p, lang, inner, taps); });
    if (d.blocked)
      small_label(tr(lang, "устройство заблокировано в bluez — сначала разблокируйте его в системе.",
                     "the device is blocked in bluez — unblock it in the system first."),
                  p.muted);
  }
}

}  // namespace

void draw_bluetooth_page(DeckApp& app, const Palette& p, Instant now) {
  page_header(p.strong, p.muted, "bluetooth",
              tr(app.lang, "наушники, клавиатуры и другие устройства компьютера.",
                 "headphones, keyboards and other devices of the computer."));
  const bool online = active_computer_online(app, now);
  // Polls before drawing, so the header spinner already shows the request in this frame. Offline
  // nothing is due and the last list stays on view.
  if (bluetooth_poll_due(app.bt, online, now)) refresh_bluetooth_state(app, now);
  // Without input no new frame would come, and the poll check runs only when the page is drawn.
  request_repaint_after(static_cast<int>(bluetooth_repaint_after(app.bt).count()));
  BluetoothTaps taps;
  draw_adapter_card(app, p, online, taps);
  draw_device_list(app, p, taps);
  apply_bluetooth_taps(app, taps, now);
}

}  // namespace vtl
