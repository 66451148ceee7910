#pragma once
// The computer's Bluetooth.
#include "app/clock.hpp"
#include "app/job_msg.hpp"

namespace vtl {

struct DeckApp;

void apply_bluetooth_msg(DeckApp& app, JobMsg::Bluetooth& m, Instant now);
void apply_bluetooth_msg(DeckApp& app, JobMsg::BluetoothAction& m, Instant now);

// A status request silent for 8 s and an action running for 90 s are
// forgotten.
void expire_bluetooth_flags(DeckApp& app, Instant now);

}  // namespace vtl
