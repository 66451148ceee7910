#pragma once
#include <imgui.h>

#include <cstdint>

namespace vtl {

// The toolkit's handle of an uploaded texture (0 is none).
inline ImTextureID texture_id(std::uint64_t id) { return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id)); }

}  // namespace vtl
