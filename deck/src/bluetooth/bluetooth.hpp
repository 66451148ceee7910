#pragma once
// The computer's Bluetooth.
#include "app/clock.hpp"
#include "app/job_msg.hpp"

namespace vtl {

struct DeckApp;

void apply_bluetooth_msg(DeckApp& app, JobMsg::Bluetooth& m, Instant now);
void apply_bluetooth_msg(DeckApp& app, JobMsg::BluetoothAction& m, Instant now);

}  // namespace vtl
