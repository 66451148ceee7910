/*
 * Routes each drawn frame of the page area to one drawing function, chosen from the application
 * state. An open bind editor takes precedence over the page in app.nav.page, which is not
 * consulted while the editor is up. Nothing is kept here between frames, so a change of either
 * shows at the next call.
 */
#include "pages/page_body.hpp"

#include <imgui.h>

#include "addons/addons_page.hpp"
#include "audio/audio_page.hpp"
#include "binds/binds_page.hpp"
#include "bluetooth/bluetooth_page.hpp"
#include "control/control_page.hpp"
#include "clock/clock_page.hpp"
#include "gamepad/gamepad_page.hpp"
#include "ha/page/ha_page.hpp"
#include "media/media_page.hpp"
#include "notifications/notifications_page.hpp"
#include "pages/computers.hpp"
#include "pages/look.hpp"
#include "pages/page_bodies.hpp"
#include "pages/settings.hpp"
#include "screen/screen_page.hpp"
#include "timers/timers_page.hpp"
#include "viz_stage/viz_stage.hpp"

namespace vtl {

void draw_page_body(DeckApp& app, const Palette& p, Instant now) {
  if (app.binds.bind_editor)
    draw_bind_editor(app, p, now);
  else
    draw_page_content(app, p, now);
  // Submitted after either branch, since an item placed last extends the content height and so
  // lets a scrolling window move the final control up; zero width leaves the layout's width alone.
  ImGui::Dummy(ImVec2(0, kPageClosingSpace));
}

// A value outside the listed enumerators matches no case and draws nothing.
void draw_page_content(DeckApp& app, const Palette& p, Instant now) {
  // No default: a new page without a body does not compile quietly.
  switch (app.nav.page) {
    case Page::Home: return draw_home_page(app, p, now);
    case Page::Clock: return clock_page(app, p, now);
    case Page::Timers: return timers_page(app, p, now);
    case Page::Visualizer: return visualizer_page(app, p, now);
    case Page::Computers: return draw_computers_page(app, p, now);
    case Page::Control: return draw_control_page(app, p, now);
    case Page::Bluetooth: return draw_bluetooth_page(app, p, now);
    case Page::Gamepad: return draw_gamepad_page(app, p, now);
    case Page::Media: return draw_media_page(app, p, now);
    // The one body called without the frame's time.
    case Page::Screen: return draw_screen_page(app, p);
    case Page::Audio: return draw_audio_page(app, p, now);
    case Page::Notifications: return notifications_page(app, p, now);
    case Page::Ha: return draw_ha_page(app, p, now);
    case Page::Binds: return draw_binds_page(app, p, now);
    case Page::Addons: return draw_addons_page(app, p, now);
    case Page::Settings: return draw_settings_page(app, p, now);
    case Page::Theme: return draw_look_page(app, p, now);
  }
}

}  // namespace vtl
