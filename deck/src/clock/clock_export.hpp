#pragma once
// The last row of the clock card: the face saved as an installed addon,
// and the face or the theme exported as an addon package.
#include <filesystem>
#include <string>
#include <string_view>

#include "addons/addons.hpp"
#include "app/clock.hpp"
#include "clock/clock_texts.hpp"
#include "config/deck_config.hpp"
#include "theme/palette.hpp"
#include "util/result.hpp"

namespace vtl {

struct DeckApp;

// The caption (trimmed) when it is made only of ASCII letters, digits,
// spaces, '-' and '_'; else "{style}-{hh}-{mm}-{ss}".
std::string clock_export_name(const ClockCfg& clock, const ClockTime& now);
// "theme-{hh}-{mm}-{ss}".
std::string theme_export_name(const ClockTime& now);

enum class ExportKind { Clock, Theme };
// The manifest of an exported package (and its payload's file name).
AddonManifest export_manifest(ExportKind kind, const std::string& id, const std::string& name);

// Where the package goes: into the export folder when that is a folder; the
// path itself when it does not exist and its last part has an extension;
// else into it as a folder still to be made. An existing path that is not a
// folder is an error (it is never written over).
Result<std::filesystem::path> export_target(const std::filesystem::path& folder, const std::string& file_name,
                                            UiLang lang);
// Into the export folder, a dot in its name or not: the folder is made
// when missing. An existing path that is not a folder is the same error.
Result<std::filesystem::path> export_into_folder(const std::filesystem::path& folder, const std::string& file_name,
                                                 UiLang lang);

// The three actions; each ends in one toast.
void save_clock(DeckApp& app, const ClockCfg& clock, Instant now);
// The same under a given name (the addons page's "clock-HH-MM-SS").
void save_clock_named(DeckApp& app, const std::string& name, const ClockCfg& clock, Instant now);
// "HH-MM-SS" of names made from the time; the local time of the services.
std::string hh_mm_ss(const ClockTime& t);
ClockTime local_now(const DeckApp& app);
void export_clock_package(DeckApp& app, const ClockCfg& clock, Instant now);
void export_theme_package(DeckApp& app, Instant now);
// "{id}-1.0.0.vtladdon" in the export folder: addon.json, then the payload.
void write_export_package(DeckApp& app, const std::string& id, const std::string& manifest_text,
                          const std::string& payload_name, std::string_view payload, Instant now);

// The buttons and the export folder label.
void clock_save_export_row(DeckApp& app, const Palette& p, const ClockCfg& clock, Instant now);

}  // namespace vtl
