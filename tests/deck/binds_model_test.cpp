// The decisions of the binds page, the default set and the bind editor as
// plain functions: search, requests, the default set's presence rules, the
// combo codes, storing, the gesture form, the zone grid, sliders, choices,
// headers and the pickers' lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "app/top_bar.hpp"
#include "binds/binds_model.hpp"
#include "binds/editor_model.hpp"
#include "binds/labels.hpp"
#include "ha/entity.hpp"
#include "support/ha_entity_sample.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;

// The default label and device are those of the default set's L4 entry, so passing code "704"
// alone gives exactly its trigger. Other codes give a bind that can only collide with the set by
// name.
Bind button_bind(std::string id, std::string name, std::string code, std::string label = "L4",
                 std::string device = "steam deck") {
  return Bind{std::move(id), std::move(name), Trigger::Button{std::move(device), std::move(code), std::move(label)},
              Action::Mute{}, true};
}

// Sets every field, so nothing depends on the defaults of GestureSpec. Omitted arguments mean no
// direction, no pad and no zone.
GestureSpec gesture(GestureKind kind, std::uint8_t fingers, std::optional<GestureDir> dir = {},
                    std::optional<PadSide> pad = {}, std::optional<PadZone> zone = {}) {
  GestureSpec s;
  s.kind = kind;
  s.fingers = fingers;
  s.dir = dir;
  s.pad = pad;
  s.zone = zone;
  return s;
}

std::vector<std::string> names(const std::vector<Bind>& binds) {
  std::vector<std::string> out;
  for (const Bind& b : binds) out.push_back(b.name);
  return out;
}

// ---- the page -------------------------------------------------------------

TEST(BindsPageModel, SearchLooksAtNameTriggerAndActionTogether) {
  // The second bind has a name of three blanks and is disabled; it must still be found through its
  // trigger and action. The positions expected below index this list, not the filtered result.
  const std::vector<Bind> binds = {
      Bind{"a", "Громкость ВВЕРХ", Trigger::Button{"steam deck", "705", "R4"}, Action::Volume{5}, true},
      Bind{"b", "   ", Trigger::Button{"steam deck", "704", "L4"}, Action::Mute{}, false},
      Bind{"c", "Lights", Trigger::Gesture{gesture(GestureKind::Swipe, 3, GestureDir::Left)}, Action::None{}, true},
  };
  // The search runs over one joined string, which is why "вверх button" finds the first bind: its
  // text holds the end of the name, a blank and then "Button: R4". The language matters because
  // trigger and action labels are translated, so "кнопка: r4" only fits under Russian.
  struct Case {
    const char* search;
    UiLang lang;
    std::vector<std::size_t> shown;
  } cases[] = {
      {"", UiLang::English, {0, 1, 2}},
      {"   ", UiLang::English, {0, 1, 2}},
      {"  громкость вверх ", UiLang::English, {0}},  // Cyrillic case folded, blanks around ignored
      {"LIGHTS", UiLang::English, {2}},
      {"вверх button", UiLang::English, {0}},  // across the name's end and the trigger label
      {"button: l4", UiLang::English, {1}},
      {"mute", UiLang::English, {1}},  // the action label
      {"кнопка: r4", UiLang::Russian, {0}},
      {"nothing here", UiLang::English, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shown_bind_positions(binds, c.search, c.lang), c.shown) << "search «" << c.search << "»";
  // A blank name is titled by its trigger, yet its blanks stay in the search text.
  EXPECT_EQ(bind_title(binds[1], UiLang::English), "Button: L4");
  // Four blanks at the front: three from the name and one that joins it to the trigger label.
  EXPECT_EQ(bind_search_text(binds[1], UiLang::English), "    Button: L4 Mute");
}

TEST(BindsPageModel, EditorsOpenedOnABindNewOrRequested) {
  Bind stored{"id1", "combo", Trigger::Combo{{"310", "311"}, "LB+RB"}, Action::Volume{80}, false};
  const BindEditor e = editor_for_bind(stored);
  EXPECT_EQ(e.bind_id, "id1");
  EXPECT_EQ(e.name, "combo");
  // The editor keeps combo codes as text joined with a comma and a blank, the form that
  // parse_combo_codes splits again on saving. The button's own text field stays empty for a combo.
  EXPECT_EQ(e.codes_text, "310, 311");
  EXPECT_EQ(e.label_text, "LB+RB");
  EXPECT_TRUE(e.button_code_text.empty());
  EXPECT_EQ(e.trigger, stored.trigger);
  EXPECT_EQ(e.action, stored.action);
  EXPECT_FALSE(e.enabled);

  const BindEditor fresh = new_bind_editor();
  // No id marks a bind that is not stored yet, as opposed to the editor opened on "id1" above.
  EXPECT_FALSE(fresh.bind_id);
  EXPECT_EQ(fresh.trigger, Trigger(Trigger::Gesture{gesture(GestureKind::Swipe, 3, GestureDir::Left)}));
  EXPECT_EQ(fresh.action, Action(Action::None{}));
  EXPECT_TRUE(fresh.enabled);

  const std::vector<Bind> binds = {button_bind("x", "first", "1"), button_bind("x", "second", "2")};
  // The stored action, Mute here, is replaced in the editor by a ready one: the flag picks the
  // shell command, and without it the Steam launch. The other fields come from the bind that was
  // found.
  const auto shell = editor_for_requested_bind(binds, "x", true);
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->name, "first") << "the first bind with the id";
  EXPECT_EQ(shell->action, Action(Action::Shell{"notify-send vantilane hello"}));
  EXPECT_EQ(editor_for_requested_bind(binds, "x", false)->action, Action(Action::Launch{"steam"}));
  EXPECT_FALSE(editor_for_requested_bind(binds, "X", true)) << "ids compare byte for byte";
  EXPECT_FALSE(editor_for_requested_bind({}, "x", true));
}

// ---- the default set --------------------------------------------------------

std::function<std::string()> counter_ids() {
  // The lambda must be mutable, since it changes its own captured n on every call.
  return [n = 0]() mutable { return "id" + std::to_string(n++); };
}

TEST(DefaultBinds, SixEntriesInOrderThenNothingMore) {
  std::vector<Bind> binds;
  // The return value is the number of binds appended, which the later merges use to show that
  // nothing was added.
  EXPECT_EQ(merge_default_binds(binds, UiLang::English, counter_ids()), 6u);
  EXPECT_EQ(names(binds), (std::vector<std::string>{"sound: mute", "volume −", "volume +", "brightness −",
                                                    "three fingers right: computers",
                                                    "four fingers down: notifications"}));
  EXPECT_EQ(binds[1].trigger, Trigger(Trigger::Button{"steam deck", "706", "L5"}));
  EXPECT_EQ(binds[3].action, Action(Action::Brightness{-5}));
  EXPECT_EQ(binds[5].trigger, Trigger(Trigger::Gesture{gesture(GestureKind::Swipe, 4, GestureDir::Down)}));
  EXPECT_EQ(binds[4].action, Action(Action::Page{"computers"}));
  for (const Bind& b : binds) EXPECT_TRUE(b.enabled);
  // Each of the six finds its own trigger in the list, so a second click adds nothing.
  EXPECT_EQ(merge_default_binds(binds, UiLang::English, counter_ids()), 0u);
  // Names stay in the language of the click; the triggers still keep them out.
  EXPECT_EQ(merge_default_binds(binds, UiLang::Russian, counter_ids()), 0u);

  std::vector<Bind> ru;
  merge_default_binds(ru, UiLang::Russian, counter_ids());
  EXPECT_EQ(ru[0].name, "звук: выключить");
  EXPECT_EQ(ru[1].name, "громкость −");
}

TEST(DefaultBinds, PresenceByTriggerOrNameInTheCurrentLanguage) {
  struct Case {
    const char* what;
    // The list before the merge. With six defaults, an expected 5 means that the bind in it stands
    // in for one of them, and 6 that it stands in for none.
    std::vector<Bind> before;
    UiLang lang;
    std::size_t added;
  };
  // Shares only the trigger with the L4 default: name, action and enabled state all differ. It
  // still keeps that entry out, so a user's changed or disabled version is not doubled.
  Bind off = button_bind("o", "anything", "704", "L4");
  off.enabled = false;
  off.action = Action::Volume{1};
  // Triggers are compared whole: another device, another label or an added zone makes a different
  // trigger, and the default is added next to it. A name counts only in the language of the merge,
  // so "sound: mute" blocks the first entry under English but not under Russian, where that entry
  // is called "звук: выключить".
  const std::vector<Case> cases = {
      {"the L4 trigger, switched off, named otherwise", {off}, UiLang::English, 5},
      {"code 704 on another device", {button_bind("o", "x", "704", "L4", "other pad")}, UiLang::English, 6},
      {"code 704 with another label", {button_bind("o", "x", "704", "Back 4")}, UiLang::English, 6},
      {"named like entry 1 in English", {button_bind("o", "sound: mute", "1")}, UiLang::English, 5},
      {"that name under Russian", {button_bind("o", "sound: mute", "1")}, UiLang::Russian, 6},
      {"a zoned gesture is another trigger",
       {Bind{"g", "g", Trigger::Gesture{gesture(GestureKind::Swipe, 3, GestureDir::Right, {}, PadZone{0, 0, 4})},
             Action::None{}, true}},
       UiLang::English, 6},
  };
  for (const Case& c : cases) {
    std::vector<Bind> binds = c.before;
    EXPECT_EQ(merge_default_binds(binds, c.lang, counter_ids()), c.added) << c.what;
  }
}

TEST(DefaultBinds, ReAddedAfterDeleteAtTheEnd) {
  std::vector<Bind> binds;
  merge_default_binds(binds, UiLang::English, counter_ids());
  // Index 2 is the third default. Its trigger and its name both leave the list with it, so the
  // next merge sees it as absent.
  binds.erase(binds.begin() + 2);  // volume +
  binds.push_back(button_bind("mine", "mine", "1"));
  EXPECT_EQ(merge_default_binds(binds, UiLang::English, counter_ids()), 1u);
  // The restored entry goes behind the user's own bind and does not return to its old place;
  // existing binds keep their order.
  EXPECT_EQ(binds.back().name, "volume +");
  EXPECT_EQ(binds[binds.size() - 2].name, "mine");
}

// ---- the editor frame ---------------------------------------------------------

TEST(BindEditorSave, ComboCodesParse) {
  // Commas, pluses and blanks all separate, and empty pieces are dropped, so " ,+ 46 ,, + 48 +, "
  // leaves just 46 and 48. Duplicates stay: "46, 46" gives two codes.
  struct Case {
    const char* text;
    std::vector<std::string> codes;
  } cases[] = {
      {"46, 48", {"46", "48"}},
      {"46+48", {"46", "48"}},
      {"46 48", {"46", "48"}},
      {" ,+ 46 ,, + 48 +, ", {"46", "48"}},
      {"46", {"46"}},
      {"", {}},
      {", + ,", {}},
      {"46, 46", {"46", "46"}},
      {"lb,\t48", {"lb", "48"}},  // any text is a code; a tab is trimmed, not a separator
      {"46\u00a0,48", {"46", "48"}},  // Unicode white space trimmed from a piece
  };
  for (const Case& c : cases) EXPECT_EQ(parse_combo_codes(c.text), c.codes) << "«" << c.text << "»";
}

TEST(BindEditorSave, TriggerToStoreAndName) {
  BindEditor e;
  // The trigger holds the codes 1 and 2 on purpose. On saving, the text fields win, so the stored
  // combo must have 46 and 48 and not these.
  e.trigger = Trigger::Combo{{"1", "2"}, "old"};
  e.codes_text = "46 + 48";
  e.label_text = "  ";
  ASSERT_TRUE(trigger_to_store(e));
  EXPECT_EQ(*trigger_to_store(e), Trigger(Trigger::Combo{{"46", "48"}, "46 + 48"})) << "blank label: the codes text";
  e.label_text = "  jump ";
  // A label that is not blank is stored as typed, blanks included. The bind's name is treated
  // differently and gets trimmed.
  EXPECT_EQ(trigger_to_store(e)->get_if<Trigger::Combo>()->label, "  jump ");
  // A combo needs at least two codes. "46" gives one, the other two texts give none, and the empty
  // result tells the caller that there is nothing to store.
  for (const char* refused : {"46", "", " + "}) {
    e.codes_text = refused;
    EXPECT_FALSE(trigger_to_store(e)) << "«" << refused << "»";
  }
  // Buttons and gestures go as they are, unchecked.
  e.trigger = Trigger::Button{"", "", ""};
  EXPECT_EQ(*trigger_to_store(e), e.trigger);

  e.name = "  ";
  const Trigger l4 = Trigger::Button{"steam deck", "704", "L4"};
  // The blank name is filled from the trigger's label in the given language, and that text is then
  // stored as a fixed name.
  EXPECT_EQ(bind_from_editor(e, l4, UiLang::English, "i").name, "Button: L4");
  EXPECT_EQ(bind_from_editor(e, l4, UiLang::Russian, "i").name, "Кнопка: L4");
  e.name = "  mine ";
  e.action = Action::Key{"ctrl+c"};
  e.enabled = false;
  const Bind b = bind_from_editor(e, l4, UiLang::English, "i");
  EXPECT_EQ(b, (Bind{"i", "mine", l4, Action::Key{"ctrl+c"}, false}));
}

TEST(BindEditorSave, ReplaceInPlaceOrAppendAndDeleteEveryCopy) {
  std::vector<Bind> binds = {button_bind("a", "A", "1"), button_bind("b", "B", "2"), button_bind("a", "A2", "3")};
  // Two binds share the id "a". Storing replaces the first one in its place and leaves "A2" alone,
  // whereas removing by id takes both.
  store_bind(binds, button_bind("a", "new A", "9"));
  EXPECT_EQ(names(binds), (std::vector<std::string>{"new A", "B", "A2"}));
  store_bind(binds, button_bind("c", "C", "4"));
  EXPECT_EQ(names(binds), (std::vector<std::string>{"new A", "B", "A2", "C"}));
  EXPECT_EQ(remove_binds_with_id(binds, "a"), 2u);
  EXPECT_EQ(names(binds), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(remove_binds_with_id(binds, "zz"), 0u);
}

// ---- trigger form ---------------------------------------------------------------

TEST(TriggerForm, KindRowAlwaysReplaces) {
  BindEditor e;
  e.trigger = Trigger::Button{"pad", "999", "X"};
  // Choosing the kind that is already set is not a no-op: the edited code 999 is lost and the L4
  // button comes back. The code's text field must follow, or the form would show a code other than
  // the trigger's.
  choose_trigger_kind(e, TriggerKindChoice::Button);
  EXPECT_EQ(e.trigger, Trigger(Trigger::Button{"steam deck", "704", "L4"}));
  EXPECT_EQ(e.button_code_text, "704");
  e.trigger = Trigger::Gesture{gesture(GestureKind::Swipe, 2, GestureDir::Up, PadSide::Left)};
  choose_trigger_kind(e, TriggerKindChoice::Gesture);
  EXPECT_EQ(e.trigger, Trigger(Trigger::Gesture{GestureSpec{}}));
  // Leftover texts have to be cleared with the trigger. Saving reads the codes and the label from
  // these fields, so "1, 2" would otherwise end up in the new combo.
  e.codes_text = "1, 2";
  e.label_text = "x";
  choose_trigger_kind(e, TriggerKindChoice::Combo);
  EXPECT_EQ(e.trigger, Trigger(Trigger::Combo{}));
  EXPECT_TRUE(e.codes_text.empty());
  EXPECT_TRUE(e.label_text.empty());
}

TEST(TriggerForm, GestureCommit) {
  const PadZone cell{2, 5, 1};
  struct Case {
    const char* what;
    GestureSpec spec;
    GestureKind kind;
    std::uint8_t fingers;
    std::optional<GestureDir> dir;  // the copy; none: as the stored gesture gives it
    GestureSpec after;
  };
  // Only swipes carry a direction. The zone is lost when the direction changes: a tap with a cell
  // has none, so turning it into a swipe to the left counts as a change and drops the cell. Tap to
  // long press has no direction on either side and keeps it, as does a swipe to the left that
  // stays one.
  const std::vector<Case> cases = {
      {"unchanged tap keeps its zone", gesture(GestureKind::Tap, 1, {}, PadSide::Left, cell), GestureKind::Tap, 1, {},
       gesture(GestureKind::Tap, 1, {}, PadSide::Left, cell)},
      {"two-finger swipe to tap drops the direction", gesture(GestureKind::Swipe, 2, GestureDir::Up),
       GestureKind::Tap, 2, {}, gesture(GestureKind::Tap, 2)},
      {"tap back to swipe goes left", gesture(GestureKind::Tap, 2), GestureKind::Swipe, 2, {},
       gesture(GestureKind::Swipe, 2, GestureDir::Left)},
      {"stored swipe without direction becomes left", gesture(GestureKind::Swipe, 3), GestureKind::Swipe, 3, {},
       gesture(GestureKind::Swipe, 3, GestureDir::Left)},
      {"tap with cell to long press keeps the cell", gesture(GestureKind::Tap, 1, {}, PadSide::Left, cell),
       GestureKind::LongPress, 1, {}, gesture(GestureKind::LongPress, 1, {}, PadSide::Left, cell)},
      {"tap with cell to swipe loses it", gesture(GestureKind::Tap, 1, {}, PadSide::Left, cell), GestureKind::Swipe,
       1, {}, gesture(GestureKind::Swipe, 1, GestureDir::Left, PadSide::Left)},
      {"a new direction drops the zone", gesture(GestureKind::Swipe, 1, GestureDir::Left, PadSide::Right, cell),
       GestureKind::Swipe, 1, GestureDir::Down, gesture(GestureKind::Swipe, 1, GestureDir::Down, PadSide::Right)},
      {"same swipe keeps a stored zone", gesture(GestureKind::Swipe, 1, GestureDir::Left, PadSide::Right, cell),
       GestureKind::Swipe, 1, {}, gesture(GestureKind::Swipe, 1, GestureDir::Left, PadSide::Right, cell)},
      {"a count of 7 stays until changed", gesture(GestureKind::PinchIn, 7), GestureKind::PinchIn, 7, {},
       gesture(GestureKind::PinchIn, 7)},
      {"finger count change keeps the pad", gesture(GestureKind::PinchOut, 2, {}, PadSide::Left),
       GestureKind::PinchOut, 4, {}, gesture(GestureKind::PinchOut, 4, {}, PadSide::Left)},
  };
  for (const Case& c : cases) {
    GestureSpec spec = c.spec;
    // The copies are taken from the stored gesture first, then the row's choices are laid over
    // them. The pad and the zone are not set here, so what becomes of them is up to the commit.
    GestureCopies copies = gesture_copies(spec);
    copies.kind = c.kind;
    copies.fingers = c.fingers;
    if (c.dir) copies.dir = *c.dir;
    commit_gesture_copies(spec, copies);
    EXPECT_EQ(spec, c.after) << c.what;
  }
}

TEST(TriggerForm, ZoneSectionAndGrid) {
  // Without a pad a zone has no meaning and is to be cleared; a one-finger long press on a pad
  // gets the grid; a swipe on a pad shows no grid and leaves its zone as it is.
  EXPECT_EQ(zone_section(gesture(GestureKind::Tap, 1, {}, {}, PadZone{1, 1, 1})), ZoneSection::Clear);
  EXPECT_EQ(zone_section(gesture(GestureKind::LongPress, 1, {}, PadSide::Left)), ZoneSection::Grid);
  EXPECT_EQ(zone_section(gesture(GestureKind::Swipe, 1, GestureDir::Up, PadSide::Right)), ZoneSection::Untouched);

  // The top-left quarter: sixteen cells inside, none exact.
  const PadZone quarter{0, 0, 4};
  // The quarter starts at column 0, row 0 and is 4 wide, so 4 x 4 = 16 of the 64 cells lie inside.
  // Exact is kept for a zone of size 1, which is why none is counted.
  int inside = 0, exact = 0;
  for (std::uint8_t r = 0; r < 8; ++r)
    for (std::uint8_t c = 0; c < 8; ++c) {
      const CellLook look = zone_cell_look(quarter, c, r);
      inside += look == CellLook::Inside;
      exact += look == CellLook::Exact;
      if (look != CellLook::Plain) {
        EXPECT_TRUE(c < 4 && r < 4) << int(c) << "," << int(r);
      }
    }
  EXPECT_EQ(inside, 16);
  EXPECT_EQ(exact, 0);
  // One tap replaces the quarter by that cell; a tap on it again clears it.
  const auto cell = zone_after_cell_tap(quarter, 1, 2);
  EXPECT_EQ(cell, (PadZone{1, 2, 1}));
  EXPECT_EQ(zone_cell_look(cell, 1, 2), CellLook::Exact);
  EXPECT_EQ(zone_cell_look(cell, 0, 0), CellLook::Plain);
  EXPECT_FALSE(zone_after_cell_tap(cell, 1, 2));
  EXPECT_EQ(zone_after_cell_tap(std::nullopt, 7, 7), (PadZone{7, 7, 1}));
  // A block whose end passes 255 stays inside the 8-bit range.
  EXPECT_EQ(zone_cell_look(PadZone{250, 250, 10}, 7, 7), CellLook::Plain);
}

// ---- action editor ----------------------------------------------------------------

TEST(ActionEditor, ChoicesRoundTripAndTheCoverChoice) {
  // Choice numbers link the list, the labels and the default actions, so every default must be
  // recognised as its own choice. A new action type that misses one of the three functions shows
  // up here.
  for (int c = 0; c < kActionChoices; ++c) {
    EXPECT_EQ(action_choice_of(default_action_for_choice(c)), c) << c;
    EXPECT_NE(std::string(action_choice_label(c, UiLang::English)), "") << c;
  }
  EXPECT_EQ(action_choice_label(13, UiLang::English), std::string("covers, one button"));
  EXPECT_EQ(action_choice_label(15, UiLang::Russian), std::string("http-запрос"));
  // Choices 12 and 13 both hold a Home Assistant action. Only the exact pair "cover" and "step" is
  // 13; another letter case, a trailing blank or another service falls back to the general choice
  // 12.
  auto ha = [](const char* domain, const char* service) { return Action(Action::Ha{{}, domain, service, "", nullptr}); };
  EXPECT_EQ(action_choice_of(ha("cover", "step")), 13);
  EXPECT_EQ(action_choice_of(ha("Cover", "step")), 12);
  EXPECT_EQ(action_choice_of(ha("cover", "step ")), 12);
  EXPECT_EQ(action_choice_of(ha("cover", "open_cover")), 12);
  EXPECT_EQ(action_choice_of(Action::Url{"x"}), 14);
  EXPECT_EQ(action_choice_of(Action::Http{}), 15);
  EXPECT_EQ(default_action_for_choice(12), ha("light", "toggle"));
  EXPECT_EQ(default_action_for_choice(15), Action(Action::Http{"GET", "https://", {}, ""}));
  EXPECT_EQ(default_action_for_choice(11), Action(Action::Remote{std::nullopt, "media play_pause"}));
}

TEST(ActionEditor, SliderWriteBackAndText) {
  // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. Values outside the 32-bit
  // range stop at its ends and NaN becomes 0, because converting such floats straight to an
  // integer is undefined in C++.
  struct Delta {
    float value;
    std::int32_t stored;
  } deltas[] = {{2.5f, 3},   {-2.5f, -3}, {2.49f, 2}, {-0.4f, 0}, {50.0f, 50},
                {1e12f, std::numeric_limits<std::int32_t>::max()},
                {-1e12f, std::numeric_limits<std::int32_t>::min()},
                {std::nanf(""), 0}};
  for (const Delta& d : deltas) EXPECT_EQ(slider_delta_value(d.value), d.stored) << d.value;
  // Rounded like the deltas, then held within 0 to 100, so 49.5 gives 50, 100.4 gives 100 and -3
  // gives 0.
  struct Percent {
    float value;
    std::uint8_t stored;
  } percents[] = {{49.5f, 50}, {-3.0f, 0}, {100.4f, 100}, {250.0f, 100}, {std::nanf(""), 0}};
  for (const Percent& p : percents) EXPECT_EQ(slider_percent_value(p.value), p.stored) << p.value;

  // The flag asks for a sign, which zero gets as well. The text shows the slider's raw value: 2.5
  // is written as "+2.5%" although the stored delta would be 3.
  EXPECT_EQ(slider_value_text(5, true), "+5%");
  EXPECT_EQ(slider_value_text(-10, true), "-10%");
  EXPECT_EQ(slider_value_text(0, true), "+0%");
  EXPECT_EQ(slider_value_text(80, true), "+80%");
  EXPECT_EQ(slider_value_text(2.5f, true), "+2.5%");
  EXPECT_EQ(slider_value_text(50, false), "50%");
}

TEST(ActionEditor, HeadersText) {
  // The headers are a map, so the text comes out sorted by name and not in the order they were
  // typed.
  EXPECT_EQ(headers_text_of({{"b", "2"}, {"a", "1"}}), "a: 1\nb: 2");
  EXPECT_EQ(headers_text_of({}), "");
  struct Case {
    const char* text;
    std::map<std::string, std::string> headers;
  } cases[] = {
      {"X-Token: abc", {{"X-Token", "abc"}}},
      {"b: 2\na: 1", {{"a", "1"}, {"b", "2"}}},
      {"Auth", {}},  // no colon yet
      {"# off: 1\nkept: 2", {{"kept", "2"}}},
      {" : value\nname :  spaced value \r\n", {{"name", "spaced value"}}},
      {"a: 1\na: 2", {{"a", "2"}}},
      {"url: http://x:8080/", {{"url", "http://x:8080/"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_headers_text(c.text), c.headers) << "«" << c.text << "»";
}

TEST(ActionEditor, ComputerBoxText) {
  // No computer and an empty name both read as the active one, so either stored form gives the
  // same text.
  EXPECT_EQ(computer_choice_text(std::nullopt, UiLang::English), "active");
  EXPECT_EQ(computer_choice_text(std::string(), UiLang::English), "active");
  EXPECT_EQ(computer_choice_text(std::string("desk"), UiLang::English), "desk");
  const auto& pages = page_choices();
  // The order is the one offered for choosing. "computers" and "notifications" are also the page
  // names that the default gesture binds rely on.
  EXPECT_EQ(pages, (std::vector<std::string>{"home", "computers", "gamepad", "screen", "notifications", "ha",
                                             "binds", "settings"}));
}

// ---- pickers ------------------------------------------------------------------------

TEST(AppPicker, RequestRule) {
  // One hour past the clock's zero, so that the times 90 s earlier used below stay positive.
  const Instant t0{std::chrono::hours(1)};
  EXPECT_TRUE(computer_online(true, t0, t0 + 2999ms));
  // The limit is exclusive: 2999 ms after the last sign of life still counts as online, 3 s does
  // not.
  EXPECT_FALSE(computer_online(true, t0, t0 + 3s));
  EXPECT_FALSE(computer_online(false, t0, t0));
  // A request needs all conditions at once: the computer is online, its list is empty, no request
  // is running, and the last one is either absent or more than 90 s old. The 1 ms beyond 90 s is
  // what tips the third row.
  struct Case {
    bool online, empty, running;
    std::optional<Instant> last;
    bool wanted;
  } cases[] = {
      {true, true, false, std::nullopt, true},
      {true, true, false, t0 - 90s, false},  // exactly 90 s does not count
      {true, true, false, t0 - 90s - 1ms, true},
      {true, true, true, std::nullopt, false},
      {true, false, false, std::nullopt, false},
      {false, true, false, std::nullopt, false},
  };
  for (const Case& c : cases) EXPECT_EQ(app_list_wanted(c.online, c.empty, c.running, c.last, t0), c.wanted);
}

TEST(AppPicker, MatchesAndChosenRow) {
  std::vector<AppEntry> apps(3);
  apps[0] = {"org.gimp.GIMP", "GNU Image", "photo editor", AppKind::Gui, "", true};
  apps[1] = {"firefox", "Firefox", "Веб-браузер", AppKind::Gui, "", false};
  apps[2] = {"htop", "Process viewer", "", AppKind::Terminal, "", false};
  // Returns ids in result order, so the checks cover both which entries match and that they keep
  // the order of the list.
  auto ids = [&](std::string_view q) {
    std::vector<std::string> out;
    for (const AppEntry& e : apps_for_search(apps, q)) out.push_back(e.id);
    return out;
  };
  EXPECT_EQ(ids("  "), (std::vector<std::string>{"org.gimp.GIMP", "firefox", "htop"}));
  EXPECT_EQ(ids("GNU"), (std::vector<std::string>{"org.gimp.GIMP"}));
  EXPECT_EQ(ids("ВЕБ"), (std::vector<std::string>{"firefox"})) << "comment, Cyrillic case folded";
  EXPECT_EQ(ids("htop"), (std::vector<std::string>{"htop"})) << "by id";
  EXPECT_EQ(ids("zzz"), (std::vector<std::string>{}));
  // The typed command is trimmed and then compared whole with the id, so "firefox2" does not mark
  // the firefox row as chosen.
  EXPECT_TRUE(app_row_chosen("  firefox ", "firefox"));
  EXPECT_FALSE(app_row_chosen("firefox2", "firefox"));
}

std::vector<HaEntity> sample_entities() {
  // A null name leaves the friendly_name attribute out altogether, which is not the same as an
  // empty one; the hall light uses this to test the fallback title. The entity "sensor" has no dot
  // in its id and still has to yield a domain.
  auto e = [](const char* id, const char* name, const char* area) {
    HaEntity h = test::ha_entity(id, "on", name ? nlohmann::json{{"friendly_name", name}} : nlohmann::json::object());
    h.area = area;
    return h;
  };
  return {e("light.kitchen", "Kitchen Lamp", "Кухня"), e("cover.blinds", "Blinds", ""),
          e("light.hall", nullptr, "Hall"), e("zz_custom.thing", "Thing", ""), e("sensor", "Bare", "")};
}

TEST(HaPicker, DomainListSortedByLabelThenDomain) {
  const auto list = ha_domain_list(sample_entities(), "my_domain", UiLang::English);
  std::set<std::string> distinct(list.begin(), list.end());
  EXPECT_EQ(distinct.size(), list.size()) << "each domain once";
  for (const char* d : {"light", "cover", "zz_custom", "sensor", "my_domain", "vacuum", "select"})
    EXPECT_TRUE(distinct.count(d)) << d;
  // A strict comparison of neighbours on label and domain. The domain decides between equal
  // labels, so the order is fixed even when two domains are titled alike.
  for (std::size_t i = 1; i < list.size(); ++i) {
    const auto a = std::make_pair(ha_domain_label(list[i - 1], UiLang::English), list[i - 1]);
    const auto b = std::make_pair(ha_domain_label(list[i], UiLang::English), list[i]);
    EXPECT_LT(a, b) << list[i - 1] << " before " << list[i];
  }
  // Not loaded: the fixed domains and the current one only.
  EXPECT_EQ(ha_domain_list({}, "", UiLang::English).size(), 13u);
  EXPECT_EQ(ha_domain_list({}, "light", UiLang::English).size(), 13u);
  EXPECT_EQ(ha_domain_box_text("", UiLang::English), "domain");
  EXPECT_EQ(ha_domain_box_text("light", UiLang::English), ha_domain_label("light", UiLang::English) + "  light");
}

TEST(HaPicker, ServiceResetOnDomainPick) {
  Action::Ha ha{{}, "light", "toggle", "", nullptr};
  // A scene does not offer toggle, so the service falls back to turn_on. Going back to light keeps
  // turn_on, since light has it too: the service is only reset when the new domain lacks it.
  pick_ha_domain(ha, "scene");
  EXPECT_EQ(ha.service, "turn_on");
  pick_ha_domain(ha, "light");
  EXPECT_EQ(ha.service, "turn_on") << "light offers turn_on";
  ha.service = "typed_by_hand";
  pick_ha_domain(ha, "lock");
  // The typed service is unknown to lock and is replaced by that domain's own default, here also
  // called "lock".
  EXPECT_EQ(ha.service, "lock");
}

TEST(HaPicker, EntityRows) {
  const auto entities = sample_entities();
  // Both filters must hold. "lamp" fits the kitchen light, but not within the cover domain, so
  // that pair gives no rows. An empty domain or search lets everything through, and the rows keep
  // the order of the entities.
  auto ids = [&](std::string_view domain, std::string_view search) {
    std::vector<std::string> out;
    for (const HaEntityRow& r : ha_entity_rows(entities, domain, search)) out.push_back(r.entity_id);
    return out;
  };
  EXPECT_EQ(ids("light", ""), (std::vector<std::string>{"light.kitchen", "light.hall"}));
  EXPECT_EQ(ids("", "").size(), entities.size());
  EXPECT_EQ(ids("", " КУХНЯ "), (std::vector<std::string>{"light.kitchen"})) << "area, Cyrillic case folded";
  EXPECT_EQ(ids("", "hall"), (std::vector<std::string>{"light.hall"}));
  EXPECT_EQ(ids("cover", "lamp"), (std::vector<std::string>{}));
  const auto rows = ha_entity_rows(entities, "", "");
  // Name, area and id are joined by a dot with two blanks on each side. An empty area disappears
  // together with its separator, and a missing name is replaced by the part of the id after the
  // dot, "hall".
  EXPECT_EQ(rows[0].text, "Kitchen Lamp  ·  Кухня  ·  light.kitchen");
  EXPECT_EQ(rows[1].text, "Blinds  ·  cover.blinds");
  EXPECT_EQ(rows[2].text, "hall  ·  Hall  ·  light.hall");

  Action::Ha ha{{}, "", "toggle", "", nullptr};
  // The action starts without a domain; picking the row sets it from the entity, so domain and
  // entity agree afterwards.
  pick_ha_entity(ha, rows[1]);
  EXPECT_EQ(ha.entity, "cover.blinds");
  EXPECT_EQ(ha.domain, "cover");
  EXPECT_EQ(ha.service, "toggle") << "the service stays";
}

}  // namespace
}  // namespace vtl
