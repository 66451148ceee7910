#pragma once
// The settings save: at once, or once a run of slider changes settles.
#include <chrono>

namespace vtl {

struct DeckApp;

// Copies the interface state into the settings and writes deck.json; a
// failure becomes the Russian-only error toast. True when the file was
// written.
bool sync_and_save_config(DeckApp& app, std::chrono::steady_clock::time_point now);

// Sliders: mark a change; the frame saves once 0.4 s after the last one.
void mark_save_due(DeckApp& app, std::chrono::steady_clock::time_point now);
// True when it saved.
bool run_due_save(DeckApp& app, std::chrono::steady_clock::time_point now);
// At exit: a change still waiting for its delay is written now, not lost.
bool flush_pending_save(DeckApp& app, std::chrono::steady_clock::time_point now);

}  // namespace vtl
