#pragma once
// The decisions of the binds page, the default set and the bind editor's
// frame, as plain functions over the bind list and the editor.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binds/binds_state.hpp"
#include "i18n/tr.hpp"

namespace vtl {

// ---- the page ------------------------------------------------------------

// Name, trigger label and action label joined by blanks: what the search
// looks at.
std::string bind_search_text(const Bind& bind, UiLang lang);
// Positions in the stored list of the binds the search text lets through.
std::vector<std::size_t> shown_bind_positions(const std::vector<Bind>& binds, std::string_view search, UiLang lang);
// The name, or the trigger label when the name is blank.
std::string bind_title(const Bind& bind, UiLang lang);

// What the rows asked for in one drawing, applied after the last row.
// Keys for the rows of a list, each as given; one met again (a hand-edited
// file) takes the count of its earlier rows after it, so that no two rows
// share one.
std::vector<std::string> row_keys(std::vector<std::string> keys);
// Each bind's row key: its id, made unique as above.
std::vector<std::string> bind_row_keys(const std::vector<Bind>& binds);

struct BindRowRequests {
  std::optional<std::pair<std::size_t, bool>> toggle;  // position, new enabled value
  std::optional<std::size_t> edit;
  std::optional<std::size_t> remove;
};

// The editor on a stored bind: a copy of its name, id, action and flag,
// the trigger loaded with load_trigger_into_editor.
BindEditor editor_for_bind(const Bind& bind);
// "+ new bind": a three-finger swipe to the left on the touchscreen, no
// action, enabled.
BindEditor new_bind_editor();
// VTL_BIND: the editor on the first bind with that id, its action replaced
// by the start of a deck shell command (shell) or of an app on the computer.
std::optional<BindEditor> editor_for_requested_bind(const std::vector<Bind>& binds, std::string_view id, bool shell);

// ---- the default set -----------------------------------------------------

struct DefaultBind {
  Trigger trigger;
  const char* ru;
  const char* en;
  Action action;
};
// The six entries in their order.
std::vector<DefaultBind> default_bind_set();
// Appends the entries whose trigger and name (in `lang`) no bind has yet,
// counting binds appended in this same pass; returns how many it added.
std::size_t merge_default_binds(std::vector<Bind>& binds, UiLang lang, const std::function<std::string()>& new_id);

// ---- the editor frame ----------------------------------------------------

enum class BindEditorOutcome { Keep, Save, Delete, Close };

// The codes of a combo's codes text: cut at ",", "+" and blanks, pieces
// trimmed, empty ones dropped.
std::vector<std::string> parse_combo_codes(std::string_view codes_text);
// The trigger a save stores: a combo rebuilt from its texts (none when
// fewer than two codes remain), any other trigger as it is.
std::optional<Trigger> trigger_to_store(const BindEditor& editor);
// The stored bind: trimmed name or the trigger label, the given id.
Bind bind_from_editor(const BindEditor& editor, Trigger trigger, UiLang lang, std::string id);
// Replaces the first bind with the same id in place, else appends.
void store_bind(std::vector<Bind>& binds, Bind bind);
// Removes every bind with the id; how many went.
std::size_t remove_binds_with_id(std::vector<Bind>& binds, std::string_view id);

}  // namespace vtl
