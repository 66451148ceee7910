#pragma once
// The binds page and the bind editor that replaces a page's body while a
// bind is written.
#include "app/clock.hpp"
#include "binds/binds_model.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

void draw_binds_page(DeckApp& app, const Palette& p, Instant now);

// VTL_BIND, taken the first time the page is drawn whatever it finds.
void take_pending_bind(DeckApp& app);
// "+ new bind": a new editor waiting for a captured trigger.
void start_new_bind(DeckApp& app, Instant now);
// "edit": the editor on a stored bind; the capture state stays.
void open_bind_editor(DeckApp& app, const Bind& bind);
// The rows' requests in order: switch (always saves), edit, delete.
void apply_bind_row_requests(DeckApp& app, const BindRowRequests& requests, Instant now);
// "default set": appends what is missing, saves, says how many.
void add_default_binds(DeckApp& app, Instant now);

// The editor frame: header, the trigger and action halves, footer.
void draw_bind_editor(DeckApp& app, const Palette& p, Instant now);
// Stores the frame's result; `editor` and `capturing` are the frame's copies.
void apply_bind_editor_outcome(DeckApp& app, BindEditor editor, bool capturing, BindEditorOutcome outcome, Instant now);

// The halves, each drawn into the current card.
void draw_trigger_form(DeckApp& app, BindEditor& editor, bool& capturing, const Palette& p, Instant now);
void draw_action_editor(DeckApp& app, BindEditor& editor, const std::vector<std::string>& computer_names,
                        const Palette& p, Instant now);
void draw_app_picker(DeckApp& app, Action::Launch& launch, const Palette& p, Instant now);
void draw_ha_picker(DeckApp& app, Action::Ha& ha, bool cover, const std::vector<std::string>& computer_names,
                    const Palette& p, Instant now);
// The computer row of the remote and Home Assistant kinds.
void draw_computer_choice(const char* id, std::optional<std::string>& host,
                          const std::vector<std::string>& computer_names, UiLang lang, const Palette& p);

}  // namespace vtl
