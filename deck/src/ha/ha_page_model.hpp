#pragma once
// Decisions of the Home Assistant page, as plain functions: the status line,
// the servers panel's requests, the connection form and its store, the
// phone page's start/stop/poll, and the categories and scenarios editors.
// ha_page.cpp only draws and hands them what was tapped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "ha/service_calls.hpp"
#include "i18n/tr.hpp"

namespace vtl {

struct DeckApp;
struct HaState;

// What the status card, the view list and the favourites read, built at the
// start of every frame.
struct HaStatusLine {
  bool configured = false;
  bool connected = false;
  std::string address;
  std::string error;
  std::uint64_t entity_count = 0;
  std::vector<std::string> favorites;
  bool operator==(const HaStatusLine&) const = default;
};
// An own server as the source, else the computer's report, else nothing.
HaStatusLine ha_status_line(const DeckApp& app);

// The whole home, the computer's favourites, each distinct area, each category.
std::size_t ha_view_count(const DeckApp& app);
// "{source} · {n} entities · {m} rooms".
std::string ha_source_line(const DeckApp& app, const HaStatusLine& status);
// The card's error line: only while not connected.
std::optional<std::string> ha_status_error_line(const HaStatusLine& status);

// ---- servers panel ----------------------------------------------------------

// What the rows asked for in one frame; applied after the card.
struct HaServerRequests {
  std::optional<std::string> choose;  // "" is the computer
  std::optional<std::string> change;
  std::optional<std::string> remove;
};
void apply_ha_server_requests(DeckApp& app, const HaServerRequests& requests, Instant now);

// "add a server": an empty form for a new server.
void open_new_ha_server_form(HaState& ha);

// ---- connection form ---------------------------------------------------------

const char* ha_form_title(UiLang lang, bool editing, std::size_t own_servers);
bool ha_form_cancel_shown(const HaState& ha);
// The header's "cancel": forgets the edit, empties the fields, closes the
// form and stops a running phone page.
void cancel_ha_form(DeckApp& app);
// An emptied address field shows the usual address again.
void refill_ha_form_address(HaState& ha);
// "connect": stores the trimmed address and token, or says both are needed.
void connect_ha_form(DeckApp& app, Instant now);
// Adds a server (or changes the one being edited), makes it the source,
// saves, resets the data and closes the form. False (nothing changed) for a
// blank address or token, or one holding a control character.
bool store_ha_server(DeckApp& app, std::string_view name, std::string_view address, std::string_view token,
                     Instant now);

// ---- phone page --------------------------------------------------------------

// Starts the page on the deck's LAN address unless one runs; a failure is
// an error toast.
void start_phone_link(DeckApp& app, Instant now);
// Drops the running page; never waits for its thread.
void stop_phone_link(DeckApp& app);
// Every frame: ends the page off the Home Assistant page or once it
// expired, and stores a pair the phone sent under the typed name.
void poll_phone_link(DeckApp& app, Instant now);

// ---- categories editor -------------------------------------------------------

struct HaCategoryRequests {
  std::optional<std::pair<std::size_t, std::size_t>> swap;
  std::optional<std::size_t> remove;
  bool added = false;      // the copy got a new category
  bool renamed = false;    // a name field changed in this frame
  bool name_left = false;  // a name field was left after an edit
};
// "add": a trimmed, non-blank name becomes a new category at the end; the
// field is emptied. False for a blank name (the field keeps its text).
bool add_ha_category(std::vector<HaCategory>& copy, std::string& name_field);
void apply_ha_category_requests(DeckApp& app, std::vector<HaCategory> copy, const HaCategoryRequests& requests,
                                Instant now);

// ---- scenarios editor --------------------------------------------------------

struct HaScenarioRequests {
  bool capture = false;
  std::optional<std::size_t> run;
  std::optional<std::pair<std::size_t, std::size_t>> swap;
  std::optional<std::size_t> recapture;
  std::optional<std::size_t> remove;
  bool renamed = false;
  bool name_left = false;
};
HaPreset new_ha_preset(std::string_view name);
// The call an action of a scenario becomes: its service when the domain
// offers it, else the domain's turn-on service, else "turn_on"; the
// expected state follows turn_on / turn_off.
QueuedHaCall ha_scenario_call(const HaPresetAction& action);
void run_ha_scenario(DeckApp& app, const HaPreset& preset, Instant now);
void apply_ha_scenario_requests(DeckApp& app, std::vector<HaPreset> copy, const HaScenarioRequests& requests,
                                Instant now);

// A name edit is saved once typing has paused this long (or the field is left).
inline constexpr auto kHaNameSaveDelay = std::chrono::milliseconds(500);
// From the tick: saves a name edit whose pause has passed.
void save_quiet_ha_name_edits(DeckApp& app, Instant now);

}  // namespace vtl
