#include "api/wire_words.hpp"

namespace vtl {

const json::Enum& json_enum(json::Tag<PadKind>) {
  static const json::Enum e{"enum PadKind", {"xbox360", "dual_shock4", "dual_sense", "switch_pro"}};
  return e;
}

const json::Enum& json_enum(json::Tag<MonitorMode>) {
  static const json::Enum e{"enum MonitorMode", {"extend", "mirror"}};
  return e;
}

const json::Enum& json_enum(json::Tag<MonitorBackend>) {
  static const json::Enum e{"enum MonitorBackend",
                            {"auto", "hyprland", "niri_virtual", "vkms", "krfb", "mirror", "x11",
                             "gdigrab", "vdd"}};
  return e;
}

const json::Enum& json_enum(json::Tag<MonitorPosition>) {
  static const json::Enum e{"enum MonitorPosition", {"auto", "right", "left", "above", "below"}};
  return e;
}

Result<PadKind> pad_kind_from_name(std::string_view word) {
  json::Writer w(false);
  w.string(word);
  auto kind = json::read<PadKind>(w.str());
  if (!kind) {
    // The position means nothing here: the word was not read from a document.
    std::string message = kind.error();
    return err(message.substr(0, message.rfind(" at line ")));
  }
  return kind;
}

}  // namespace vtl
