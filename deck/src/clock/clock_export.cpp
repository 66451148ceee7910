/*
 * Saves a clock as an installed addon, or writes the clock or the theme as an addon package. The
 * row of buttons at the end starts all three actions. An export takes a name from the caption or
 * the local time, derives an id, builds the manifest text and hands it with the payload to one
 * shared writer, which picks the path, makes the folder and packs both. A failing step ends its
 * action before the success toast.
 */
#include "clock/clock_export.hpp"

#include <imgui.h>

#include <algorithm>

#include "addons/addon_package.hpp"
#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "config/config_json.hpp"
#include "pages/page_kit.hpp"
#include "util/paths.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

// Tests byte ranges directly, so the locale plays no part. The bytes of a Cyrillic letter in UTF-8
// lie outside these ranges, and one such letter makes the whole caption unusable as a name.
bool plain_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '_';
}

// Goes by the last dot of the last part: "a.zip" has an extension, ".config" has none because its
// dot comes first, and a path ending in a slash has an empty last part.
bool has_extension(const fs::path& path) {
  const std::string last = path.filename().string();
  if (last.empty() || last == "..") return false;
  const auto dot = last.rfind('.');
  return dot != std::string::npos && dot != 0;
}

}  // namespace

std::string hh_mm_ss(const ClockTime& t) {
  return two_digits(t.hour) + "-" + two_digits(t.minute) + "-" + two_digits(t.second);
}

ClockTime local_now(const DeckApp& app) { return read_clock_time(app.services.local_time); }

std::string clock_export_name(const ClockCfg& clock, const ClockTime& now) {
  const std::string_view caption = trim(clock.caption);
  // An empty caption must start as not plain, since the loop below would run zero times and accept
  // it.
  bool plain = !caption.empty();
  for (char c : caption) plain = plain && plain_name_char(c);
  if (plain) return std::string(caption);
  return clock.style + "-" + hh_mm_ss(now);
}

std::string theme_export_name(const ClockTime& now) { return "theme-" + hh_mm_ss(now); }

AddonManifest export_manifest(ExportKind kind, const std::string& id, const std::string& name) {
  AddonManifest m;
  m.id = id;
  m.name = name;
  // The same version is written out in the package's file name by write_export_package; the two
  // must change together.
  m.version = "1.0.0";
  m.author = "you";
  m.scope = "deck";
  if (kind == ExportKind::Clock) {
    m.description = "часы, экспортированные из приложения";
    // Must equal the payload name that export_clock_package passes on, or the manifest would point
    // to a file the package does not hold.
    m.deck.clock = "clock.json";
  } else {
    m.description = "тема, экспортированная из приложения";
    m.deck.theme = "theme.css";
  }
  return m;
}

Result<fs::path> export_into_folder(const fs::path& folder, const std::string& file_name, UiLang lang) {
  std::error_code ec;
  // With an error code this does not throw; a path that is missing or cannot be examined counts as
  // not existing and passes the check below.
  const fs::file_status st = fs::status(folder, ec);
  // A file the user has under that name is theirs: never written over.
  if (fs::exists(st) && !fs::is_directory(st)) {
    std::string text = tr(lang, "папка для экспорта — не папка: {}", "the export folder is not a folder: {}");
    if (const auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, folder.string());
    return err(text);
  }
  return folder / file_name;
}

Result<fs::path> export_target(const fs::path& folder, const std::string& file_name, UiLang lang) {
  std::error_code ec;
  // A missing "/x/out.zip" is taken as the package file itself, while a missing "/x/out" becomes a
  // folder with file_name inside it.
  if (!fs::exists(fs::status(folder, ec)) && has_extension(folder)) return folder;
  return export_into_folder(folder, file_name, lang);
}

void save_clock(DeckApp& app, const ClockCfg& clock, Instant now) {
  save_clock_named(app, clock_export_name(clock, local_now(app)), clock, now);
}

void save_clock_named(DeckApp& app, const std::string& name, const ClockCfg& clock, Instant now) {
  auto saved = save_clock_as_addon(name, clock);
  if (!saved) {
    show_toast(app, saved.error(), ToastKind::Error, now);
    return;
  }
  // Has to come before the config is saved, so that the written settings already list the new
  // addon as enabled.
  set_in_string_list(app.config.addons.enabled, saved->manifest.id, true);
  // A failed settings write has said so: the face would be gone from the
  // choice after a restart.
  if (sync_and_save_config(app, now))
    show_toast(app, tr(app.lang, "часы сохранены как аддон", "clock saved as an addon"), ToastKind::Info, now);
}

void export_clock_package(DeckApp& app, const ClockCfg& clock, Instant now) {
  const std::string name = clock_export_name(clock, local_now(app));
  const std::string id = saved_addon_id(name, "clock");
  const std::string manifest = addon_manifest_json(export_manifest(ExportKind::Clock, id, name));
  write_export_package(app, id, manifest, "clock.json", write_clock_cfg(clock), now);
}

void export_theme_package(DeckApp& app, Instant now) {
  const std::string name = theme_export_name(local_now(app));
  const std::string id = saved_addon_id(name, "theme");
  const std::string manifest = addon_manifest_json(export_manifest(ExportKind::Theme, id, name));
  write_export_package(app, id, manifest, "theme.css", app.config.style.css, now);
}

void write_export_package(DeckApp& app, const std::string& id, const std::string& manifest_text,
                          const std::string& payload_name, std::string_view payload, Instant now) {
  auto target = export_target(export_dir(), id + "-1.0.0.vtladdon", app.lang);
  if (!target) {
    show_toast(app, target.error(), ToastKind::Error, now);
    return;
  }
  // A bare file name has no parent path, so there is no folder to make. A folder that already
  // exists leaves the error code clear.
  if (target->has_parent_path()) {
    std::error_code ec;
    fs::create_directories(target->parent_path(), ec);
    if (ec) {
      show_toast(app, ec.message(), ToastKind::Error, now);
      return;
    }
  }
  if (Status s = write_addon_package(*target, {{"addon.json", manifest_text}, {payload_name, payload}}); !s) {
    show_toast(app, s.error(), ToastKind::Error, now);
    return;
  }
  show_toast(app, std::string(tr(app.lang, "экспортировано:", "exported:")) + " " + target->string(), ToastKind::Info,
             now);
}

void clock_save_export_row(DeckApp& app, const Palette& p, const ClockCfg& clock, Instant now) {
  FlowRow row;
  auto button = [&](const char* ru, const char* en) {
    const std::string label = tr(app.lang, ru, en);
    // The width handed to the row is the label plus the frame padding on both sides, given before
    // the button is drawn.
    row.next(label_width(label, 15.0f) + 2 * ImGui::GetStyle().FramePadding.x);
    // The role is made from the English text in both languages, so it stays the same when the
    // language changes.
    const Response r = themed_button(Role(en), label, p);
    note_control(label, r.rect);
    return r.tapped;
  };
  if (button("сохранить часы", "save clock")) save_clock(app, clock, now);
  if (button("экспорт часов", "export clock")) export_clock_package(app, clock, now);
  if (button("экспорт темы", "export theme")) export_theme_package(app, now);
  const std::string folder = std::string(tr(app.lang, "папка:", "folder:")) + " " + export_dir().string();
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  // Reads the size of the last item, which is still the last button here; after the label is drawn
  // it would be the label's.
  const float row_height = ImGui::GetItemRectSize().y;
  right_aligned("##clock-export-folder", right, [&] {
    const StyledText t = sized_text(folder, 10.5f, p.faint);
    // Centres the small label on the buttons: a row 30 high and text 14 high give a shift of 8.
    // Taller text is not moved up.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.0f, (row_height - styled_text_size(t).y) * 0.5f));
    styled_label(t);
  });
}

}  // namespace vtl
