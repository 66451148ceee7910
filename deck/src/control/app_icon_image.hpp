#pragma once
// An application icon from the computer turned into pixels.
#include <cstdint>
#include <optional>
#include <string_view>

#include "screen/screen_state.hpp"

namespace vtl {

// The icon's pixels fitted in `side` px (aspect kept, never enlarged); none
// for bytes that are no PNG or JPEG picture.
std::optional<RgbaImage> decode_app_icon(std::string_view bytes, std::uint32_t side);

}  // namespace vtl
