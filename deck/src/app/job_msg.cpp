/*
 * Routes the result of a finished job to the subsystem that owns it. apply_job_msg visits the
 * variant inside the message, and the matching Dispatch overload forwards the payload with the app
 * and one time stamp. Plain text results are handled here and become toasts. Dispatch compares no
 * origins itself; is_current_origin is the test for whether a result still belongs to the active
 * computer.
 */
#include "app/job_msg.hpp"

#include "addons/addon_store.hpp"
#include "app/deck_app.hpp"
#include "audio/audio.hpp"
#include "bluetooth/bluetooth.hpp"
#include "control/control.hpp"
#include "gamepad/gamepad.hpp"
#include "ha/ha.hpp"
#include "link/link.hpp"
#include "media/media.hpp"
#include "notifications/notifications.hpp"
#include "screen/screen.hpp"
#include "sys/sys.hpp"
#include "viz/viz.hpp"

namespace vtl {

// Both the host and its generation must match, so a reply from before a generation change is stale
// even for the same host. With no active computer the answer is false. `seq` takes no part in the
// test.
bool is_current_origin(const DeckApp& app, const JobOrigin& origin) {
  return app.config.active_host && origin.host_id == *app.config.active_host &&
         origin.generation == app.link.generation;
}

namespace {

// The shell's own result: a command's text (or error) as a toast.
void apply_text_result(DeckApp& app, JobMsg::TextResult& m, Instant now) {
  // An error ends here, so a failed command does not bring the status poll forward.
  if (!m.result) return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  // An empty text means success with nothing to say, as dismiss_notification in the job launcher
  // sends it: no toast, but the poll below still moves forward.
  if (!m.result->empty()) show_toast_text(app, std::move(m.result).value(), ToastKind::Info, now);
  bring_status_poll_forward(app, now);
}

// Which subsystem applies which result.
struct Dispatch {
  // Held by reference: a Dispatch lives only for the one visit in apply_job_msg.
  DeckApp& app;
  Instant now;

  // Each alternative of JobMsg::Variant needs its own overload here. The parameters are non-const
  // references, which bind to the exact type only, so a new message without an overload fails to
  // compile instead of being lost.
  void operator()(JobMsg::TextResult& m) { apply_text_result(app, m, now); }

  void operator()(JobMsg::Status& m) { apply_link_msg(app, m, now); }
  void operator()(JobMsg::Paired& m) { apply_link_msg(app, m, now); }
  void operator()(JobMsg::Discovered& m) { apply_link_msg(app, m, now); }

  void operator()(JobMsg::PadCreated& m) { apply_gamepad_msg(app, m, now); }
  void operator()(JobMsg::PadTargetFound& m) { apply_gamepad_msg(app, m, now); }

  void operator()(JobMsg::MonitorStarted& m) { apply_screen_msg(app, m, now); }
  void operator()(JobMsg::MonitorStopped& m) { apply_screen_msg(app, m, now); }
  void operator()(JobMsg::DeckFrameSent& m) { apply_screen_msg(app, m, now); }
  void operator()(JobMsg::DeckWant& m) { apply_screen_msg(app, m, now); }

  void operator()(JobMsg::Notifications& m) { apply_notifications_msg(app, m, now); }
  void operator()(JobMsg::NotificationLog& m) { apply_notifications_msg(app, m, now); }
  void operator()(JobMsg::NotificationActivated& m) { apply_notifications_msg(app, m, now); }

  void operator()(JobMsg::HaStates& m) { apply_ha_msg(app, m, now); }
  void operator()(JobMsg::HaCall& m) { apply_ha_msg(app, m, now); }
  void operator()(JobMsg::HaCategories& m) { apply_ha_msg(app, m, now); }
  void operator()(JobMsg::HaPresets& m) { apply_ha_msg(app, m, now); }

  void operator()(JobMsg::Media& m) { apply_media_msg(app, m, now); }
  void operator()(JobMsg::MediaArt& m) { apply_media_msg(app, m, now); }
  void operator()(JobMsg::PcVolume& m) { apply_media_msg(app, m, now); }

  void operator()(JobMsg::AudioState& m) { apply_audio_msg(app, m, now); }
  void operator()(JobMsg::AudioSources& m) { apply_audio_msg(app, m, now); }

  void operator()(JobMsg::Spectrum& m) { apply_viz_msg(app, m, now); }

  // None of the results handed to apply_sys_msg carries an origin, so is_current_origin has
  // nothing to test for them.
  void operator()(JobMsg::UpdateCheck& m) { apply_sys_msg(app, m, now); }
  void operator()(JobMsg::UpdateDownloaded& m) { apply_sys_msg(app, m, now); }
  void operator()(JobMsg::UpdateInstalled& m) { apply_sys_msg(app, m, now); }
  void operator()(JobMsg::ComponentsInstalled& m) { apply_sys_msg(app, m, now); }
  void operator()(JobMsg::Battery& m) { apply_sys_msg(app, m, now); }
  void operator()(JobMsg::MuteToggled& m) { apply_sys_msg(app, m, now); }
  void operator()(JobMsg::DeckLevels& m) { apply_sys_msg(app, m, now); }

  void operator()(JobMsg::AddonStore& m) { apply_addons_msg(app, m, now); }
  void operator()(JobMsg::AddonInstalled& m) { apply_addons_msg(app, m, now); }

  void operator()(JobMsg::Apps& m) { apply_control_msg(app, m, now); }
  void operator()(JobMsg::AppIcon& m) { apply_control_msg(app, m, now); }

  void operator()(JobMsg::Bluetooth& m) { apply_bluetooth_msg(app, m, now); }
  void operator()(JobMsg::BluetoothAction& m) { apply_bluetooth_msg(app, m, now); }
};

}  // namespace

// The message is taken by value, so the handlers get a modifiable payload and may move texts and
// lists out of it.
void apply_job_msg(DeckApp& app, JobMsg msg, Instant now) { std::visit(Dispatch{app, now}, msg.value); }

}  // namespace vtl
