#include "app/job_msg.hpp"

#include <algorithm>
#include <charconv>

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "api/daemon_client.hpp"
#include "i18n/tr.hpp"
#include "link/active_computer.hpp"
#include "link/computer_link.hpp"
#include "link/computers.hpp"
#include "util/paths.hpp"
#include "util/text.hpp"

namespace vtl {

using namespace std::chrono_literals;

std::chrono::milliseconds spectrum_interval(std::uint8_t fps) {
  return std::chrono::milliseconds(1000 / std::clamp<int>(fps, 10, 60));
}

namespace {

constexpr std::size_t kLiveNotifications = 80;
constexpr std::size_t kPopups = 3;
constexpr std::size_t kSpectrumBands = 24;

bool is_current(const DeckApp& app, const JobOrigin& origin) {
  return app.config.active_host && origin.host_id == *app.config.active_host &&
         origin.generation == app.link.generation;
}

void bring_status_poll_forward(DeckApp& app, Instant now) { app.link.status_requested_at = now - 5s; }

void count_unread(DeckApp& app) {
  NotificationState& n = app.notes;
  n.unread_count = static_cast<std::uint32_t>(
      std::count_if(n.live.begin(), n.live.end(), [&](const Notification& x) { return !n.read_ids.count(x.id); }));
}

// Images and read marks only for notifications still listed.
void prune_to_live(NotificationState& n) {
  std::set<std::uint64_t> ids;
  for (const auto& x : n.live) ids.insert(x.id);
  std::erase_if(n.image_ids, [&](std::uint64_t id) { return !ids.count(id); });
  std::erase_if(n.read_ids, [&](std::uint64_t id) { return !ids.count(id); });
}

void store_new_notifications(DeckApp& app, std::vector<Notification> received, Instant now) {
  NotificationState& n = app.notes;
  const bool page_shown = app.nav.page == Page::Notifications;
  bool any_new = false;
  for (auto& x : received) {
    const bool listed = std::any_of(n.live.begin(), n.live.end(), [&](const Notification& y) { return y.id == x.id; });
    if (listed) continue;
    any_new = true;
    n.after_id = std::max(n.after_id, x.id);
    if (app.config.notify_popup && !page_shown) {
      if (n.popups.size() >= kPopups) n.popups.erase(n.popups.begin());
      n.popups.push_back({x.app, x.summary, x.body, x.image, now, x.id, x.urgency});
    }
    n.log.push_back(x);
    n.live.push_back(std::move(x));
  }
  std::sort(n.live.begin(), n.live.end(), [](const Notification& a, const Notification& b) { return a.id < b.id; });
  if (n.live.size() > kLiveNotifications) n.live.erase(n.live.begin(), n.live.end() - kLiveNotifications);
  prune_to_live(n);
  if (any_new && !page_shown) app.services.play_cue(app.config, SoundCue::Notify);
  count_unread(app);
}

// Connection-type failures read as "not answering"; others keep their text.
std::string sharing_error_text(UiLang lang, const std::string& text) {
  const std::string t = ascii_lower(text);
  for (const char* word : {"connect", "timed out", "timeout", "refused", "resolve", "unreachable"})
    if (t.find(word) != std::string::npos) return tr(lang, "компьютер не отвечает", "the computer is not answering");
  return fill_template(tr(lang, "трансляция не идёт: {error}", "sharing failed: {error}"), {{"error", text}});
}

void forget_ha_data(DeckApp& app, Instant now) {
  HaState& ha = app.ha;
  ha.entities.clear();
  ha.views.clear();
  ha.loaded = false;
  ha.connected = false;
  ha.age_ms = 0;
  ha.text.clear();
  ha.error.clear();
  ha.requested_at = now - 60s;
}

struct Apply {
  DeckApp& app;
  Instant now;

  void error_toast(std::string text) { show_toast_text(app, std::move(text), ToastKind::Error, now); }
  void info_toast(std::string text) { show_toast_text(app, std::move(text), ToastKind::Info, now); }
  std::string t(const char* ru, const char* en) const { return tr(app.lang, ru, en); }

  void operator()(JobMsg::Status& m) {
    LinkState& l = app.link;
    if (!is_current(app, m.origin)) return;
    // A forgotten job that answers late must not undo a newer reply, nor
    // free the flag of the job that replaced it.
    if (m.origin.seq == l.status_seq) l.status_in_flight = false;
    if (m.origin.seq < l.status_seq_applied) return;
    l.status_seq_applied = m.origin.seq;
    if (!m.result) {
      l.status_error = m.result.error();
      return;
    }
    DaemonStatus status = std::move(m.result).value();
    l.status_error.clear();
    l.status_received_at = now;
    if (l.computer_status && daemon_restarted(l.computer_status->uptime_secs, status.uptime_secs))
      forget_ha_data(app, now);
    if (HostConfig* h = active_host(app.config)) {
      h->last_seen_ms = now_ms();
      h->name = status.name;
    }
    l.computer_status = std::move(status);
    check_virtual_pad_exists(app, now);
  }

  void operator()(JobMsg::Paired& m) {
    LinkState& l = app.link;
    l.pair_in_flight = false;
    // The password has been used, whatever the outcome; it is typed anew.
    wipe_secret(l.pair_password);
    if (!m.result) {
      l.pair_message = m.result.error();
      error_toast(m.result.error());
      return;
    }
    const PairResponse& r = m.result.value();
    const bool other_computer = app.config.active_host != r.daemon_id;
    store_paired_computer(app.config, paired_computer(r.daemon_id, r.daemon_name, normalize_daemon_url(trim(m.address)),
                                                      r.token, now_ms()));
    app.config.active_host = r.daemon_id;
    sync_and_save_config(app, now);
    if (other_computer) {
      reset_for_new_active_computer(app, now);
    } else {
      // Same computer, new token or address: jobs still out used the old one.
      ++l.generation;
      l.computer_status.reset();
      l.status_in_flight = false;
      bring_status_poll_forward(app, now);
    }
    l.pair_message.clear();
    l.pair_form_open = false;
    app.nav.page = Page::Home;
    ++app.nav.page_serial;
    info_toast(t("подключено к", "connected to") + " " + r.daemon_name);
  }

  void operator()(JobMsg::Discovered& m) {
    LinkState& l = app.link;
    l.scan_in_flight = false;
    if (!m.result) {
      l.pair_message = m.result.error();
      return;
    }
    l.found_computers = std::move(m.result).value();
    if (l.found_computers.empty())
      l.pair_message = t("компьютер не найден. введите адрес вручную.", "no computer found. enter the address manually.");
  }

  void operator()(JobMsg::PadCreated& m) {
    LinkState& l = app.link;
    l.pad_create_in_flight = false;
    if (!is_current(app, m.origin)) return;
    if (!m.result) {
      l.pad_live = false;
      error_toast(m.result.error());
      return;
    }
    const vtl::PadCreated& r = m.result.value();
    DeckPad pad{r.pad.id, r.pad.name, r.pad.kind, r.udp_secret, now_ms()};
    if (HostConfig* h = active_host(app.config)) h->pad = pad;
    l.current_pad = pad;
    l.pad_live = true;
    sync_and_save_config(app, now);
    send_pad_stream_target(app);
    info_toast(t("пад создан:", "pad created:") + " «" + pad.name + "»");
  }

  void operator()(JobMsg::MonitorStarted& m) {
    if (!is_current(app, m.origin)) return;
    if (!m.result) return error_toast(m.result.error());
    const MonitorStatus& s = m.result.value();
    if (!s.running) {
      info_toast(t("экран остановлен", "screen stopped"));
    } else if (!s.note.empty()) {
      info_toast(s.note);
    } else {
      info_toast(t("экран запущен", "screen started") + " · " + s.backend_label);
      bring_status_poll_forward(app, now);
    }
    if (app.link.computer_status) app.link.computer_status->monitor = s;
  }

  void operator()(JobMsg::MonitorStopped& m) {
    if (!is_current(app, m.origin)) return;
    if (!m.result) return error_toast(m.result.error());
    drop_screen_stream(app);
    if (app.link.computer_status) app.link.computer_status->monitor = m.result.value();
    info_toast(t("экран остановлен", "screen stopped"));
  }

  void operator()(JobMsg::Notifications& m) {
    app.notes.in_flight = false;
    if (!is_current(app, m.origin) || !m.result) return;
    store_new_notifications(app, std::move(m.result).value(), now);
  }

  void operator()(JobMsg::NotificationLog& m) {
    NotificationState& n = app.notes;
    n.log_in_flight = false;
    if (!is_current(app, m.origin)) return;
    if (!m.result) {
      n.log_error = m.result.error();
      return;
    }
    n.log_loaded = true;
    n.log = std::move(m.result).value();
    std::set<std::uint64_t> in_log;
    for (const auto& x : n.log) in_log.insert(x.id);
    std::erase_if(n.live, [&](const Notification& x) { return !in_log.count(x.id); });
    prune_to_live(n);
    count_unread(app);
  }

  void operator()(JobMsg::HaStates& m) {
    HaState& ha = app.ha;
    ha.in_flight = false;
    if (m.origin && !is_current(app, *m.origin)) return;
    if (!m.result) {
      ha.error = m.result.error();
      return;
    }
    vtl::HaStates& s = m.result.value();
    ha.loaded = true;
    ha.connected = s.connected;
    ha.age_ms = s.age_ms;
    ha.text = s.error;
    ha.error.clear();
    if (!(s.entities.empty() && s.fetched_ms == 0)) {
      ha.entities = std::move(s.entities);
      ha.areas = std::move(s.areas);
      ha.views = std::move(s.views);
      ha.categories = std::move(s.categories);
      ha.presets = std::move(s.presets);
      ha.requested_at = now;
    }
  }

  void operator()(JobMsg::Media& m) {
    MediaUiState& md = app.media;
    md.in_flight = false;
    if (!is_current(app, m.origin)) return;
    if (!m.result) {
      md.error = m.result.error();
      return;
    }
    MediaState s = std::move(m.result).value();
    md.error = (!s.error.empty() && !s.available) ? s.error : std::string();
    if (md.position_hold) s.position = *md.position_hold;
    md.media = std::move(s);
  }

  void operator()(JobMsg::MediaArt& m) {
    MediaUiState& md = app.media;
    if (!is_current(app, m.origin) || m.url != md.art_url) return;
    if (!m.bytes) {
      md.art_error = m.bytes.error();
      return;
    }
    md.art_error.clear();
    md.art = std::make_pair(std::move(m.url), std::move(m.bytes).value());
  }

  void operator()(JobMsg::HaCategories& m) {
    if (!m.result) return error_toast(m.result.error());
    app.ha.categories = std::move(m.result).value();
  }

  void operator()(JobMsg::HaPresets& m) {
    if (!m.result) return error_toast(m.result.error());
    app.ha.presets = std::move(m.result).value();
  }

  void operator()(JobMsg::UpdateCheck& m) {
    SystemState& s = app.sys;
    s.update_check_in_flight = false;
    if (!m.result) {
      s.update_error = m.result.error();
      return;
    }
    s.update_error.clear();
    const FoundRelease& r = m.result.value();
    if (r.newer && !s.update_announced) {
      s.update_announced = true;
      info_toast(t("доступно обновление", "update available") + " " + r.version + " · " + t("сейчас", "current") + " " +
                 r.current);
    }
    s.update_release = std::move(m.result).value();
  }

  void operator()(JobMsg::UpdateDownloaded& m) {
    SystemState& s = app.sys;
    s.update_download_in_flight = false;
    if (!m.result) return error_toast(m.result.error());
    s.download_eta.reset();
    s.download_bytes = s.download_total = 0;
    s.download_speed = 0;
    s.download_sample.reset();
    s.update_file = m.result->first;
    s.update_size = m.result->second;
    info_toast(t("обновление скачано", "update downloaded"));
  }

  void operator()(JobMsg::UpdateInstalled& m) {
    if (!m.result) return error_toast(m.result.error());
    app.sys.update_installed = true;
    info_toast(std::move(m.result).value());
  }

  void operator()(JobMsg::ComponentsInstalled& m) {
    SystemState& s = app.sys;
    s.components_install_in_flight = false;
    if (app.services.check_components) s.components = app.services.check_components();
    if (!m.result) {
      s.components_text = m.result.error();
      return error_toast(m.result.error());
    }
    s.components_text = std::move(m.result).value();
    s.components_password.clear();
    info_toast(t("компоненты установлены", "the components are installed"));
  }

  void operator()(JobMsg::AudioState& m) {
    ShareState& sh = app.share;
    sh.sound_in_flight = false;
    if (!is_current(app, m.origin)) return;
    if (!m.result) {
      sh.sound_error = m.result.error();
      // Exists in Russian only, like the other messages of the sound stream.
      return error_toast("звук: " + m.result.error());
    }
    if (app.link.computer_status) app.link.computer_status->audio = m.result.value();
    if (m.result->running) sh.sound_error.clear();
  }

  void operator()(JobMsg::AudioSources& m) {
    if (!is_current(app, m.origin)) return;
    ShareState& sh = app.share;
    if (m.result)
      sh.audio_sources = std::move(m.result).value();
    else
      sh.sound_error = m.result.error();
    sh.audio_sources_at = now;
  }

  void operator()(JobMsg::Spectrum& m) {
    SpectrumState& s = app.spectrum;
    s.in_flight = false;
    if (!is_current(app, m.origin)) return;
    if (!m.result) {
      s.due_at = now + 15s;
    } else if (m.result->bands.size() != kSpectrumBands) {
      s.due_at = now + 250ms;
    } else {
      s.bands = std::move(m.result->bands);
      s.bands_at = now;
      s.due_at = now + spectrum_interval(app.config.viz.fps);
    }
  }

  void operator()(JobMsg::TextResult& m) {
    if (!m.result) return error_toast(m.result.error());
    if (!m.result->empty()) info_toast(std::move(m.result).value());
    bring_status_poll_forward(app, now);
  }

  void operator()(JobMsg::Battery& m) { app.sys.headset_levels = std::move(m.levels); }

  void operator()(JobMsg::AddonStore& m) {
    app.addons.store_in_flight = false;
    app.addons.store = std::move(m.entries);
    app.addons.store_errors = std::move(m.errors);
  }

  void operator()(JobMsg::AddonInstalled& m) {
    app.addons.installing_addon.reset();
    if (!m.result) return error_toast(t("аддон", "addon") + ": " + m.result.error());
    const auto& done = m.result.value();
    set_in_string_list(app.config.addons.enabled, done.id, true);
    sync_and_save_config(app, now);
    const std::string head = t("аддон установлен:", "addon installed:") + " " + done.name;
    if (done.computer_error.empty()) return info_toast(head);
    error_toast(head + "; " + t("компьютер", "computer") + ": " + done.computer_error);
  }

  void operator()(JobMsg::Apps& m) {
    AppListState& a = app.apps;
    a.in_flight = false;
    if (!is_current(app, m.origin)) return;
    if (!m.result) {
      a.error = m.result.error();
      return;
    }
    a.apps = std::move(m.result).value();
    a.error.clear();
  }

  void operator()(JobMsg::AppIcon& m) {
    AppListState& a = app.apps;
    if (!is_current(app, m.origin)) return;
    a.icons_requested.erase(m.id);
    if (m.bytes)
      a.icon_bytes[m.id] = std::move(m.bytes).value();
    else
      a.icons_failed.insert(m.id);
  }

  void operator()(JobMsg::Bluetooth& m) {
    BluetoothState& b = app.bt;
    b.in_flight = false;
    if (!is_current(app, m.origin)) return;
    if (!m.result) {
      b.requested_at = now;
      b.message = m.result.error().find("timeout") != std::string::npos
                      ? t("компьютер не ответил вовремя", "the computer did not answer in time")
                      : m.result.error();
      return;
    }
    BluetoothStatus s = std::move(m.result).value();
    b.message = s.error;
    if (!s.action_running && s.action_seq > b.seq_shown && !s.action_message.empty()) {
      b.seq_shown = s.action_seq;
      b.action_at.reset();
      show_toast(app, s.action_message, s.action_ok ? ToastKind::Info : ToastKind::Error, now);
    }
    b.status = std::move(s);
  }

  void operator()(JobMsg::BluetoothAction& m) {
    BluetoothState& b = app.bt;
    if (!is_current(app, m.origin)) {
      b.action_at.reset();
      return;
    }
    b.requested_at = now;
    if (!m.result) {
      b.action_at.reset();
      return error_toast(m.result.error());
    }
    auto [message, pending] = std::move(m.result).value();
    if (pending) return;
    b.action_at.reset();
    b.message.clear();
    info_toast(std::move(message));
  }

  void operator()(JobMsg::MuteToggled& m) {
    if (!m.result) return error_toast(m.result.error());
    SystemState& s = app.sys;
    s.muted = m.result.value();
    if (s.volume && *s.volume == 0 && !s.muted) s.volume = 30;
  }

  void operator()(JobMsg::DeckLevels& m) {
    SystemState& s = app.sys;
    s.levels_in_flight = false;
    if (m.muted) {
      s.volume = m.volume;
      s.muted = *m.muted;
    }
    s.brightness = m.brightness;
  }

  void operator()(JobMsg::NotificationActivated& m) {
    if (!is_current(app, m.origin)) return;
    if (!m.result) return error_toast(m.result.error());
    std::erase_if(app.notes.live, [&](const Notification& x) { return x.id == m.id; });
    std::erase_if(app.notes.popups, [&](const NotificationPopup& p) { return p.id == m.id; });
  }

  void operator()(JobMsg::DeckFrameSent& m) {
    ShareState& sh = app.share;
    sh.deck_frame_in_flight = false;
    if (!is_current(app, m.origin)) return;
    if (!m.result) {
      sh.share_error = sharing_error_text(app.lang, m.result.error());
      return;
    }
    if (sh.deck_frames_sent != UINT64_MAX) ++sh.deck_frames_sent;
    sh.deck_frame_size = m.result.value();
    sh.share_error.clear();
  }

  void operator()(JobMsg::DeckWant& m) {
    app.share.deck_want_requested_at = now;
    if (!is_current(app, m.origin)) return;
    app.share.deck_wanted = m.result && m.result.value();
  }

  void operator()(JobMsg::PcVolume& m) {
    if (!is_current(app, m.origin)) return;
    app.media.pc_volume = std::min<std::uint8_t>(m.percent, 100);
    app.media.pc_volume_at = now;
  }
};

}  // namespace

std::optional<std::pair<std::string, std::uint16_t>> pad_stream_address(std::string_view url) {
  std::string_view rest = url;
  if (auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
  rest = rest.substr(0, rest.find('/'));
  std::string_view host = rest;
  std::optional<std::string_view> port;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = rest.substr(1, close - 1);
    if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
  } else if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  if (!port) return std::make_pair(std::string(host), std::uint16_t{47831});
  unsigned value = 0;
  auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), value);
  if (ec != std::errc() || end != port->data() + port->size() || value == 0 || value >= 65535) return std::nullopt;
  return std::make_pair(std::string(host), static_cast<std::uint16_t>(value + 1));
}

void send_pad_stream_target(DeckApp& app) {
  const HostConfig* host = active_host(app.config);
  std::optional<std::pair<std::string, std::uint16_t>> address;
  if (host && app.link.current_pad) address = pad_stream_address(host->url);
  if (!address) {
    app.pad_commands.send(PadStreamControl{PadStreamControl::Kind::NoTarget});
    return;
  }
  PadStreamControl target{PadStreamControl::Kind::Target};
  target.host = address->first;
  target.port = address->second;
  target.pad_id = app.link.current_pad->id;
  target.secret = app.link.current_pad->secret;
  app.pad_commands.send(std::move(target));
}

void check_virtual_pad_exists(DeckApp& app, Instant now) {
  LinkState& l = app.link;
  if (!l.computer_status || !l.current_pad) return;
  const auto& pads = l.computer_status->pads;
  if (std::any_of(pads.begin(), pads.end(), [&](const PadInfo& p) { return p.id == l.current_pad->id; })) return;
  l.current_pad.reset();
  if (HostConfig* h = active_host(app.config)) h->pad.reset();
  l.pad_live = false;
  app.pad_commands.send(PadStreamControl{PadStreamControl::Kind::Live});
  app.pad_commands.send(PadStreamControl{PadStreamControl::Kind::NoTarget});
  sync_and_save_config(app, now);
  show_toast(app,
             tr(app.lang, "виртуальный пад исчез на компьютере — создайте новый",
                "the virtual pad is gone on the computer — create a new one"),
             ToastKind::Error, now);
}

void apply_job_msg(DeckApp& app, JobMsg msg, Instant now) { std::visit(Apply{app, now}, msg.value); }

}  // namespace vtl
