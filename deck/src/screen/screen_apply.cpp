/*
 * Takes the results of finished screen jobs into the app's state and tells the user about them.
 * Each handler compares the message's origin with the current one, so a late answer from another
 * computer does not change the shown status or the sharing results. Flags and times that pace the
 * next request are updated before that check.
 */
#include "screen/screen.hpp"

#include "app/deck_app.hpp"
#include "i18n/tr.hpp"
#include "link/link.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

// Connection-type failures read as "not answering"; others keep their text.
std::string sharing_error_text(UiLang lang, const std::string& text) {
  // Matching is by lower-case substring: "Could not resolve host" is caught by "resolve".
  const std::string t = ascii_lower(text);
  for (const char* word : {"connect", "timed out", "timeout", "refused", "resolve", "unreachable"})
    if (t.find(word) != std::string::npos) return tr(lang, "компьютер не отвечает", "the computer is not answering");
  return fill_template(tr(lang, "трансляция не идёт: {error}", "sharing failed: {error}"), {{"error", text}});
}

}  // namespace

void apply_screen_msg(DeckApp& app, JobMsg::MonitorStarted& m, Instant now) {
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  const MonitorStatus& s = m.result.value();
  // A note from the computer replaces the "started" text, and in that case the status poll is not
  // brought forward.
  if (!s.running) {
    show_toast_text(app, tr(app.lang, "экран остановлен", "screen stopped"), ToastKind::Info, now);
  } else if (!s.note.empty()) {
    show_toast_text(app, s.note, ToastKind::Info, now);
  } else {
    show_toast_text(app, std::string(tr(app.lang, "экран запущен", "screen started")) + " · " + s.backend_label, ToastKind::Info, now);
    bring_status_poll_forward(app, now);
  }
  if (app.link.computer_status) app.link.computer_status->monitor = s;
}

void apply_screen_msg(DeckApp& app, JobMsg::MonitorStopped& m, Instant now) {
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  // Reached after a successful stop; a failed one returns above and leaves the stream and its
  // texture in place.
  drop_screen_stream(app);
  if (app.link.computer_status) app.link.computer_status->monitor = m.result.value();
  show_toast_text(app, tr(app.lang, "экран остановлен", "screen stopped"), ToastKind::Info, now);
}

void apply_screen_msg(DeckApp& app, JobMsg::DeckFrameSent& m, Instant /*now*/) {
  ShareState& sh = app.share;
  // Cleared before the origin check: the upload is over whichever computer it went to, and a flag
  // left set would hold back the next picture.
  sh.deck_frame_in_flight = false;
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) {
    sh.share_error = sharing_error_text(app.lang, m.result.error());
    return;
  }
  if (sh.deck_frames_sent != UINT64_MAX) ++sh.deck_frames_sent;
  sh.deck_frame_size = m.result.value();
  sh.share_error.clear();
}

void apply_screen_msg(DeckApp& app, JobMsg::DeckWant& m, Instant now) {
  app.share.deck_want_requested_at = now;
  if (!is_current_origin(app, m.origin)) return;
  // A failed request counts as "not wanted"; the test of the result comes first so that value() is
  // not read from a failure.
  app.share.deck_wanted = m.result && m.result.value();
}

}  // namespace vtl
