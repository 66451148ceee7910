#pragma once
// The computer's screen on the deck and the deck's screen on the computer.
#include <optional>
#include <string>
#include <string_view>

#include "app/clock.hpp"
#include "app/job_msg.hpp"
#include "screen/screen_state.hpp"
#include "util/result.hpp"

namespace vtl {

struct DeckApp;
struct HostConfig;

void apply_screen_msg(DeckApp& app, JobMsg::MonitorStarted& m, Instant now);
void apply_screen_msg(DeckApp& app, JobMsg::MonitorStopped& m, Instant now);
void apply_screen_msg(DeckApp& app, JobMsg::DeckFrameSent& m, Instant now);
void apply_screen_msg(DeckApp& app, JobMsg::DeckWant& m, Instant now);

// A JPEG frame of the computer's screen as RGBA; absurd sizes are refused
// from the header before decoding.
std::optional<RgbaImage> decode_jpeg_rgba(std::string_view jpeg);
// The deck's picture as JPEG at `quality` (1..100).
Result<std::string> encode_jpeg_rgba(const RgbaImage& image, int quality);

// The computer's screen: kept streaming while its page is shown, the newest
// frame decoded into the texture; dropped on every other page.
void keep_screen_stream(DeckApp& app, Instant now);
// Drops the stream (its thread stops after the current request) and the
// texture.
void drop_screen_stream(DeckApp& app);

// Whether the computer wants the deck's picture, every 1.5 s while mirroring.
void poll_deck_want(DeckApp& app, const HostConfig* host, Instant now);
// The deck's screen to the computer: whether a picture is due now (the
// slot is taken: time stamped, flag set). A frame in flight for more than
// 6 s is forgotten.
bool take_deck_frame_slot(DeckApp& app, Instant now);
// What the deck shows, as the name sent with its picture.
std::string deck_frame_shown(const DeckApp& app);
// Asks the window for its picture; the job thread encodes and sends it.
void share_deck_screen(DeckApp& app, Instant now);

}  // namespace vtl
