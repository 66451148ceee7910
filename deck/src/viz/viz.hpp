#pragma once
// The visualizer's spectrum from the computer.
#include <chrono>
#include <cstdint>

#include "app/clock.hpp"
#include "app/job_msg.hpp"

namespace vtl {

struct DeckApp;
struct HostConfig;

// The spectrum poll's spacing for the visualizer's rate, in whole ms.
std::chrono::milliseconds spectrum_interval(std::uint8_t fps);
// The visualizer strip is on screen somewhere.
bool viz_strip_visible(const DeckApp& app);
// The strip has levels to show at `now`; one at zero stands still, so it
// needs no frames of its own.
bool viz_strip_moving(const DeckApp& app, Instant now);

void apply_viz_msg(DeckApp& app, JobMsg::Spectrum& m, Instant now);

// The spectrum while a strip shows it and the computer's status is fresh.
void poll_spectrum(DeckApp& app, const HostConfig* host, Instant now);

}  // namespace vtl
