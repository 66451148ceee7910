#pragma once
// The deck's virtual pad on the computer: creating and removing it, the
// live switch, and where the controller stream goes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/daemon_client.hpp"
#include "app/clock.hpp"
#include "app/job_msg.hpp"
#include "gamepad/gamepad_state.hpp"
#include "i18n/tr.hpp"
#include "input/pad_address.hpp"

namespace vtl {

struct DeckApp;

// The pad's name when the name field is blank: "{deck} · {kind}".
std::string default_pad_name(std::string_view device_name, PadKind kind);

// Starts a creation for the active computer (one at a time).
void create_virtual_pad(DeckApp& app, Instant now);
// The creation request, on a job thread.
Result<PadCreated> request_pad_creation(const DaemonClient& client, const std::string& name, PadKind kind);
void apply_gamepad_msg(DeckApp& app, JobMsg::PadCreated& m, Instant now);
// Forgets the pad on the deck at once and asks the computer to remove it.
void remove_virtual_pad(DeckApp& app, Instant now);
// The removal request, on a job thread: "pad removed" or the error text.
Result<std::string> request_pad_removal(const DaemonClient& client, const std::string& id, UiLang lang);

// The live switch: on streams to the pad (creating it first when there is
// none); off stops the stream.
void set_gamepad_live(DeckApp& app, bool on, Instant now);

// Works the stream target out and sends it to the coordinator, then the
// live flag. A host name is looked up on a worker; its answer arrives as
// PadTargetFound.
void send_pad_stream_target(DeckApp& app, Instant now);
void apply_gamepad_msg(DeckApp& app, JobMsg::PadTargetFound& m, Instant now);

// Forgets the deck's pad when the computer's status no longer lists it.
void check_virtual_pad_exists(DeckApp& app, Instant now);

}  // namespace vtl
