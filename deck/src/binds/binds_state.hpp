#pragma once
#include <optional>
#include <string>

#include "app/clock.hpp"

namespace vtl {

struct BindState {
  bool editor_open = false;
  bool capture_mode = false;
  std::optional<Instant> capture_started_at;
  std::optional<std::string> bind_to_open;
  bool bind_to_open_shell = false;
};

// VTL_BIND: "<id>" or "<id>:shell".
struct BindToOpen {
  std::string id;
  bool shell = false;
};
std::optional<BindToOpen> parse_vtl_bind(const char* value);

}  // namespace vtl
