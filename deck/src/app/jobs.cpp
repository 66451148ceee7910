/*
 * Runs slow work, such as requests to a computer, on detached threads and sends each outcome back
 * as a JobMsg. ThreadJobs turns a launcher call into a closure that owns copies of all it needs,
 * and the closure sends its result through a copy of the shared sender. Most requests to a
 * computer go through `run`, which builds the client first and then starts the thread. The bool a
 * launcher call returns says only whether the thread started; success or failure of the work
 * arrives later in the message. The screen stream differs: it loops and feeds a frame channel of
 * its own.
 */
#include "app/jobs.hpp"
#include "sys/levels.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "api/daemon_api.hpp"
#include "api/daemon_client.hpp"
#include "app/deck_app.hpp"
#include "ha/ha_jobs.hpp"
#include "screen/screen.hpp"
#include "screen/screen_model.hpp"

namespace vtl {

namespace {
// Name and body are moved into the thread, which shares nothing with the caller's stack.
// std::thread throws std::system_error when no thread can be started; that becomes false, and the
// body has then not run.
bool start_detached(std::string name, std::function<void()> body) {
  try {
    std::thread t([name = std::move(name), body = std::move(body)] {
      // The kernel keeps at most 15 characters of a thread name.
      if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
      // The try block covers only the start of the thread. An exception that leaves the body on
      // the new thread would end the process, so jobs hand failures back as values.
      body();
    });
    // A std::thread destroyed while still joinable terminates the process, so it is detached
    // before `t` goes out of scope. Nobody can join it later; the body must own whatever it uses.
    t.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}
}  // namespace

// An empty name skips the naming step in start_detached.
bool spawn_job(std::function<void()> body) { return start_detached({}, std::move(body)); }

bool spawn_named(const char* name, std::function<void()> body) {
  // A null name is turned into an empty one, because a std::string must not be built from a null
  // pointer.
  return start_detached(name ? name : "", std::move(body));
}

}  // namespace vtl

// ---- the job threads of the tick's periodic work ----


namespace vtl {


namespace {

// The closures capture copies of members, not `this`, so a running job does not depend on the
// launcher staying alive.
class ThreadJobs : public JobLauncher {
 public:
  ThreadJobs(Sender<JobMsg> tx, UpdateHttp update_http) : tx_(std::move(tx)), update_http_(std::move(update_http)) {}

  bool status(const HostConfig& host, const JobOrigin& origin) override {
    // The origin is copied into the closure and returned with the result, so the UI thread can
    // tell whether the reply still fits the active computer.
    return run(host, [origin](const DaemonClient& c) {
      return JobMsg(JobMsg::Status{origin, fetch_daemon_status(c).to_result()});
    });
  }
  bool spectrum(const HostConfig& host, const JobOrigin& origin) override {
    return run(host, [origin](const DaemonClient& c) {
      return JobMsg(JobMsg::Spectrum{origin, vtl::fetch_spectrum(c).to_result()});
    });
  }
  bool deck_want(const HostConfig& host, const JobOrigin& origin) override {
    return run(host, [origin](const DaemonClient& c) {
      return JobMsg(JobMsg::DeckWant{origin, fetch_deck_want(c).to_result()});
    });
  }
  bool pc_volume(const HostConfig& host, const JobOrigin& origin) override {
    return run(host, [origin](const DaemonClient& c) {
      auto media = fetch_media_state(c, c.poll_agent);
      // A failed read is no reading: the last value stays.
      std::optional<std::uint8_t> percent;
      // Readings above 100 are capped: 130 is sent as 100.
      if (media) percent = std::min<std::uint8_t>(media->volume, 100);
      return JobMsg(JobMsg::PcVolume{origin, percent});
    });
  }
  bool notifications(const HostConfig& host, const JobOrigin& origin, std::uint64_t after_id) override {
    return run(host, [origin, after_id](const DaemonClient& c) {
      auto list = fetch_notifications(c, c.command_agent, notifications_after_path(after_id));
      return JobMsg(JobMsg::Notifications{origin, std::move(list).to_result()});
    });
  }
  bool update_check(const UpdateSource& source) override {
    return spawn_job([tx = tx_, source, http = update_http_] { update_check_job(tx, source, http); });
  }
  bool update_download(UpdateDownload d) override {
    return spawn_job([tx = tx_, d = std::move(d), http = update_http_] { update_download_job(tx, d, http); });
  }
  bool update_install(const UpdateInstall& install) override {
    return spawn_job([tx = tx_, install] { update_install_job(tx, install); });
  }
  bool components_install(std::vector<std::string> missing, std::string password, UiLang lang) override {
    // `mutable` makes the captured copies modifiable inside the body, so components_install_job
    // receives them as non-const values.
    return spawn_job([tx = tx_, missing = std::move(missing), password = std::move(password), lang]() mutable {
      components_install_job(tx, missing, password, lang);
    });
  }
  bool battery_levels() override {
    return spawn_job([tx = tx_] { tx.send(JobMsg::Battery{battery_job()}); });
  }
  bool media(const HostConfig& host, const JobOrigin& origin) override {
    return run(host, [origin](const DaemonClient& c) {
      return JobMsg(JobMsg::Media{origin, fetch_media_state(c, c.poll_agent).to_result()});
    });
  }
  bool ha_states(const HostConfig& host, const JobOrigin& origin, std::uint64_t source) override {
    return run(host, [origin, source](const DaemonClient& c) {
      auto states = fetch_ha_states_via_daemon(c);
      // The index is worked out on the job thread and before `states` is moved into the message;
      // after the move there would be nothing left to read.
      auto index = prepare_ha_states(states);
      return JobMsg(JobMsg::HaStates{origin, std::move(states), source, std::move(index)});
    });
  }
  bool ha_states_direct(const HaClient& client, std::uint64_t source) override {
    return spawn_job([tx = tx_, client, source] {
      auto states = fetch_ha_states_direct(client);
      auto index = prepare_ha_states(states);
      // There is no computer behind a direct fetch, so the origin stays empty and `source` alone
      // tells which server the states belong to.
      tx.send(JobMsg::HaStates{std::nullopt, std::move(states), source, std::move(index)});
    });
  }
  // The reply has no origin; `number` ties it to the pending changes of this call.
  bool ha_call(const HostConfig& host, const HaServiceCall& call, std::uint64_t number) override {
    return run(host,
               [call, number](const DaemonClient& c) { return JobMsg(JobMsg::HaCall{number, run_ha_call_via_daemon(c, call)}); });
  }
  bool ha_call_direct(const HaClient& client, const HaServiceCall& call, std::uint64_t number) override {
    return spawn_job(
        [tx = tx_, client, call, number] { tx.send(JobMsg::HaCall{number, run_ha_call_direct(client, call)}); });
  }
  bool ha_save_presets(const HostConfig& host, const JobOrigin& origin, std::vector<HaPreset> presets,
                       std::uint64_t seq) override {
    return run(host, [origin, seq, presets = std::move(presets)](const DaemonClient& c) {
      return JobMsg(JobMsg::HaPresets{post_ha_presets(c, presets), origin, seq});
    });
  }
  bool ha_save_categories(const HostConfig& host, const JobOrigin& origin, std::vector<HaCategory> categories,
                          std::uint64_t seq) override {
    return run(host, [origin, seq, categories = std::move(categories)](const DaemonClient& c) {
      return JobMsg(JobMsg::HaCategories{post_ha_categories(c, categories), origin, seq});
    });
  }
  bool ha_save_favorites(const HostConfig& host, std::vector<std::string> favorites) override {
    return run(host, [favorites = std::move(favorites)](const DaemonClient& c) {
      // The reply comes back as a plain text result, so it ends as a toast whichever computer is
      // active by then.
      return JobMsg(JobMsg::TextResult{post_ha_favorites(c, favorites)});
    });
  }
  bool media_art(const HostConfig& host, const JobOrigin& origin, const std::string& url,
                 const std::string& art_id) override {
    return run(host, [origin, url, art_id](const DaemonClient& c) {
      // The art_id travels with the bytes so that the receiver can match the picture to its track.
      return JobMsg(JobMsg::MediaArt{origin, art_id, fetch_media_art(c, url).to_result()});
    });
  }
  bool screen_frames(const HostConfig& host, Sender<std::string> frames,
                     std::shared_ptr<std::atomic<bool>> stop) override {
    DaemonClient client = new_daemon_client(host.url, host.token);
    return spawn_named("vtl-stream", [client = std::move(client), frames = std::move(frames), stop = std::move(stop)] {
      // Runs until `stop` is set or the receiving end of `frames` is gone. The flag is looked at
      // again after the fetch, because it may have been set meanwhile; that frame is then dropped.
      while (!stop->load()) {
        auto frame = fetch_monitor_frame(client);
        if (stop->load()) break;
        if (frame) {
          // On a bounded channel this waits for room and does not see `stop`; closing the receiver
          // is what ends the wait.
          if (!frames.send(std::move(frame).value())) break;
          // The pause comes on top of the fetch time, so the stream stays below about 42 frames a
          // second (1000 / 24).
          std::this_thread::sleep_for(std::chrono::milliseconds(24));
        } else {
          // A failed fetch waits longer before the next try. `stop` is not seen during the sleep,
          // so the thread can outlast it by up to 700 ms.
          std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
      }
    });
  }
  bool deck_frame(const HostConfig& host, const JobOrigin& origin, const DeckFrameRequest& request,
                  RgbaImage image) override {
    DaemonClient client = new_daemon_client(host.url, host.token);
    return spawn_named("vtl-share", [tx = tx_, client = std::move(client), origin, request, image = std::move(image)] {
      // The picture is encoded on this thread, which keeps the work off the UI thread. An encoding
      // failure is wrapped as a DaemonError, so it arrives by the same path as a failed send.
      auto jpeg = deck_frame_jpeg(image, request.quality);
      if (!jpeg) {
        tx.send(JobMsg::DeckFrameSent{origin, DaemonError{jpeg.error()}});
        return;
      }
      DeckFrameInfo info{request.client_id, request.device_name, request.shown, image.width, image.height};
      auto sent = send_deck_frame(client, info, *jpeg);
      if (sent)
        tx.send(JobMsg::DeckFrameSent{origin, std::make_pair(image.width, image.height)});
      else
        tx.send(JobMsg::DeckFrameSent{origin, sent.error()});
    });
  }
  bool dismiss_notification(const HostConfig& host, std::uint64_t id) override {
    return run(host, [id](const DaemonClient& c) {
      auto r = vtl::dismiss_notification(c, id);
      // Success is an empty text, which apply_text_result shows no toast for.
      return JobMsg(JobMsg::TextResult{r ? Result<std::string>(std::string()) : err(r.error_text())});
    });
  }
  bool activate_notification(const HostConfig& host, const JobOrigin& origin, std::uint64_t id) override {
    return run(host, [origin, id](const DaemonClient& c) {
      auto r = vtl::activate_notification(c, id);
      return JobMsg(JobMsg::NotificationActivated{origin, id, r ? vtl::Status() : err(r.error_text())});
    });
  }

  // `kind` is not used by this launcher. The body may return nothing, and then no message is sent,
  // so a caller that waits for a reply must have its body return one on failure too.
  bool daemon_job(const HostConfig& host, const char* /*kind*/, DaemonJobBody body) override {
    DaemonClient client = new_daemon_client(host.url, host.token);
    return spawn_job([tx = tx_, client = std::move(client), body = std::move(body)] {
      if (auto msg = body(client)) tx.send(std::move(*msg));
    });
  }

 private:
  // Common path for one request with one reply. The body gets the client and returns the JobMsg to
  // send. It is called through a const closure and kept in a std::function, so it must be copyable
  // and must not change its captures.
  template <class Body>
  bool run(const HostConfig& host, Body body) {
    // The client is built here, on the UI thread, from copies of the texts;
    // the thread owns it.
    DaemonClient client = new_daemon_client(host.url, host.token);
    return spawn_job([tx = tx_, client = std::move(client), body = std::move(body)] { tx.send(body(client)); });
  }

  // Copied into each job. While the launcher holds this sender, the channel's receiver does not
  // read as closed, even with no job running.
  Sender<JobMsg> tx_;
  UpdateHttp update_http_;
};

}  // namespace

std::shared_ptr<JobLauncher> make_thread_jobs(Sender<JobMsg> tx, UpdateHttp update_http) {
  return std::make_shared<ThreadJobs>(std::move(tx), std::move(update_http));
}

}  // namespace vtl
