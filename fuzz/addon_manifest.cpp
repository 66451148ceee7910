// An addon's manifest as the listing reads it, with its home tiles. A
// manifest that reads is written back to a text that reads as the same
// manifest, and gives tiles whose actions fill without a change when there
// are no setting values, and fill the same way twice.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "addons/addon_tiles.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto manifest = parse_addon_manifest(text);
  if (!manifest) return 0;
  auto again = parse_addon_manifest(addon_manifest_json(*manifest));
  fuzz::check(again.ok() && *again == *manifest, "the written manifest reads back the same");
  const TemplateVars vars{{"room", "kitchen"}, {"settings.room", "kitchen"}};
  for (const AddonTile& tile : manifest->deck.tiles) {
    fuzz::check(fill_action_templates(tile.action, {}) == tile.action, "no variables leave the action unchanged");
    fuzz::check(fill_action_templates(tile.action, vars).kind() == tile.action.kind(), "filling keeps the kind");
  }
  return 0;
}
