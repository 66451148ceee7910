#pragma once
// Word types shared by the daemon's records, the request bodies and the
// settings file: each is written as its JSON string.
#include "config/config_json.hpp"
#include "config/deck_config.hpp"
#include "json/json.hpp"

namespace vtl {

// The kind for a word; "unknown variant `{}`, expected one of …" otherwise.
Result<PadKind> pad_kind_from_name(std::string_view word);

}  // namespace vtl
