/*
 * Looks up each helper component's programs on PATH and reports one entry per component, found or
 * not, in table order.
 */
#include "sys/sys.hpp"

#include "util/process.hpp"

namespace vtl {

std::vector<ComponentCheck> check_deck_components() {
  struct Component {
    const char* id;
    std::vector<const char*> programs;
  };
  const Component components[] = {{"player", {"pw-play", "paplay", "aplay"}}, {"parec", {"parec"}},
                                   {"playerctl", {"playerctl"}},           {"wtype", {"wtype"}},
                                   {"xdotool", {"xdotool"}},               {"grim", {"grim"}}};
  std::vector<ComponentCheck> out;
  for (const Component& c : components) {
    ComponentCheck check{c.id, {}, false};
    // The first program found stands for the component: with paplay and aplay but no pw-play, the
    // player entry holds paplay's path.
    for (const char* program : c.programs) {
      if (auto path = find_in_path(program)) {
        check.program = path->string();
        check.present = true;
        break;
      }
    }
    out.push_back(std::move(check));
  }
  return out;
}

}  // namespace vtl
