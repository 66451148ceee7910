#pragma once
// One screenshot of the real window: the application started on `config`
// in a fresh home, `started` run once it is up, eight frames, and the last
// one kept as build/.../artifacts/<name> and checked to be a real frame.
#include <functional>
#include <string>

#include "app/deck_app.hpp"

namespace vtl::test {

void shoot_window(const std::string& name, DeckConfig config, const std::function<void(DeckApp&)>& started);

}  // namespace vtl::test
