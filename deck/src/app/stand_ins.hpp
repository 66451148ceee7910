#pragma once
// Records of neighbouring subsystems that the shell holds or receives but
// that are not in the tree yet. Each block goes away when its owner lands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records.hpp"
#include "config/deck_config.hpp"
#include "discovery/discovery_response.hpp"

namespace vtl {

// ---- deck input ----
struct InputEvent {
  int code = 0;
};
// To the input coordinator: where the controller stream goes (the
// computer's host, its API port plus one, the pad and its secret), no
// target, or the live flag.
struct PadStreamControl {
  enum class Kind { Target, NoTarget, Live } kind = Kind::NoTarget;
  std::string host;
  std::uint16_t port = 0;
  std::string pad_id;
  std::string secret;
  bool live = false;
};

// ---- deck system services and updates ----
struct ComponentCheck {
  std::string id;
  std::string program;
  bool present = false;
};
struct FoundRelease {
  std::string current;
  std::string version;
  bool newer = false;
};
struct HeadsetLevel {
  std::string name;
  std::uint8_t percent = 0;
};
struct HeadsetLevels {
  std::optional<std::vector<HeadsetLevel>> levels;
  bool charging = false;
};

// ---- addons ----
struct CatalogEntry {
  std::string id;
  std::string name;
};

}  // namespace vtl
