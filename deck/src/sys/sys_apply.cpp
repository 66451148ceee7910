/*
 * Takes the results of finished background jobs into app.sys, and for some outcomes shows a toast.
 * Where a job was started under a running flag, its handler clears that flag before looking at the
 * result, so a failed job can be started again. Strings and releases are moved out of the message,
 * which is spent afterwards.
 */
#include "sys/sys.hpp"

#include "app/deck_app.hpp"
#include "i18n/tr.hpp"
#include "sys/admin.hpp"
#include "util/text.hpp"

namespace vtl {

// A failed check sets the error text and leaves the last found release in place. The toast comes
// once: update_notified is not cleared here, so later checks replace found_release silently.
void apply_sys_msg(DeckApp& app, JobMsg::UpdateCheck& m, Instant now) {
  SystemState& s = app.sys;
  s.update_check_running = false;
  if (!m.result) {
    s.update_error = m.result.error();
    return;
  }
  s.update_error.clear();
  const FoundRelease& r = m.result.value();
  if (r.newer && !s.update_notified) {
    s.update_notified = true;
    // r refers into m.result, so the toast text has to be built before the release is moved out
    // below.
    show_toast_text(app,
                    std::string(tr(app.lang, "доступно обновление", "update available")) + " " + r.version + " · " +
                        tr(app.lang, "сейчас", "current") + " " + r.current,
                    ToastKind::Info, now);
  }
  s.found_release = std::move(m.result).value();
}

void apply_sys_msg(DeckApp& app, JobMsg::UpdateDownloaded& m, Instant now) {
  SystemState& s = app.sys;
  s.update_downloading = false;
  if (!m.result) return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  s.downloaded_update_path = std::move(m.result).value();
  s.downloaded_update_version = std::move(m.version);
  show_toast_text(app, tr(app.lang, "обновление скачано", "update downloaded"), ToastKind::Info, now);
}

void apply_sys_msg(DeckApp& app, JobMsg::UpdateInstalled& m, Instant now) {
  app.sys.update_installing = false;
  if (!m.result) return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  app.sys.update_installed = true;
  show_toast_text(app, std::move(m.result).value(), ToastKind::Info, now);
}

void apply_sys_msg(DeckApp& app, JobMsg::ComponentsInstalled& m, Instant now) {
  SystemState& s = app.sys;
  s.components_installing = false;
  // Looked up before the result is judged, since a failed install may still have put some programs
  // in place.
  if (app.services.check_components) s.components = app.services.check_components();
  if (!m.result) {
    s.components_output = m.result.error();
    return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  }
  s.components_output = std::move(m.result).value();
  wipe_secret(s.admin_password);
  show_toast_text(app, tr(app.lang, "компоненты установлены", "the components are installed"), ToastKind::Info, now);
}

void apply_sys_msg(DeckApp& app, JobMsg::Battery& m, Instant /*now*/) {
  app.sys.headset_battery = std::move(m.headset);
}

void apply_sys_msg(DeckApp& app, JobMsg::MuteToggled& m, Instant now) {
  if (!m.result) return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  SystemState& s = app.sys;
  s.muted = m.result.value();
  // Unmuted at a known volume of 0 would still read as silence, so 0 becomes 30; 45 stays 45 and
  // an unknown volume stays unknown.
  if (s.volume && *s.volume == 0 && !s.muted) s.volume = 30;
}

void apply_sys_msg(DeckApp& app, JobMsg::DeckLevels& m, Instant /*now*/) {
  SystemState& s = app.sys;
  s.levels_in_flight = false;
  // Without a mute reading the last volume and mute stay. Brightness is replaced either way, so a
  // missing one becomes unknown.
  if (m.muted) {
    s.volume = m.volume;
    s.muted = *m.muted;
  }
  s.brightness = m.brightness;
}

}  // namespace vtl
