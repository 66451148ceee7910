#pragma once
// A deck app with the real job threads, paired with a fake daemon: what the
// tick starts runs for real and comes back over the job queue.
#include <string>

#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"

namespace vtl::test {

// One computer "pc1" named `host_name`, at the daemon, token "tok"; the
// deck's own screen is not offered.
DeckConfig live_config(const FakeDaemon& daemon, const std::string& host_name);
// The English deck in its window, opening on `page`, with one computer
// "desk" at the daemon.
DeckConfig window_config(const FakeDaemon& daemon, const char* page);
// Cues and saves go nowhere; no component checks.
DeckApp live_deck_app(const DeckConfig& config);

}  // namespace vtl::test
