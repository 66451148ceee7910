/*
 * Runs the phone page's session held in app.ha.phone, at most one at a time. Starting fills that
 * field, polling each frame reads the outcome, and both outcomes, expiry or a received pair, stop
 * the session before anything else happens.
 */
#include "ha/page/phone_session.hpp"

#include <optional>
#include <string>
#include <variant>

#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "ha/page/server_form.hpp"
#include "util/text.hpp"

namespace vtl {

void start_phone_link(DeckApp& app, Instant now) {
  if (app.ha.phone) return;
  auto fail = [&](const std::string& message) {
    show_toast_text(app, std::string(tr(app.lang, "страница", "page")) + ": " + message, ToastKind::Error, now);
  };
  // The address service may be unset, which counts as having no address.
  const std::optional<std::string> lan = app.services.lan_address ? app.services.lan_address() : std::nullopt;
  if (!lan) return fail("нет адреса в локальной сети");
  auto session = PhoneLinkSession::start(*lan, app.lang, now);
  if (!session) return fail(session.error());
  app.ha.phone = std::move(session).value();
}

void stop_phone_link(DeckApp& app) {
  if (auto session = std::move(app.ha.phone)) session->stop();
}

void poll_phone_link(DeckApp& app, Instant now) {
  if (!app.ha.phone) return;
  // Checked before polling, so a pair is not collected once the user has left the page.
  if (app.nav.page != Page::Ha) return stop_phone_link(app);
  PhoneLinkSession::Poll result = app.ha.phone->poll(now);
  if (std::holds_alternative<PhoneLinkSession::Expired>(result)) {
    stop_phone_link(app);
    show_toast(app, tr(app.lang, "страница ввода токена истекла", "the token page has expired"), ToastKind::Error,
               now);
  } else if (auto* pair = std::get_if<PhoneLinkPair>(&result)) {
    stop_phone_link(app);
    store_ha_server(app, app.ha.form_name, pair->address, pair->token, now);
    // Comes last, because storing the server still reads the token.
    wipe_secret(pair->token);
  }
}

}  // namespace vtl
