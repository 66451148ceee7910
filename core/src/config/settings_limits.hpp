#pragma once
// What keeps the settings file readable: values from outside that deck.json
// could not hold are refused where they come in, and no save writes bytes
// that the start-up would refuse.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "json/json.hpp"
#include "util/result.hpp"

namespace vtl {

// How deep an addon's setting value may nest: deck.json keeps it inside the
// root, "addons", "values" and the addon's own map, all within the reader's
// limit.
inline constexpr std::size_t kAddonValueDepth = json::kMaxDepth - 4;

// The first container that nests more than `levels` deep, counting `n` as
// the first level: its offset just after the opening bracket, where the
// reader reports its own recursion limit. None when everything fits.
std::optional<std::uint32_t> nested_deeper_than(const json::Node& n, std::size_t levels);

// Whether the start-up would read these bytes as the settings: the reader's
// own error when it would not. save_deck_config and the start-up's save
// write nothing that fails this; the old file stays.
Status check_deck_config_bytes(std::string_view bytes);

}  // namespace vtl
