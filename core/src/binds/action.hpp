#pragma once
// What a bind, a home tile or an addon action does. A tagged union whose
// alternatives are plain structs; build one with `Action a = Action::Shell{"ls"}`
// and match with `a.get_if<Action::Shell>()` or `std::visit(..., a.v)`.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

namespace vtl {

// Shared by the tagged unions (Action, Trigger): alternative tests on `v`.
template <class Derived>
struct VariantAccess {
  template <class A>
  bool is() const {
    return std::holds_alternative<A>(self().v);
  }
  template <class A>
  A* get_if() {
    return std::get_if<A>(&static_cast<Derived*>(this)->v);
  }
  template <class A>
  const A* get_if() const {
    return std::get_if<A>(&self().v);
  }
  bool operator==(const VariantAccess&) const = default;

 private:
  const Derived& self() const { return *static_cast<const Derived*>(this); }
};

struct Action : VariantAccess<Action> {
  struct None {
    bool operator==(const None&) const = default;
  };
  struct Shell {
    std::string command;
    bool operator==(const Shell&) const = default;
  };
  struct Launch {
    std::string target;
    bool operator==(const Launch&) const = default;
  };
  struct Volume {
    std::int32_t delta = 0;
    bool operator==(const Volume&) const = default;
  };
  struct VolumeSet {
    std::uint8_t percent = 0;
    bool operator==(const VolumeSet&) const = default;
  };
  struct Mute {
    bool operator==(const Mute&) const = default;
  };
  struct Brightness {
    std::int32_t delta = 0;
    bool operator==(const Brightness&) const = default;
  };
  struct BrightnessSet {
    std::uint8_t percent = 0;
    bool operator==(const BrightnessSet&) const = default;
  };
  struct Media {
    std::string command;
    bool operator==(const Media&) const = default;
  };
  struct Key {
    std::string combo;
    bool operator==(const Key&) const = default;
  };
  struct Page {
    std::string page;
    bool operator==(const Page&) const = default;
  };
  struct Remote {
    std::optional<std::string> host;  // unset: the active computer
    std::string command;
    bool operator==(const Remote&) const = default;
  };
  struct Ha {
    std::optional<std::string> host;
    std::string domain;
    std::string service;
    std::string entity;
    nlohmann::json data;  // null when there is none
    bool operator==(const Ha&) const = default;
  };
  struct Url {
    std::string url;
    bool operator==(const Url&) const = default;
  };
  struct Http {
    std::string method = "GET";
    std::string url;
    std::map<std::string, std::string> headers;  // one value per name, byte order
    std::string body;
    bool operator==(const Http&) const = default;
  };

  // Alternatives in their fixed order; the index is the kind's place.
  using Variant = std::variant<None, Shell, Launch, Volume, VolumeSet, Mute, Brightness, BrightnessSet,
                               Media, Key, Page, Remote, Ha, Url, Http>;

  Variant v;

  Action() = default;
  template <class A>
    requires std::is_constructible_v<Variant, A&&> && (!std::is_same_v<std::decay_t<A>, Action>)
  Action(A&& alt) : v(std::forward<A>(alt)) {}

  // "none", "shell", …, "http".
  std::string_view kind() const;

  bool operator==(const Action&) const = default;
};

// The kind texts in alternative order.
inline constexpr std::string_view kActionKinds[] = {
    "none", "shell", "launch", "volume", "volume_set", "mute",  "brightness", "brightness_set",
    "media", "key", "page", "remote", "ha", "url", "http"};

inline std::string_view Action::kind() const { return kActionKinds[v.index()]; }

}  // namespace vtl
