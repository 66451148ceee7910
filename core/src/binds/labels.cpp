/*
 * Turns actions, gestures, zones and triggers into short display text, and gestures also into a
 * fixed id. Display text is built from Russian and English pairs chosen by the language passed in,
 * with values put into named placeholders; the id takes no language, so it stays the same when the
 * interface language changes. Labels nest: a trigger's text may hold a gesture's, which in turn
 * holds its finger count, direction, pad and zone. The functions keep no state and can be called
 * in any order.
 */
#include "binds/labels.hpp"

#include <type_traits>

#include "util/text.hpp"

namespace vtl {
namespace {

// The picked text with its one placeholder filled once; a pack may repeat
// the placeholder or leave it out.
std::string pick_and_fill(UiLang lang, const char* ru, const char* en, const char* placeholder,
                          const std::string& value) {
  return fill_template(tr(lang, ru, en), {{placeholder, value}});
}

// Gives 5 as "+5" and 0 as "+0"; for -5 the minus already comes from to_string.
std::string signed_number(std::int64_t n) {
  std::string out = n >= 0 ? "+" : "";
  return out.append(std::to_string(n));
}

// These words go into gesture ids, so they are not translated; changing one changes the ids of
// swipes in that direction.
const char* dir_name(GestureDir dir) {
  switch (dir) {
    case GestureDir::Left: return "left";
    case GestureDir::Right: return "right";
    case GestureDir::Up: return "up";
    case GestureDir::Down: return "down";
  }
  // Reached only by a value outside the enumerators. With no default in the switch, compilers can
  // warn when a new direction is left out.
  return "left";
}

std::string dir_label(GestureDir dir, UiLang lang) {
  switch (dir) {
    case GestureDir::Left: return tr(lang, "влево", "left");
    case GestureDir::Right: return tr(lang, "вправо", "right");
    case GestureDir::Up: return tr(lang, "вверх", "up");
    case GestureDir::Down: return tr(lang, "вниз", "down");
  }
  return tr(lang, "влево", "left");
}

// Russian needs three forms: 1 "палец", 2 to 4 "пальца", and "пальцев" for 0 and from 5 up.
// English uses the singular for 1 alone, hence the same English word in both branches below.
std::string fingers_label(std::uint8_t fingers, UiLang lang) {
  if (fingers == 1) return "1 " + std::string(tr(lang, "палец", "finger"));
  const char* word = fingers >= 2 && fingers <= 4 ? tr(lang, "пальца", "fingers") : tr(lang, "пальцев", "fingers");
  return std::to_string(fingers) + " " + word;
}

}  // namespace

// Picks the wording at compile time by the type held in the variant. Each placeholder key has to
// match the text between the braces of its template exactly, in both languages.
std::string action_label(const Action& action, UiLang lang) {
  return std::visit(
      [&](const auto& a) -> std::string {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, Action::None>) {
          return tr(lang, "Ничего", "Nothing");
        } else if constexpr (std::is_same_v<A, Action::Shell>) {
          return pick_and_fill(lang, "Команда: {command}", "Command: {command}", "command", a.command);
        } else if constexpr (std::is_same_v<A, Action::Launch>) {
          return pick_and_fill(lang, "Запустить: {target}", "Launch: {target}", "target", a.target);
        } else if constexpr (std::is_same_v<A, Action::Volume>) {
          // The key is "delta:+", suffix included, because that is what stands between the braces.
          // The sign itself comes from signed_number, so -5 reads "Volume -5%".
          return pick_and_fill(lang, "Громкость {delta:+}%", "Volume {delta:+}%", "delta:+", signed_number(a.delta));
        } else if constexpr (std::is_same_v<A, Action::VolumeSet>) {
          return pick_and_fill(lang, "Громкость {percent}%", "Volume {percent}%", "percent", std::to_string(a.percent));
        } else if constexpr (std::is_same_v<A, Action::Mute>) {
          return tr(lang, "Выключить звук", "Mute");
        } else if constexpr (std::is_same_v<A, Action::Brightness>) {
          return pick_and_fill(lang, "Яркость {delta:+}%", "Brightness {delta:+}%", "delta:+", signed_number(a.delta));
        } else if constexpr (std::is_same_v<A, Action::BrightnessSet>) {
          return pick_and_fill(lang, "Яркость {percent}%", "Brightness {percent}%", "percent",
                               std::to_string(a.percent));
        } else if constexpr (std::is_same_v<A, Action::Media>) {
          return pick_and_fill(lang, "Медиа: {command}", "Media: {command}", "command", a.command);
        } else if constexpr (std::is_same_v<A, Action::Key>) {
          return pick_and_fill(lang, "Клавиши: {combo}", "Keys: {combo}", "combo", a.combo);
        } else if constexpr (std::is_same_v<A, Action::Page>) {
          return pick_and_fill(lang, "Открыть: {page}", "Open: {page}", "page", a.page);
        } else if constexpr (std::is_same_v<A, Action::Remote>) {
          return pick_and_fill(lang, "ПК: {command}", "PC: {command}", "command", a.command);
        } else if constexpr (std::is_same_v<A, Action::Ha>) {
          std::string out = "HA: " + a.domain + "." + a.service;
          // An empty entity leaves no trailing separator: the label is then just "HA:
          // domain.service".
          if (!a.entity.empty()) out += " · " + a.entity;
          return out;
        } else if constexpr (std::is_same_v<A, Action::Url>) {
          return pick_and_fill(lang, "Открыть URL: {url}", "Open URL: {url}", "url", a.url);
        } else {
          // Stops the build when a new kind of action is added without a label, instead of
          // treating it as an http action.
          static_assert(std::is_same_v<A, Action::Http>);
          return a.method + " " + a.url;
        }
      },
      action.v);
}

// Builds the id from left to right in a fixed order. Since ids are compared as text, changing the
// order or a separator changes which gestures count as equal.
std::string gesture_id(const GestureSpec& spec) {
  std::string id = std::to_string(spec.fingers) + "f-";
  switch (spec.kind) {
    // A swipe without a direction counts as left, so its id equals that of an explicit left swipe.
    // gesture_label uses the same default; change both together.
    case GestureKind::Swipe: id.append("swipe-").append(dir_name(spec.dir.value_or(GestureDir::Left))); break;
    case GestureKind::Tap: id += "tap"; break;
    case GestureKind::LongPress: id += "long"; break;
    case GestureKind::PinchIn: id += "pinch-in"; break;
    case GestureKind::PinchOut: id += "pinch-out"; break;
  }
  if (spec.pad) id += *spec.pad == PadSide::Left ? "@left" : "@right";
  if (spec.zone) id.append(":").append(zone_code(*spec.zone));
  return id;
}

std::string zone_label(const PadZone& zone, UiLang lang) {
  // A quadrant is a 4 by 4 zone starting at column and row 0 or 4. Column 4, row 0 reads "top
  // right"; a span of 4 starting at column 2 is named as a cell instead.
  if (zone.span == 4 && zone.col % 4 == 0 && zone.row % 4 == 0 && zone.col < 8 && zone.row < 8) {
    if (zone.row == 0)
      return zone.col == 0 ? tr(lang, "верхний левый", "top left") : tr(lang, "верхний правый", "top right");
    return zone.col == 0 ? tr(lang, "нижний левый", "bottom left") : tr(lang, "нижний правый", "bottom right");
  }
  // Columns and rows count from 0 but are shown from 1: column 2, row 1 with span 2 gives "cell
  // 3×2 · 2×2", the second pair being the size.
  std::string out = std::string(tr(lang, "клетка", "cell")) + " " + std::to_string(zone.col + 1) + "×" +
                    std::to_string(zone.row + 1);
  if (zone.span > 1) out += " · " + std::to_string(zone.span) + "×" + std::to_string(zone.span);
  return out;
}

std::string gesture_kind_name(GestureKind kind, UiLang lang) {
  switch (kind) {
    case GestureKind::Swipe: return tr(lang, "свайп", "swipe");
    case GestureKind::Tap: return tr(lang, "тап", "tap");
    case GestureKind::LongPress: return tr(lang, "удержание", "long press");
    case GestureKind::PinchIn: return tr(lang, "сжать", "pinch in");
    case GestureKind::PinchOut: return tr(lang, "разжать", "pinch out");
  }
  return tr(lang, "тап", "tap");
}

std::string gesture_label(const GestureSpec& spec, UiLang lang) {
  std::string out = fingers_label(spec.fingers, lang) + ": " + gesture_kind_name(spec.kind, lang);
  // The direction is shown for swipes alone; one stored with another kind is ignored.
  if (spec.kind == GestureKind::Swipe) out.append(" ").append(dir_label(spec.dir.value_or(GestureDir::Left), lang));
  if (spec.pad)
    out.append(" · ").append(*spec.pad == PadSide::Left ? tr(lang, "левая панель", "left pad")
                                                        : tr(lang, "правая панель", "right pad"));
  if (spec.zone) out.append(" · ").append(zone_label(*spec.zone, lang));
  return out;
}

std::string trigger_label(const Trigger& trigger, UiLang lang) {
  if (const auto* g = trigger.get_if<Trigger::Gesture>()) return gesture_label(g->spec, lang);
  if (const auto* b = trigger.get_if<Trigger::Button>())
    return pick_and_fill(lang, "Кнопка: {label}", "Button: {label}", "label", b->label);
  // Combo is what remains after the two tests above. If the trigger held anything else, std::get
  // would throw, so a new alternative needs its own test before this line.
  const auto& c = std::get<Trigger::Combo>(trigger.v);
  return pick_and_fill(lang, "Комбо: {label}", "Combo: {label}", "label", c.label);
}

}  // namespace vtl
