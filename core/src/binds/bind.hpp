#pragma once
// Binds: what starts them (a button, a held combination, a gesture) and the
// Action they run. Plain values, copied freely.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "binds/action.hpp"

namespace vtl {

enum class GestureKind : std::uint8_t { Swipe, Tap, LongPress, PinchIn, PinchOut };
enum class GestureDir : std::uint8_t { Left, Right, Up, Down };
enum class PadSide : std::uint8_t { Left, Right };

// A square block of the 8×8 grid over a trackpad; column 0 is the left edge,
// row 0 the top edge.
struct PadZone {
  std::uint8_t col = 0;
  std::uint8_t row = 0;
  std::uint8_t span = 1;
  bool operator==(const PadZone&) const = default;
};

struct GestureSpec {
  GestureKind kind = GestureKind::Tap;
  std::uint8_t fingers = 1;
  std::optional<GestureDir> dir;   // swipes only
  std::optional<PadSide> pad;      // none: the touchscreen
  std::optional<PadZone> zone;     // none: anywhere
  bool operator==(const GestureSpec&) const = default;
};

struct Trigger : VariantAccess<Trigger> {
  struct Gesture {
    GestureSpec spec;
    bool operator==(const Gesture&) const = default;
  };
  struct Button {
    std::string device;
    std::string code;  // decimal Linux input code, e.g. "304"
    std::string label;
    bool operator==(const Button&) const = default;
  };
  struct Combo {
    std::vector<std::string> codes;
    std::string label;
    bool operator==(const Combo&) const = default;
  };

  using Variant = std::variant<Gesture, Button, Combo>;
  Variant v;

  Trigger() = default;
  template <class A>
    requires std::is_constructible_v<Variant, A&&> && (!std::is_same_v<std::decay_t<A>, Trigger>)
  Trigger(A&& alt) : v(std::forward<A>(alt)) {}

  std::string_view kind() const;

  bool operator==(const Trigger&) const = default;
};

inline constexpr std::string_view kTriggerKinds[] = {"gesture", "button", "combo"};
inline std::string_view Trigger::kind() const { return kTriggerKinds[v.index()]; }

struct Bind {
  std::string id;
  std::string name;
  Trigger trigger;
  Action action;
  bool enabled = true;
  bool operator==(const Bind&) const = default;
};

// Checks and clips a block against the grid; none when col or row is off it.
std::optional<PadZone> normalize_zone(std::uint32_t col, std::uint32_t row, std::uint32_t span);
// "tl"/"top_left", …, "c{col}r{row}", "c{col}r{row}s{span}"; none otherwise.
std::optional<PadZone> parse_zone_code(std::string_view text);
// Short code: "tl", "tr", "bl", "br", "c{}r{}" or "c{}r{}s{}".
std::string zone_code(const PadZone& zone);

}  // namespace vtl
