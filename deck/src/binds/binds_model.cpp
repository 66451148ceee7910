/*
 * Holds the list and editor logic of the binds without drawing or saving anything. A stored bind
 * becomes an editor through editor_for_bind, and comes back through trigger_to_store,
 * bind_from_editor and store_bind. The id ties the two ends together: an editor without one stands
 * for a bind not yet in the list. The other functions filter and title the list, give its rows
 * keys and add the default set.
 */
#include "binds/binds_model.hpp"

#include <algorithm>
#include <map>

#include "binds/bind_capture.hpp"
#include "binds/editor_model.hpp"
#include "binds/labels.hpp"
#include "util/search.hpp"
#include "util/text.hpp"

namespace vtl {

std::string bind_search_text(const Bind& bind, UiLang lang) {
  return bind.name + " " + trigger_label(bind.trigger, lang) + " " + action_label(bind.action, lang);
}

// The result holds positions in the full list, not in the filtered one, so a row's request reaches
// the right bind; the positions go stale once the list changes. A search that yields an empty
// needle shows every bind.
std::vector<std::size_t> shown_bind_positions(const std::vector<Bind>& binds, std::string_view search, UiLang lang) {
  const std::string needle = search_needle(search);
  std::vector<std::size_t> out;
  out.reserve(binds.size());
  for (std::size_t i = 0; i < binds.size(); ++i)
    if (needle.empty() || matches_search(needle, {bind_search_text(binds[i], lang)})) out.push_back(i);
  return out;
}

std::vector<std::string> row_keys(std::vector<std::string> keys) {
  std::map<std::string, std::size_t> seen;
  // The count is kept under the key as given, before the suffix is added: "a", "a", "a" become
  // "a", "a" with a line break and 1, and "a" with a line break and 2.
  for (std::string& k : keys)
    if (const std::size_t before = seen[k]++; before > 0) k += '\n' + std::to_string(before);
  return keys;
}

std::vector<std::string> bind_row_keys(const std::vector<Bind>& binds) {
  std::vector<std::string> ids;
  ids.reserve(binds.size());
  for (const Bind& b : binds) ids.push_back(b.id);
  return row_keys(std::move(ids));
}

std::string bind_title(const Bind& bind, UiLang lang) {
  return trim(bind.name).empty() ? trigger_label(bind.trigger, lang) : bind.name;
}

BindEditor editor_for_bind(const Bind& bind) {
  BindEditor e;
  e.bind_id = bind.id;
  e.name = bind.name;
  e.enabled = bind.enabled;
  e.action = bind.action;
  load_trigger_into_editor(e, bind.trigger);
  return e;
}

// Leaves bind_id unset, which is how a save knows to make a new id.
BindEditor new_bind_editor() {
  BindEditor e;
  GestureSpec spec;
  spec.kind = GestureKind::Swipe;
  spec.fingers = 3;
  spec.dir = GestureDir::Left;
  e.trigger = Trigger::Gesture{spec};
  e.action = Action::None{};
  e.enabled = true;
  return e;
}

std::optional<BindEditor> editor_for_requested_bind(const std::vector<Bind>& binds, std::string_view id, bool shell) {
  const auto it = std::find_if(binds.begin(), binds.end(), [&](const Bind& b) { return b.id == id; });
  if (it == binds.end()) return std::nullopt;
  BindEditor e = editor_for_bind(*it);
  // Only the action is replaced; the id stays, so a save overwrites the bind that was found.
  e.action = default_action_for_choice(shell ? kShellChoice : kLaunchChoice);
  return e;
}

namespace {

Trigger back_button(const char* code, const char* label) { return Trigger::Button{"steam deck", code, label}; }

Trigger screen_swipe(GestureDir dir, std::uint8_t fingers) {
  GestureSpec spec;
  spec.kind = GestureKind::Swipe;
  spec.fingers = fingers;
  spec.dir = dir;
  return Trigger::Gesture{spec};
}

}  // namespace

// Codes are kept as decimal text because matching compares them with the text of the pressed code.
// The swipes name neither pad nor zone.
std::vector<DefaultBind> default_bind_set() {
  // The minus of "volume −" and "brightness −" is U+2212.
  return {
      {back_button("704", "L4"), "звук: выключить", "sound: mute", Action::Mute{}},
      {back_button("706", "L5"), "громкость −", "volume −", Action::Volume{-5}},
      {back_button("705", "R4"), "громкость +", "volume +", Action::Volume{5}},
      {back_button("707", "R5"), "яркость −", "brightness −", Action::Brightness{-5}},
      {screen_swipe(GestureDir::Right, 3), "три пальца вправо: компьютеры", "three fingers right: computers",
       Action::Page{"computers"}},
      {screen_swipe(GestureDir::Down, 4), "четыре пальца вниз: уведомления", "four fingers down: notifications",
       Action::Page{"notifications"}},
  };
}

std::size_t merge_default_binds(std::vector<Bind>& binds, UiLang lang, const std::function<std::string()>& new_id) {
  std::size_t added = 0;
  for (DefaultBind& entry : default_bind_set()) {
    const std::string name = tr(lang, entry.ru, entry.en);
    const bool present = std::any_of(binds.begin(), binds.end(), [&](const Bind& b) {
      // Either match is enough to skip an entry, so a default the user renamed or gave another
      // trigger is not added a second time. An empty list gains all six, and a second pass in the
      // same language adds none.
      return b.trigger == entry.trigger || b.name == name;
    });
    if (present) continue;
    binds.push_back(Bind{new_id(), name, std::move(entry.trigger), std::move(entry.action), true});
    ++added;
  }
  return added;
}

std::vector<std::string> parse_combo_codes(std::string_view codes_text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Runs one step past the end, which acts as a last separator and flushes the final piece: "704,
  // 706+29" gives 704, 706 and 29, and the empty piece between comma and blank is dropped.
  for (std::size_t i = 0; i <= codes_text.size(); ++i) {
    if (i < codes_text.size() && codes_text[i] != ',' && codes_text[i] != '+' && codes_text[i] != ' ') continue;
    const std::string_view piece = trim(codes_text.substr(start, i - start));
    if (!piece.empty()) out.emplace_back(piece);
    start = i + 1;
  }
  return out;
}

std::optional<Trigger> trigger_to_store(const BindEditor& editor) {
  // For a combo the editable texts count, not the codes inside editor.trigger, which may be older
  // than what was typed.
  if (!editor.trigger.is<Trigger::Combo>()) return editor.trigger;
  std::vector<std::string> codes = parse_combo_codes(editor.codes_text);
  if (codes.size() < 2) return std::nullopt;
  // A blank label falls back to the codes text just as it was typed.
  std::string label = trim(editor.label_text).empty() ? editor.codes_text : editor.label_text;
  return Trigger::Combo{std::move(codes), std::move(label)};
}

// Takes the trigger separately from the editor, because a combo's trigger was rebuilt by
// trigger_to_store. The label must be read from it before it is moved into the bind.
Bind bind_from_editor(const BindEditor& editor, Trigger trigger, UiLang lang, std::string id) {
  const std::string_view trimmed = trim(editor.name);
  std::string name = trimmed.empty() ? trigger_label(trigger, lang) : std::string(trimmed);
  return Bind{std::move(id), std::move(name), std::move(trigger), editor.action, editor.enabled};
}

// Replacing in place keeps the bind's position, which decides the order in which matching binds
// run and which of two equal gesture binds wins.
void store_bind(std::vector<Bind>& binds, Bind bind) {
  const auto it = std::find_if(binds.begin(), binds.end(), [&](const Bind& b) { return b.id == bind.id; });
  if (it != binds.end())
    *it = std::move(bind);
  else
    binds.push_back(std::move(bind));
}

std::size_t remove_binds_with_id(std::vector<Bind>& binds, std::string_view id) {
  return std::erase_if(binds, [&](const Bind& b) { return b.id == id; });
}

}  // namespace vtl
