#pragma once
// The connection form's decisions: its title, when "cancel" shows and what
// it does, and storing the typed server as the source.
#include <cstddef>
#include <string_view>

#include "app/clock.hpp"
#include "i18n/tr.hpp"

namespace vtl {

struct DeckApp;
struct HaState;

const char* ha_form_title(UiLang lang, bool editing, std::size_t own_servers);
bool ha_form_cancel_shown(const HaState& ha);
// Forgets the server being edited and empties the three fields.
void empty_ha_server_form(HaState& ha);
// The header's "cancel": empties the form, closes it and stops a running
// phone page.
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

}  // namespace vtl
