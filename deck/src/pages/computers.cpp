/*
 * Draws the computers page in immediate mode: widgets record what was tapped in one Taps value,
 * and draw_computers_page acts on it outside the loops that walk the lists. Switching and
 * forgetting are applied right after the paired cards, the remaining taps at the end of the frame.
 * Choosing a found computer does not go through Taps: it fills the pairing fields in app.link and
 * opens the form, which is drawn later in the same frame. The form's text, its message and the
 * in-flight flags live in app.link, so they persist between frames while Taps starts empty each
 * time.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "pages/computers.hpp"

#include <misc/cpp/imgui_stdlib.h>

#include <optional>
#include <string>

#include "link/active_computer.hpp"
#include "link/computer_link.hpp"
#include "link/computers.hpp"
#include "pages/page_kit.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

// One frame's taps. The ids are held as own copies rather than references into config.hosts, so
// they stay valid while the host list is being changed.
struct Taps {
  bool toggle_form = false;
  bool scan = false;
  std::optional<std::string> switch_to;
  std::optional<std::string> forget;
  bool connect = false;
  bool cancel = false;
  bool settings = false;
};

StyledText strong_text(std::string text, float size, Colour c) {
  StyledText t = sized_text(std::move(text), size, c);
  t.strong = true;
  return t;
}


// Assigns its two flags straight from the buttons and changes no state itself. The scan button
// stays drawn while a scan is in flight; the spinner only appears beside it.
void draw_computers_header(DeckApp& app, const Palette& p, Taps& taps) {
  const UiLang lang = app.lang;
  taps.toggle_form = primary_button(Role("add computer"), tr(lang, "+ добавить компьютер", "+ add computer"), p);
  ImGui::SameLine();
  taps.scan = plain_button(Role("scan"), tr(lang, "искать в сети", "scan the network"), p);
  if (app.link.scan_in_flight) {
    ImGui::SameLine();
    spinner(p.accent, 18);
    ImGui::SameLine();
    styled_label(sized_text(tr(lang, "ищу…", "scanning…"), 13, p.muted));
  }
  ImGui::SameLine();
  styled_label(sized_text(app.config.device_name + " · " + language_name(lang), 11.5f, p.faint));
  vspace(8);
}

void draw_no_computers_card(const DeckApp& app, const Palette& p) {
  card_frame(plain_card(p), [&](float) {
    styled_label(strong_text(tr(app.lang, "пока нет ни одного компьютера", "no computers yet"), 18, p.strong));
    styled_label(sized_text(tr(app.lang, "запустите vtl-daemon на компьютере и нажмите «искать в сети».",
                               "run vtl-daemon on the computer and press “scan the network”."),
                            13.5f, p.muted),
                 true);
  });
  vspace(8);
}

// Only the active computer gets a chip, because a status is held for that one alone; for the
// others nothing is claimed about being online or offline.
void draw_paired_computer_title(const DeckApp& app, const Palette& p, const HostConfig& h, bool active, Instant now) {
  styled_label(strong_text(h.name, 19, p.strong));
  if (!active) return;
  ImGui::SameLine();
  if (paired_computer_online(app, h, now))
    tinted_chip(tr(app.lang, "активен", "active"), p.good);
  else
    tinted_chip(tr(app.lang, "офлайн", "offline"), p.warn);
}

void draw_paired_computer_details(const DeckApp& app, const Palette& p, const HostConfig& h) {
  styled_label(sized_text(h.url, 12, p.muted));
  if (h.pad)
    styled_label(sized_text(std::string(tr(app.lang, "пад", "pad")) + " " + pad_kind_label(h.pad->kind) + " · " +
                                h.pad->name,
                            12, p.faint));
  // Zero means there is no time to show, so the line is left out instead of giving an age counted
  // from the epoch.
  if (h.last_seen_ms != 0) styled_label(sized_text(time_ago_text(h.last_seen_ms, app.lang), 11, p.faint));
}

void draw_paired_computers(DeckApp& app, const Palette& p, Instant now, Taps& taps) {
  // Lives outside the loop so that the same object hands out the key of each card in turn. The
  // cards reuse the roles "forget" and "switch", and the scope opened with that key tells their
  // buttons apart.
  ItemKeys seen;
  for (const HostConfig& h : app.config.hosts) {
    const bool active = app.config.active_host == h.id;
    CardLook look = plain_card(p);
    if (active) {
      look.border = at_strength(p.accent, 0.7f);
      look.border_width = 1.5f;
    }
    const ItemScope scope(seen.next(h.id));
    card_frame(look, [&](float inner) {
      // Taken before anything is drawn, while the cursor is still at the content's left edge: a
      // left edge of 40 and an inner width of 600 give 640, the line the buttons are aligned to.
      const float right = ImGui::GetCursorScreenPos().x + inner;
      ImGui::BeginGroup();
      draw_paired_computer_title(app, p, h, active, now);
      draw_paired_computer_details(app, p, h);
      ImGui::EndGroup();
      right_aligned("actions", right, [&] {
        // The active computer can be forgotten but not switched to, and the others can be switched
        // to but not forgotten. The tap is only noted here: acting on it could change config.hosts
        // while the loop still holds a reference into it.
        if (active) {
          if (plain_button(Role("forget"), tr(app.lang, "забыть", "forget"), p)) taps.forget = h.id;
          ImGui::SameLine();
          tinted_chip(tr(app.lang, "выбран", "selected"), p.accent);
        } else if (primary_button(Role("switch"), tr(app.lang, "переключиться", "switch"), p)) {
          taps.switch_to = h.id;
        }
      });
    });
    vspace(8);
  }
}

void draw_found_computers(DeckApp& app, const Palette& p) {
  LinkState& l = app.link;
  if (l.found_computers.empty()) return;
  vspace(4);
  styled_label(caption_text(tr(app.lang, "найдено в сети", "found on the network"), p.faint));
  vspace(4);
  CardLook look = plain_card(p);
  look.fill = p.well;
  look.margin = ImVec4(14, 10, 14, 10);
  // An index, acted on after the loop, so the pairing fields change once the whole list has been
  // drawn.
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < l.found_computers.size(); ++i) {
    const DiscoveryResponse& f = l.found_computers[i];
    // The address the password will go to, shown before it is chosen.
    const std::string link = daemon_link_address(f.address, f.port);
    // A scan keeps the first reply of each daemon id.
    ItemScope scope(f.daemon_id);
    card_frame(look, [&](float inner) {
      const float right = ImGui::GetCursorScreenPos().x + inner;
      ImGui::BeginGroup();
      styled_label(strong_text(f.name, 15, p.strong));
      styled_label(sized_text(link + " · vantilane " + f.version, 11.5f, p.muted));
      ImGui::EndGroup();
      right_aligned("found", right, [&] {
        if (find_computer(app.config, f.daemon_id))
          tinted_chip(tr(app.lang, "уже добавлен", "already added"), p.faint);
        else if (plain_button(Role("choose"), tr(app.lang, "выбрать", "choose"), p))
          chosen = i;
        // Independent of the branch above: a computer that still needs setup can be chosen all the
        // same.
        if (!f.setup_done) tinted_chip(tr(app.lang, "нужна настройка", "setup needed"), p.warn);
      });
    });
    vspace(6);
  }
  // Copies the reply into the form as if it had been typed. The old message is cleared so that an
  // error about another address does not stand under the new one. The page tests pair_form_open
  // after this call, so the form shows in this very frame.
  if (chosen) {
    const DiscoveryResponse& f = l.found_computers[*chosen];
    l.pair_address = daemon_link_address(f.address, f.port);
    l.pair_name = f.name;
    l.pair_message.clear();
    l.pair_form_open = true;
  }
}

void form_label(const char* text, const Palette& p) { styled_label(sized_text(text, 13, p.muted)); }

void draw_pairing_address_field(DeckApp& app, const Palette& p) {
  form_label(tr(app.lang, "адрес", "address"), p);
  ImGui::SetNextItemWidth(320);
  input_text_with_hint("##pair_address", "http://192.168.1.20:47830", &app.link.pair_address);
  // The rectangle is that of the last item drawn, so this has to follow the input directly, before
  // another widget.
  note_control("##pair_address", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
}

void draw_pairing_name_field(DeckApp& app, const Palette& p) {
  form_label(tr(app.lang, "имя", "name"), p);
  ImGui::SetNextItemWidth(240);
  // The deck's own name is only a hint. It is not written to pair_name, which stays empty until
  // something is typed or a found computer is chosen.
  input_text_with_hint("##pair_name", app.config.device_name.c_str(), &app.link.pair_name);
}

void draw_pairing_password_field(DeckApp& app, const Palette& p) {
  form_label(tr(app.lang, "пароль", "password"), p);
  ImGui::SetNextItemWidth(240);
  // Chosen before the switch below is drawn, so a change of pair_show_password reaches the field
  // in the next frame.
  const ImGuiInputTextFlags flags = app.link.pair_show_password ? 0 : ImGuiInputTextFlags_Password;
  input_text_with_hint("##pair_password", "••••••••", &app.link.pair_password, flags);
  note_control("##pair_password", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  ImGui::SameLine();
  const Response show = toggle_switch(Role("show password"), app.link.pair_show_password, p);
  note_control("##pair_show", show.rect);
  ImGui::SameLine();
  styled_label(sized_text(tr(app.lang, "показать", "show"), 13, p.muted));
}

// While a pairing is in flight the connect button is not drawn and taps.connect stays false, so
// this form cannot start a second one. Cancel stays available in both states.
void draw_pairing_connect(DeckApp& app, const Palette& p, Taps& taps) {
  if (app.link.pair_in_flight) {
    spinner(p.accent, 18);
    ImGui::SameLine();
    styled_label(sized_text(tr(app.lang, "подключаюсь…", "pairing…"), 13, p.muted));
  } else {
    taps.connect = primary_button(Role("connect"), tr(app.lang, "подключить", "connect"), p);
  }
  ImGui::SameLine();
  taps.cancel = plain_button(Role("cancel"), tr(app.lang, "отмена", "cancel"), p);
}

void draw_pairing_form(DeckApp& app, const Palette& p, Taps& taps) {
  vspace(4);
  card_frame(plain_card(p), [&](float) {
    styled_label(strong_text(tr(app.lang, "подключение по паролю", "pair with a password"), 18, p.strong));
    styled_label(sized_text(tr(app.lang, "пароль показан в окне vtl-daemon на компьютере. он нужен только один раз.",
                               "the password is shown in vtl-daemon on the computer. it is needed only once."),
                            13, p.muted),
                 true);
    vspace(6);
    draw_pairing_address_field(app, p);
    draw_pairing_name_field(app, p);
    draw_pairing_password_field(app, p);
    if (!app.link.pair_message.empty()) styled_label(sized_text(app.link.pair_message, 13, p.bad), true);
    draw_pairing_connect(app, p, taps);
  });
}

void draw_deck_identity_line(const DeckApp& app, const Palette& p, Taps& taps) {
  styled_label(sized_text(app.config.device_name, 16, p.strong));
  styled_label(sized_text(std::string("id ") + app.config.client_id + " · " + tr(app.lang, "язык", "language") + " " +
                              language_name(app.lang),
                          11.5f, p.faint));
  taps.settings = plain_button(Role("settings"), tr(app.lang, "настройки", "settings"), p);
}

}  // namespace

// The online test knows only about the active computer, so the id is compared first; without that,
// each paired computer would take on the active one's state.
bool paired_computer_online(const DeckApp& app, const HostConfig& host, Instant now) {
  return app.config.active_host == host.id && active_computer_online(app, now);
}

void draw_computers_page(DeckApp& app, const Palette& p, Instant now) {
  Taps taps;
  page_header(p.strong, p.muted, tr(app.lang, "компьютеры", "computers"),
              tr(app.lang, "один дек — много пк. переключайтесь одним нажатием.",
                 "one deck, many PCs. switch with a single tap."));
  draw_computers_header(app, p, taps);
  if (app.config.hosts.empty()) draw_no_computers_card(app, p);
  draw_paired_computers(app, p, now, taps);

  // Runs after the loop over config.hosts has ended, as both calls may change what it walks. It
  // also runs before the found list, so the "already added" test there reads the state after the
  // change.
  if (taps.switch_to) select_active_computer(app, *taps.switch_to, now);
  if (taps.forget) forget_active_computer(app, *taps.forget, now);

  draw_found_computers(app, p);
  if (app.link.pair_form_open) draw_pairing_form(app, p, taps);

  vspace(12);
  styled_label(caption_text(tr(app.lang, "этот дек", "this deck"), p.faint));
  vspace(4);
  card_frame(plain_card(p), [&](float) { draw_deck_identity_line(app, p, taps); });

  // The form was already drawn or skipped above, so this flip shows from the next frame on.
  if (taps.toggle_form) app.link.pair_form_open = !app.link.pair_form_open;
  if (taps.scan) start_computer_scan(app, now);
  if (taps.connect) start_pairing(app, now);
  // Closes the form and drops its message. The typed address and name are not touched here, and
  // neither is a pairing that is in flight.
  if (taps.cancel) {
    app.link.pair_form_open = false;
    app.link.pair_message.clear();
  }
  if (taps.settings) open_page(app, Page::Settings, now);
}

}  // namespace vtl
