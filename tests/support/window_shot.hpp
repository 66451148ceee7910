#pragma once
// One screenshot of the real window: the application started on `config`
// in a fresh home, `started` run once it is up, eight frames, and the last
// one kept as build/.../artifacts/<name> and checked to be a real frame.
#include <functional>
#include <string>

#include "app/deck_app.hpp"

namespace vtl::test {

void shoot_window(const std::string& name, DeckConfig config, const std::function<void(DeckApp&)>& started);

// The same with a window of another width, a hook after every frame, and
// in the caller's home (its files already in place).
struct ShotOptions {
  int width = 1280;
  std::function<void(DeckApp&)> frame_done;
  bool fresh_home = true;
};
void shoot_window(const std::string& name, DeckConfig config, const std::function<void(DeckApp&)>& started,
                  const ShotOptions& options);

}  // namespace vtl::test
