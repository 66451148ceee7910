/*
 * Turns an Action into a page change or a background job by visiting its variant. Whatever depends
 * on the app, such as the client of a computer, is resolved on the calling thread; the work itself
 * then goes to start_worker as a closure over its own copies, so no worker holds a reference to
 * DeckApp. A missing computer, a blank launch target or a thread that won't start ends in a toast
 * here instead of a TextResult.
 */
#include "binds/run_action.hpp"

#include <type_traits>

#include "app/deck_app.hpp"
#include "binds/computer_actions.hpp"
#include "binds/http_action.hpp"
#include "binds/local_action.hpp"
#include "link/computer_link.hpp"
#include "link/computers.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

// `work` runs on its own thread and its result is the one message sent.
template <class Work>
void start_worker(DeckApp& app, Instant now, Work work) {
  // The sender is copied into the closure because the job can outlive this call. The lambda is
  // mutable so that sending and running `work` may change the captured objects.
  const bool started = spawn_job([tx = app.job_tx, work = std::move(work)]() mutable {
    tx.send(JobMsg::TextResult{work()});
  });
  if (!started) show_spawn_failure(app, now);
}

void no_computer(DeckApp& app, Instant now) {
  show_toast(app, tr(app.lang, "нет компьютера", "no computer"), ToastKind::Error, now);
}

void running(DeckApp& app, Instant now) {
  show_toast(app, tr(app.lang, "выполняется…", "running…"), ToastKind::Info, now);
}

void run_locally(DeckApp& app, const Action& action, Instant now) {
  start_worker(app, now, [action, lang = app.lang] { return run_action_locally(action, lang); });
}

void run_launch(DeckApp& app, const Action::Launch& launch, Instant now) {
  // A launch goes to the active computer, whereas remote and ha actions name theirs in `host`.
  const HostConfig* host = active_computer(app.config);
  if (!host) return no_computer(app, now);
  std::string target(trim(launch.target));
  if (target.empty())
    return show_toast(app, tr(app.lang, "пустое приложение", "empty app name"), ToastKind::Error, now);
  // Shown after both checks, so a missing computer or a target of only spaces gives just its
  // error.
  running(app, now);
  // The client is built now from url and token; the `host` pointer into the config stays out of
  // the closure.
  start_worker(app, now, [client = new_daemon_client(host->url, host->token), target = std::move(target),
                          lang = app.lang] { return run_launch_action(client, target, lang); });
}

void run_remote(DeckApp& app, const Action::Remote& remote, Instant now) {
  auto client = client_for_computer(app, remote.host);
  if (!client) return no_computer(app, now);
  start_worker(app, now, [client = std::move(*client), command = remote.command] {
    return run_remote_action(client, command);
  });
}

void run_ha(DeckApp& app, const Action::Ha& ha, Instant now) {
  auto client = client_for_computer(app, ha.host);
  if (!client) return no_computer(app, now);
  start_worker(app, now, [client = std::move(*client), call = ha_call_for(ha)] { return run_ha_action(client, call); });
}

}  // namespace

void run_action(DeckApp& app, const Action& action, Instant now) {
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, Action::None>) {
          return;
        } else if constexpr (std::is_same_v<A, Action::Page>) {
          open_page(app, parse_page_name(a.page), now);
        } else if constexpr (std::is_same_v<A, Action::Shell>) {
          running(app, now);
          run_locally(app, action, now);
        } else if constexpr (std::is_same_v<A, Action::Launch>) {
          run_launch(app, a, now);
        } else if constexpr (std::is_same_v<A, Action::Remote>) {
          run_remote(app, a, now);
        } else if constexpr (std::is_same_v<A, Action::Ha>) {
          run_ha(app, a, now);
        } else if constexpr (std::is_same_v<A, Action::Http>) {
          // `a` refers to the caller's action, which may be gone when the job runs, hence the
          // copy.
          start_worker(app, now, [http = a] { return run_http_action(http); });
        } else {
          // volume, volume_set, mute, brightness, brightness_set, media, key, url
          run_locally(app, action, now);
        }
      },
      action.v);
}

}  // namespace vtl
