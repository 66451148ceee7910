/*
 * Ends a bind capture that has run for more than 12 seconds; the mode and start time are cleared
 * together, so the error toast appears once per capture.
 */
#include "binds/binds.hpp"

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "i18n/tr.hpp"

namespace vtl {

using namespace std::chrono_literals;

void expire_bind_capture(DeckApp& app, Instant now) {
  BindState& b = app.binds;
  if (b.capture_mode && b.capture_started_at && more_than(*b.capture_started_at, now, 12s)) {
    b.capture_mode = false;
    b.capture_started_at.reset();
    show_toast(app, tr(app.lang, "запись отменена: ничего не распознано", "capture cancelled: nothing recognised"), ToastKind::Error, now);
  }
}

}  // namespace vtl
