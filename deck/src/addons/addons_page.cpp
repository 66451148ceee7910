// The addons page drawn: import, store and one card per installed addon.
// Drawing only records taps; apply_addons_page_taps acts on them at the end.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "addons/addons_page.hpp"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <set>

#include "addons/addon_store.hpp"
#include "addons/addons_page_model.hpp"
#include "app/deck_app.hpp"
#include "pages/page_kit.hpp"
#include "pages/text_widgets.hpp"
#include "theme/colour.hpp"
#include "theme/fonts.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

constexpr const char* kStoreGlyph = "\xee\xa3\x91";    // U+E8D1
constexpr const char* kCloseGlyph = "\xee\x97\x8d";    // U+E5CD
constexpr const char* kPackageGlyph = "\xee\xa1\xbb";  // U+E87B

// Reads the item submitted last, so it must be called right after the widget, before anything else
// is drawn.
ImRect last_item() { return ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()); }

void label(std::string_view text, float size, Colour colour) { styled_label(sized_text(std::string(text), size, colour)); }

void folder_line(const DeckApp& app, const Palette& p, float size) {
  styled_label(sized_text(std::string(tr(app.lang, "папка:", "folder:")) + " " + addons_dir().string(), size, p.faint),
               true);
}

bool text_field(const char* id, std::string_view hint, std::string& text, float width) {
  ImGui::SetNextItemWidth(width);
  // The copy ends the hint with a null, which a string_view does not promise, and lives until the
  // call returns. Edits go straight into text, so callers that pass a field of app.addons can
  // ignore the result.
  const bool edited = input_text_with_hint(id, std::string(hint).c_str(), &text);
  note_control(id, last_item());
  return edited;
}

// ---- import ----

void import_section(DeckApp& app, const Palette& p, AddonsPageTaps& taps) {
  card_caption(p, tr(app.lang, "импорт", "import"));
  text_field("##addon-import", tr(app.lang, "путь к папке, addon.json, .css или .vtladdon", "a folder, addon.json, .css or .vtladdon"),
             app.addons.import_path_input, 420.0f);
  ImGui::SameLine();
  taps.import = primary_button(Role("import"), tr(app.lang, "импортировать", "import"), p);
  ImGui::Dummy(ImVec2(0, 4));
  taps.example = plain_button(Role("example"), tr(app.lang, "пример", "example"), p);
  ImGui::SameLine();
  taps.save_theme = plain_button(Role("save theme"), tr(app.lang, "сохранить вид", "save theme"), p);
  ImGui::SameLine();
  taps.save_clock = plain_button(Role("save clock"), tr(app.lang, "сохранить часы", "save clock"), p);
  folder_line(app, p, 10.5f);
}

// ---- store ----

void package_card(const DeckApp& app, const Palette& p, const CatalogEntry& e, bool installed, float width,
                  std::optional<CatalogEntry>& install) {
  CardLook look;
  look.fill = p.well;
  look.border = installed ? at_strength(p.good, 0.5f) : p.line;
  look.radius = corner_rule_a(p.radius);
  look.margin = ImVec4(10, 10, 10, 10);
  in_column(0.0f, width, [&] { card_frame(look, [&](float inner) {
    styled_label(glyph_text(kPackageGlyph, p.accent, 18.0f));
    inline_label(e.name, 14.5f, p.strong);
    // The tagline is preferred and the description stands in for it; either is cut to 110
    // characters.
    const std::string& about = e.tagline.empty() ? e.description : e.tagline;
    if (!about.empty()) styled_label(sized_text(ellipsize(about, 110), 12.0f, p.muted), true);
    const std::string meta = join_nonblank({e.version, e.author});
    // Without version and author an empty item takes the label's place, so an item comes between
    // the description and the state in both cases.
    if (!meta.empty()) label(meta, 10.0f, p.faint);
    else ImGui::Dummy(ImVec2(0, 0));
    right_aligned("##state", ImGui::GetCursorScreenPos().x + inner, [&] {
      // A running install is shown before the installed mark. The test is by id alone, so cards
      // from two stores that list the same id show the spinner together. Other cards keep their
      // button meanwhile, but install_from_store drops a request while one install runs.
      if (app.addons.installing_addon && *app.addons.installing_addon == e.id)
        spinner(p.accent, 18.0f);
      else if (installed)
        label(tr(app.lang, "установлен", "installed"), 11.5f, p.good);
      else {
        const char* text = tr(app.lang, "установить", "install");
        const Response r = themed_button(Role("install"), text, p);
        // Noted twice: under the button's text, which the cards share, and under the package id,
        // which tells them apart.
        note_control(text, r.rect);
        note_control("install " + e.id, r.rect);
        // Copies the entry, because e refers into store_entries, which the result of a refresh
        // replaces.
        if (r.tapped) install = e;
      }
    });
  }); });
}

void store_section(DeckApp& app, const Palette& p, float inner, const std::set<std::string>& ids,
                   AddonsPageTaps& taps) {
  const AddonStoreState& s = app.addons;
  // Taken before anything is drawn, while the cursor still stands at the left edge of the card's
  // body.
  const float right = ImGui::GetCursorScreenPos().x + inner;
  card_caption(p, tr(app.lang, "магазин", "store"));
  if (s.store_busy) {
    ImGui::SameLine();
    spinner(p.accent, 16.0f);
  }
  right_aligned("##store-refresh", right,
                [&] { taps.refresh = plain_button(Role("refresh"), tr(app.lang, "обновить", "refresh"), p); });

  text_field("##store-link", tr(app.lang, "ссылка на магазин или на файл .vtladdon", "a store URL or a .vtladdon file"),
             app.addons.store_link_input, 430.0f);
  ImGui::SameLine();
  taps.link = primary_button(Role("link"),
                             link_names_package(s.store_link_input) ? tr(app.lang, "установить файл", "install file")
                                                                    : tr(app.lang, "добавить магазин", "add store"),
                             p);
  ImGui::Dummy(ImVec2(0, 4));

  // ImGui tells widgets apart by id. A store that stands twice in the config would otherwise give
  // two remove buttons the same one.
  ItemKeys seen_repos;
  for (const std::string& repo : app.config.addons.repos) {
    const ItemScope scope(seen_repos.next(repo));
    styled_label(glyph_text(kStoreGlyph, p.faint, 15.0f));
    inline_label(repo, 11.0f, p.muted);
    ImGui::SameLine();
    const Response r = nav_arrow_button(Role("remove"), p, kCloseGlyph, true);
    note_control("remove " + repo, r.rect);
    // Only noted: erasing from repos here would break the loop that is walking it.
    if (r.tapped) taps.remove_store = repo;
  }
  // Shown above the packages and not instead of them, since one store can fail while others
  // deliver.
  if (!s.store_errors.empty()) styled_label(sized_text(ellipsize(s.store_errors, 220), 11.5f, p.warn), true);
  if (s.store_entries.empty()) {
    // The hint is for a deck without stores. With stores but no entries the section ends here, and
    // the spinner or the errors above tell why.
    if (app.config.addons.repos.empty())
      small_label(tr(app.lang,
                     "добавьте ссылку на магазин — он покажет свои пакеты здесь; ссылка на .vtladdon ставится сразу.",
                     "add a store link and its packages appear here; a .vtladdon link installs right away."),
                  p.muted);
    return;
  }

  ImGui::Dummy(ImVec2(0, 2));
  // The card body's width: the card keeps its right margin.
  const float avail = inner;
  // The x of this point is the left edge for all rows; the cursor itself moves with the cards.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // One pixel high: it marks where the grid starts and how wide it is, not how tall it grows.
  note_control("package grid", ImRect(origin, origin + ImVec2(avail, 1.0f)));
  // Must be at least 1. With 0 columns row * columns would stay 0 and the row loop below would not
  // end.
  const auto columns = static_cast<std::size_t>(package_grid_columns(avail));
  const float width = package_card_width(avail, static_cast<int>(columns));
  std::optional<CatalogEntry> install;
  // A package is its id at its address; two stores may list one of them,
  // a store may list it twice.
  ItemKeys seen;
  // Five entries in two columns make rows that start at entries 0, 2 and 4; in the last row the
  // inner loop stops after entry 4.
  for (std::size_t row = 0; row * columns < s.store_entries.size(); ++row) {
    // Each card of a row starts at the row's top; the row is as tall as its
    // tallest card.
    const float top = ImGui::GetCursorScreenPos().y;
    // Starts at the top and grows to the lowest card edge met in this row.
    float bottom = top;
    for (std::size_t c = 0; c < columns && row * columns + c < s.store_entries.size(); ++c) {
      const std::size_t i = row * columns + c;
      const CatalogEntry& e = s.store_entries[i];
      // Cards stand 8 pixels apart: at a width of 200 the third column starts 2 * 208 = 416 pixels
      // right of the origin.
      ImGui::SetCursorScreenPos(ImVec2(origin.x + static_cast<float>(c) * (width + 8.0f), top));
      const ItemScope scope(seen.next(e.id + '\n' + e.url));
      package_card(app, p, e, ids.contains(e.id), width, install);
      // Reads the rectangle of the item submitted last, so nothing may be drawn between the card
      // and this line.
      bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    }
    // Back to the left edge, below the tallest card. The Dummy that follows makes the gap and is a
    // real item, so the surrounding window grows with it, which a bare cursor move would not
    // ensure.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
    ImGui::Dummy(ImVec2(0, 6));
  }
  // Handed over once the grid is complete; a frame without a tap leaves taps.install alone.
  if (install) taps.install = std::move(install);
}

// ---- one addon ----

void setting_row(const DeckApp& app, const Palette& p, const std::string& id, const AddonField& field,
                 AddonsPageTaps& taps) {
  const nlohmann::json shown = shown_setting(field, get_addon_setting(app.config.addons.values, id, field.key));
  label(field.label.empty() ? field.key : field.label, 12.5f, p.muted);
  // app is const here, so an edit leaves only through taps.settings. The widgets below work on
  // local copies that are made anew from the config each frame; a change not recorded here would
  // be gone on the next one.
  auto changed = [&](nlohmann::json value) { taps.settings.push_back({id, field.key, std::move(value)}); };
  if (field.kind == "number") {
    double v = shown_number(shown);
    const NumberRange range = number_range(field);
    ImGui::SetNextItemWidth(240.0f);
    // With a range the limits are passed and AlwaysClamp holds typed numbers to them as well as
    // dragged ones; without one the null pointers leave the value free.
    const bool moved = range.bounded
                           ? drag_scalar("##number", ImGuiDataType_Double, &v, 0.1f, &range.min, &range.max, "%.2f",
                                         ImGuiSliderFlags_AlwaysClamp)
                           : drag_scalar("##number", ImGuiDataType_Double, &v, 0.1f, nullptr, nullptr, "%.2f");
    note_control("setting " + field.key, last_item());
    if (moved) changed(stored_number(v));
  } else if (field.kind == "choice") {
    const std::string current = shown_text(shown);
    FlowRow row;
    const SizedFont font = font_for(FontFamily::Proportional, 12.0f);
    ItemKeys seen_options;
    for (const std::string& option : field.options) {
      // Measured at size 12, the same as the font pushed below, so that the width reserved fits
      // the text drawn.
      row.next(label_width(option, 12.0f) + 8.0f);
      if (font.font) ImGui::PushFont(font.font);
      // The option's own text is its key; a repeated option is a place of
      // its own.
      const ItemScope scope(seen_options.next(option));
      const bool tapped = text_selectable(0, option, option == current, true);
      // Push and pop test the same unchanged pointer, so they stay paired; an unmatched one would
      // upset the font stack for everything drawn later.
      if (font.font) ImGui::PopFont();
      note_control("option " + option, last_item());
      if (tapped) changed(option);
    }
  } else if (field.kind == "bool") {
    bool on = shown_bool(shown);
    // The switch flips the local value, so on already holds the new state when changed is
    // reported.
    const Response r = toggle_switch(Role("value"), on, p);
    note_control("setting " + field.key, r.rect);
    if (r.changed) changed(on);
  } else if (field.kind == "color") {
    std::string text = shown_colour_text(shown);
    // The colour button's call gives no result to test here, so an edit is found by comparing the
    // text before and after.
    const std::string before = text;
    // Stored as six digits: an opacity control would change nothing.
    opaque_colour_button(Role("value"), text, p.accent);
    note_control("setting " + field.key, last_item());
    if (text != before) changed(text);
  } else {
    // Any kind not named above is edited as plain text, so an unknown kind still gets a usable
    // row.
    std::string text = shown_text(shown);
    ImGui::SetNextItemWidth(240.0f);
    const bool edited = input_text("##text", &text);
    note_control("setting " + field.key, last_item());
    if (edited) changed(text);
  }
  if (!field.hint.empty()) label(field.hint, 11.0f, p.faint);
}

void addon_card(const DeckApp& app, const Palette& p, const InstalledAddon& addon, std::size_t index,
                AddonsPageTaps& taps) {
  const AddonManifest& m = addon.manifest;
  AddonCardTaps t;
  // The card's place in the list that draw_addons_page read this frame. It means nothing against
  // another listing, as folders may have come or gone.
  t.index = index;
  // Looked up by manifest id, not by folder: two folders that share an id show the same state.
  const bool was_on = addon_enabled(app.config.addons, m.id);
  // The theme and clock are loaded for each card on each frame, and their buttons appear only when
  // loading succeeds.
  const bool has_theme = load_addon_theme_css(addon).has_value();
  const bool has_clock = load_addon_clock(addon).has_value();
  // Folders are unique where manifest ids may repeat.
  ItemScope scope(addon.folder.filename().string());
  card_frame(plain_card(p), [&](float inner) {
    const float right = ImGui::GetCursorScreenPos().x + inner;
    // The group joins the name and the line under it into one item for the layout that follows.
    ImGui::BeginGroup();
    label(m.name, 19.0f, p.strong);
    const std::string sub = join_nonblank({m.version, m.author, m.scope});
    if (!sub.empty()) label(sub, 10.5f, p.faint);
    ImGui::EndGroup();
    right_aligned("##head", right, [&] {
      // A copy for the switch to flip. The label is drawn before the switch, so in the frame of
      // the tap it still shows the old state.
      bool on = was_on;
      label(on ? tr(app.lang, "включён", "on") : tr(app.lang, "выключен", "off"), 12.0f, on ? p.good : p.faint);
      ImGui::SameLine();
      const Response sw = toggle_switch(Role("on"), on, p);
      note_control("switch " + m.id, sw.rect);
      if (sw.changed) {
        t.switched = true;
        t.on = on;
      }
      ImGui::SameLine();
      const Response rm = themed_button(Role("remove"), tr(app.lang, "удалить", "remove"), p, 12.5f, p.bad);
      note_control("remove " + m.id, rm.rect);
      t.remove = rm.tapped;
      ImGui::SameLine();
      const Response ex = themed_button(Role("export"), tr(app.lang, "экспорт", "export"), p);
      note_control("export " + m.id, ex.rect);
      t.export_package = ex.tapped;
    });
    if (!m.description.empty()) small_label(m.description, p.muted);
    if (!m.homepage.empty()) label(m.homepage, 10.5f, p.accent);

    FlowRow row;
    // Tells the row the button's width before drawing it, so the row can decide where it goes.
    // Theme, clock and action buttons all pass through here and share one flow.
    auto button = [&](Role role, std::string_view text, const std::string& note) {
      row.next(button_width(text, 15.0f));
      const Response r = themed_button(role, text, p);
      note_control(note, r.rect);
      return r.tapped;
    };
    if (has_theme)
      t.apply_theme = button(Role("apply theme"), tr(app.lang, "применить тему", "apply theme"), "apply theme " + m.id);
    if (has_clock)
      t.apply_clock = button(Role("apply clock"), tr(app.lang, "применить часы", "apply clock"), "apply clock " + m.id);
    ItemKeys seen_actions;
    for (std::size_t a = 0; a < m.daemon.actions.size(); ++a) {
      const AddonAction& action = m.daemon.actions[a];
      const ItemScope action_scope(seen_actions.next("action " + action.id));
      // Keeps the action's index in this manifest, not its id, since one addon may list an id
      // twice.
      if (button(Role("run"), action_label(action), "action " + m.id + " " + action.id)) t.action = a;
    }
    for (const std::string& chip : addon_chips(m)) {
      // The chips go on in the same flow as the buttons, with 16 pixels added to the text's width
      // for the chip around it.
      row.next(label_width(chip, 12.0f) + 16.0f);
      tinted_chip(chip, p.accent);
    }
    if (!m.settings.empty()) {
      card_caption(p, tr(app.lang, "настройки аддона", "addon settings"));
      // An addon may declare one key twice: each row is its own.
      ItemKeys seen_settings;
      for (const AddonField& field : m.settings) {
        const ItemScope setting(seen_settings.next("setting " + field.key));
        setting_row(app, p, m.id, field, taps);
      }
    }
  });
  ImGui::Dummy(ImVec2(0, 8));
  // Only a card that was tapped is recorded. t.on is not tested, as it counts only together with
  // switched; edited settings travel apart from this, in taps.settings.
  if (t.switched || t.export_package || t.remove || t.apply_theme || t.apply_clock || t.action) taps.cards.push_back(t);
}

}  // namespace

// Draws the whole page from one listing and collects the taps on the way. The order matters:
// listing, import, store, cards, then the taps.
void draw_addons_page(DeckApp& app, const Palette& p, Instant now) {
  page_header(p.strong, p.muted, tr(app.lang, "аддоны", "addons"),
              tr(app.lang, "пакеты расширяют деку и демон: темы, часы, плитки, звуки и действия на компьютере.",
                 "packages extend the deck and the daemon: themes, clocks, tiles, sounds and actions on the computer."));
  ImGui::Dummy(ImVec2(0, 6));
  // Read afresh every frame: changes made on disk show at once.
  const std::vector<InstalledAddon> listed = list_installed_addons();
  // Lets the store section mark packages that are already on the deck.
  const std::set<std::string> ids = installed_ids(listed);
  AddonsPageTaps taps;

  card_frame(plain_card(p), [&](float) { import_section(app, p, taps); });
  ImGui::Dummy(ImVec2(0, 8));
  // Comes before the store section is drawn, so the spinner shows in the same frame the job
  // starts. The second argument tells whether there is a store to ask at all.
  if (store_refresh_due(app.addons.store_refreshed_at, !app.config.addons.repos.empty(), now))
    refresh_addon_store(app, now);
  card_frame(plain_card(p), [&](float inner) { store_section(app, p, inner, ids, taps); });
  ImGui::Dummy(ImVec2(0, 8));

  if (listed.empty()) {
    card_frame(plain_card(p), [&](float) {
      label(tr(app.lang, "пока нет аддонов. импортируйте папку, addon.json, .css или .vtladdon.",
               "no addons yet. import a folder, addon.json, .css or .vtladdon."),
            13.0f, p.muted);
      folder_line(app, p, 11.0f);
    });
    ImGui::Dummy(ImVec2(0, 8));
  }
  // i goes into the card's taps as its index, so it has to count along listed itself.
  for (std::size_t i = 0; i < listed.size(); ++i) addon_card(app, p, listed[i], i, taps);

  // Left to the end because acting on a tap can change the stores, settings and addons that the
  // loops above walk. It gets the same listed the cards were drawn from, which keeps their indexes
  // valid.
  apply_addons_page_taps(app, listed, taps, now);
}

}  // namespace vtl
