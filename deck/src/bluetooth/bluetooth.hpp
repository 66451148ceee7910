#pragma once
// The computer's Bluetooth: the status poll, the actions and their results.
#include <string>

#include "api/daemon_client.hpp"
#include "app/clock.hpp"
#include "app/job_msg.hpp"
#include "i18n/tr.hpp"

namespace vtl {

struct DeckApp;

void apply_bluetooth_msg(DeckApp& app, JobMsg::Bluetooth& m, Instant now);
void apply_bluetooth_msg(DeckApp& app, JobMsg::BluetoothAction& m, Instant now);

// The job bodies, run on a job thread with the active computer's client.
JobMsg bluetooth_status_job(const DaemonClient& client, const JobOrigin& origin);
JobMsg bluetooth_action_job(const DaemonClient& client, const JobOrigin& origin, const std::string& action,
                            const std::string& address, UiLang lang);

// Asks for the status unless a request runs; without a computer the error
// text says to choose one.
void refresh_bluetooth_state(DeckApp& app, Instant now);
// Sends `action` for `address` (empty: the adapter): the removal question
// closes, the held status shows the outcome at once, the action becomes
// the pending one. Without a computer the "no active computer" toast.
void send_bluetooth_action(DeckApp& app, const std::string& action, const std::string& address, Instant now);

// A status request silent for 8 s and an action running for 90 s are
// forgotten.
void expire_bluetooth_flags(DeckApp& app, Instant now);

}  // namespace vtl
