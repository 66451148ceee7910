#pragma once
// Wire helpers shared by the daemon's records. The word types they share
// with the settings file (PadKind, MonitorMode, MonitorBackend,
// MonitorPosition) are declared with the settings' JSON forms.
#include "config/config_json.hpp"
#include "json/json.hpp"

namespace vtl {

// A record of the daemon's: like any record, but a value after the last
// field of the array form is "trailing characters".
template <class T>
json::Record<T> daemon_record(std::string name, std::vector<json::Field<T>> fields) {
  json::Record<T> r(std::move(name), std::move(fields));
  r.set_extra_values_trail(true);
  return r;
}

// The kind for a word; "unknown variant `{}`, expected one of …" otherwise.
Result<PadKind> pad_kind_from_name(std::string_view word);

}  // namespace vtl
