#pragma once
// Word types shared by the daemon's records, the request bodies and the
// settings file: each is written as its JSON string.
#include "config/deck_config.hpp"
#include "json/json.hpp"

namespace vtl {

const json::Enum& json_enum(json::Tag<PadKind>);
const json::Enum& json_enum(json::Tag<MonitorMode>);
const json::Enum& json_enum(json::Tag<MonitorBackend>);
const json::Enum& json_enum(json::Tag<MonitorPosition>);

// The kind for a word; "unknown variant `{}`, expected one of …" otherwise.
Result<PadKind> pad_kind_from_name(std::string_view word);

}  // namespace vtl
