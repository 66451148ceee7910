/*
 * Fills a default configuration with numbered computers and binds, picking their variants from the
 * index, so the same counts give the same variants on each call.
 */
#include "support/deck_config_samples.hpp"

#include <string>

namespace vtl::test {

DeckConfig large_deck_config(int hosts, int binds) {
  DeckConfig c = default_deck_config();
  c.input_rev = 0;  // so that the migration has codes to swap
  for (int i = 0; i < hosts; ++i) {
    std::string n = std::to_string(i);
    HostConfig h{"host-" + n, "Computer " + n, "http://10.0.0." + n + ":47830", "token-" + n, 1700000000000ull + i,
                 i % 2 == 0, std::nullopt};
    // Every third host gets a pad. Hosts 0, 3, 6 and 9 get kinds 0, 3, 2 and 1, so ten hosts are
    // enough for all four values.
    if (i % 3 == 0) h.pad = DeckPad{"1" + n, "pad " + n, static_cast<PadKind>(i % 4), "secret-" + n, 42};
    c.hosts.push_back(std::move(h));
  }
  for (int i = 0; i < binds; ++i) {
    std::string n = std::to_string(i);
    // The last field is false for i = 0, 5, 10 and so on, which are the binds given the Shell
    // action below.
    Bind b{"bind" + n, "Bind \"" + n + "\"", Trigger{}, Action{}, i % 5 != 0};
    // Triggers repeat every 3 binds and actions every 5, so 15 binds in a row cover each pairing
    // once.
    switch (i % 3) {
      case 0: b.trigger = Trigger::Button{"Steam Deck", i % 2 ? "307" : "304", "X"}; break;
      case 1: b.trigger = Trigger::Combo{{"307", "308", "310"}, "X+Y+LB"}; break;
      default:
        b.trigger = Trigger::Gesture{GestureSpec{GestureKind::Swipe, 2, GestureDir::Left, PadSide::Right,
                                                 PadZone{static_cast<std::uint8_t>(i % 8), 0, 1}}};
    }
    switch (i % 5) {
      case 0: b.action = Action::Shell{"notify-send 'hi " + n + "'"}; break;
      case 1: b.action = Action::Volume{-5}; break;
      case 2: b.action = Action::Remote{std::nullopt, "lock"}; break;
      case 3:
        b.action = Action::Ha{"host-1", "light", "toggle", "light.l" + n, nlohmann::json{{"brightness", i}}};
        break;
      default: b.action = Action::Http{"POST", "http://h/" + n, {{"Content-Type", "application/json"}}, "{}"};
    }
    c.binds.push_back(std::move(b));
  }
  c.ha_url = "http://ha.local:8123";
  c.ha_token = "tok";
  c.light_colors = {{255, 200, 100}, {0, 0, 0}};
  c.addons.values["clock"]["city"] = "Kyiv";
  return c;
}

}  // namespace vtl::test
