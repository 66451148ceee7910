// What the cards ask for after the grid: favourites, categories, moves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/deck_app.hpp"
#include "ha/tiles/tile_edits.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/ha_entity_sample.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::ha_entity;

// Checks the edits that a tile's controls ask for, first as plain functions on lists and then
// through apply_ha_tile_requests, which acts on the whole app. The plain functions return a new
// favourites list, or change the categories in place and tell by their return value what happened.
// The second test feeds one request at a time to the app and reads the recorded jobs to see
// whether a save was queued.
TEST(HaTileRequests, FavouritesCategoriesAndMoves) {
  // Taking a favourite off drops both copies of "a", so a duplicate in the list cannot keep it
  // switched on.
  EXPECT_EQ(toggled_favorites({"a", "b", "a"}, "a"), std::vector<std::string>{"b"});
  EXPECT_EQ(toggled_favorites({"b"}, "a"), (std::vector<std::string>{"b", "a"}));

  std::vector<HaCategory> cats = {{"c1", "Evening", {"x", "y"}}, {"c2", "Hall", {"z"}}};
  // An assignment is a move: x leaves c1 and goes to the end of c2, and the result is the new
  // category's label.
  EXPECT_EQ(assign_ha_category(cats, "x", std::string("c2")), "Hall");
  EXPECT_EQ(cats[0].entities, std::vector<std::string>{"y"});
  EXPECT_EQ(cats[1].entities, (std::vector<std::string>{"z", "x"}));
  // The id is not found, so nothing is returned as a label, yet x has still left Hall.
  EXPECT_EQ(assign_ha_category(cats, "x", std::string("gone")), std::nullopt);
  EXPECT_EQ(cats[1].entities, std::vector<std::string>{"z"}) << "a vanished category only removes";

  cats[0].entities = {"a", "b", "c"};
  // The request names the entity, the index of its category and the step. Here "a" at position 0
  // trades places with "b" at position 1.
  EXPECT_TRUE(move_ha_tile(cats, {"a", 0, +1}));
  EXPECT_EQ(cats[0].entities, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_FALSE(move_ha_tile(cats, {"b", 0, -1})) << "already first";
  // Index 5 is past the two categories, and "q" below is not in category 0; both are refused with
  // false.
  EXPECT_FALSE(move_ha_tile(cats, {"a", 5, +1}));
  EXPECT_FALSE(move_ha_tile(cats, {"q", 0, +1}));
}

// Favourites always start from the computer's own list; categories go
// through the save that refuses lists never received from the computer.
TEST(HaTileRequests, AppliedAfterTheGrid) {
  // The active server here is one from the deck's own settings, yet the favourites are still taken
  // from computer_status.
  const auto own_server = [] {
    DeckConfig c = test::AppFixture::with_host();
    c.ha_instances = {HaInstance{"s1", "home", "http://ha.lan:8123", "tok"}};
    c.ha_active = "s1";
    return c;
  };
  {
    test::AppFixture f(own_server());
    HaTileRequests r;
    r.favorite_toggle = "light.a";
    apply_ha_tile_requests(f.app, r, f.clock.now());
    EXPECT_EQ(f.jobs->count("ha_favorites"), 0) << "no computer status: nothing to start from";
    f.app.link.computer_status = DaemonStatus{};
    f.app.link.computer_status->ha.favorites = {"cover.b"};
    apply_ha_tile_requests(f.app, r, f.clock.now());
    ASSERT_EQ(f.jobs->saved_favorites.size(), 1u);
    EXPECT_EQ(f.jobs->saved_favorites[0], (std::vector<std::string>{"cover.b", "light.a"}));
  }
  {
    // The category is written straight into the state without any reply, so it counts as never
    // received and no save is queued.
    test::AppFixture f;
    f.app.ha.categories = {HaCategory{"c1", "Evening", {}}};
    HaTileRequests r;
    r.category_assignment = std::pair{std::string("light.a"), std::optional<std::string>("c1")};
    apply_ha_tile_requests(f.app, r, f.clock.now());
    EXPECT_EQ(f.jobs->count("ha_categories"), 0);
    ASSERT_TRUE(f.app.toast);
    EXPECT_NE(f.app.toast->text, "light.a \xe2\x86\x92 Evening") << "the refusal stays shown";

    // Once a states reply has been applied, the same request goes through. It takes light.a out of
    // Hall, leaving switch.b, and puts it into Evening.
    HaStates s;
    s.entities = {ha_entity("light.a", "on")};
    s.fetched_ms = 5;
    s.categories = {HaCategory{"c1", "Evening", {}}, HaCategory{"c2", "Hall", {"light.a", "switch.b"}}};
    f.apply(JobMsg::HaStates{f.origin(), s, f.app.ha.source});
    apply_ha_tile_requests(f.app, r, f.clock.now());
    EXPECT_EQ(f.jobs->count("ha_categories"), 1);
    EXPECT_EQ(f.app.toast->text, "light.a \xe2\x86\x92 Evening");
    EXPECT_EQ(f.app.ha.categories[1].entities, std::vector<std::string>{"switch.b"});

    HaTileRequests move;
    // Evening now holds light.a alone, so a step up from position 0 has nowhere to go and the save
    // count stays at 1.
    move.move = HaTileMove{"light.a", 0, -1};
    apply_ha_tile_requests(f.app, move, f.clock.now());
    EXPECT_EQ(f.jobs->count("ha_categories"), 1) << "a move that changes nothing saves nothing";
  }
}

}  // namespace
}  // namespace vtl
