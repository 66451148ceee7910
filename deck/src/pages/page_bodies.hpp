#pragma once
// The body of every page, one function each, all of the same form: the
// application, the palette of the current mode and the frame's time. The
// dispatcher (page_body.hpp) calls exactly one of them per page drawn; each
// lives in its subsystem's folder, listed below.
#include "app/deck_app.hpp"
#include "theme/palette.hpp"

namespace vtl {

void draw_home_page(DeckApp& app, const Palette& p, Instant now);            // pages/home.cpp
// clock_page: clock/clock_page.hpp
// timers_page: timers/timers_page.hpp
// visualizer_page: viz_stage/viz_stage.hpp
// draw_computers_page: pages/computers.hpp
// draw_control_page: control/control_page.hpp
// draw_bluetooth_page: bluetooth/bluetooth_page.hpp
// draw_media_page: media/media_page.hpp; draw_audio_page: audio/audio_page.hpp
// draw_gamepad_page: gamepad/gamepad_page.hpp
// notifications_page: notifications/notifications_page.hpp
// draw_ha_page: ha/page/ha_page.hpp
// draw_binds_page: binds/binds_page.hpp
// draw_addons_page: addons/addons_page.hpp
// draw_settings_page: pages/settings.hpp
// draw_look_page: pages/look.hpp

}  // namespace vtl
