// The daemon's notification lists as the deck applies them: any reply that
// reads is taken as a poll, as the history and as a poll again, with the
// pictures of the live cards decoded; the lists keep their shape.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "api/records.hpp"
#include "app/deck_app.hpp"
#include "fuzz_check.hpp"
#include "notifications/notifications.hpp"

namespace {

using namespace vtl;

// One app serves every input of the process, built on the first call with services that do nothing
// outside it. The entry point sets only the notes and the page afresh, so any other state of the
// app carries over from input to input.
DeckApp& deck() {
  static DeckApp app = [] {
    AppServices s;
    s.play_cue = [](const DeckConfig&, SoundCue) {};
    s.save_config = [](const DeckConfig&) { return Status(); };
    // Each upload gives the same handle, 9, so check_lists tells pictures apart by card id and not
    // by texture.
    s.upload_texture = [](const RgbaImage&, std::uint64_t) { return std::uint64_t{9}; };
    s.release_texture = [](std::uint64_t) {};
    return make_deck_app(default_deck_config(), Instant{}, std::move(s));
  }();
  return app;
}

void check_lists(const NotificationState& n) {
  std::set<std::uint64_t> live;
  std::uint64_t previous = 0;
  for (const Notification& x : n.live) {
    // The set is empty only for the first card, so an id of 0 may stand there. After that an equal
    // id fails like a smaller one: 5, 5 breaks the rule.
    fuzz::check(live.empty() || x.id > previous, "live cards sorted by id, each once");
    fuzz::check(x.id <= n.after_id, "the next poll starts after every live card");
    previous = x.id;
    live.insert(x.id);
  }
  fuzz::check(n.live.size() <= 80, "at most 80 live cards");
  fuzz::check(n.popups.size() <= 3, "at most three popups");
  fuzz::check(n.log.size() <= kNotificationHistoryCap, "the history within its cap");
  fuzz::check(n.unread_count <= n.live.size(), "no more unread than live cards");
  // A picture may belong to a live card or to one only in the history, so both lists count.
  std::set<std::uint64_t> kept = live;
  for (const Notification& x : n.log) kept.insert(x.id);
  for (const auto& [id, texture] : n.art) fuzz::check(kept.count(id) > 0, "pictures only of listed cards");
}

void decode_pictures(DeckApp& app, int frame) {
  // The loop walks a copy, so the cards and the references passed on stay valid even if the call
  // changes the live list.
  for (const Notification& x : std::vector<Notification>(app.notes.live))
    (void)notification_art_texture(app, x.id, x.image, frame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto list = json::read<std::vector<Notification>>(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!list.ok()) return 0;
  DeckApp& app = deck();
  app.notes = NotificationState{};
  // Half the inputs with the page shown (no popups, no cue), half without.
  app.nav.page = size % 2 ? Page::Notifications : Page::Home;
  const JobOrigin origin = current_origin(app);
  // The middle is rounded down: five cards give the last three, one card gives that card, and none
  // gives an empty history. The cards of the first half are then live without being in the history
  // message, which puts the check after it to the test.
  const auto second_half = std::vector<Notification>(list->begin() + static_cast<std::ptrdiff_t>(list->size() / 2),
                                                     list->end());

  JobMsg::Notifications poll{origin, *list};
  apply_notifications_msg(app, poll, Instant{});
  check_lists(app.notes);
  decode_pictures(app, 1);
  check_lists(app.notes);

  JobMsg::NotificationLog log{origin, second_half};
  apply_notifications_msg(app, log, Instant{});
  check_lists(app.notes);
  for (const Notification& x : app.notes.live)
    fuzz::check(std::any_of(app.notes.log.begin(), app.notes.log.end(),
                            [&](const Notification& y) { return y.id == x.id; }),
                "after the history, every live card is in it");

  // The same reply again, now over lists already filled by the poll and the history.
  JobMsg::Notifications again{origin, *list};
  apply_notifications_msg(app, again, Instant{});
  check_lists(app.notes);
  decode_pictures(app, 2);
  check_lists(app.notes);
  return 0;
}
