/*
 * Plays the computer's sound on the deck. A start job asks the computer to stream, check_pc_sound
 * sees the reported running flag and spawns a local player, and a reader job copies the stream
 * into the player's input while updating the shared spectrum. The player, stop flag, pending mark
 * and error text live in app.sound and are used without a lock; the reader gets its own copies and
 * shared pointers and reports through the job channel. Stopping raises the flag, ends the player,
 * then tells the computer.
 */
#include <unistd.h>

#include "api/daemon_api.hpp"
#include "app/deck_app.hpp"
#include "audio/audio.hpp"
#include "util/process.hpp"

namespace vtl {

// One lock covers both the blend and the time, so read_local_spectrum, which takes the same mutex,
// cannot pair new levels with an old time.
void publish_spectrum(LocalSpectrum& spectrum, const SpectrumLevels& fresh, Instant now) {
  std::lock_guard lock(spectrum.mu);
  blend_spectrum(spectrum.bands, fresh);
  spectrum.at = now;
}

// A local player counts even if the last status disagrees or is absent; without a player and
// without a status the answer is false.
bool pc_sound_streaming(const DeckApp& app) {
  if (app.sound.pc_sound_player) return true;
  return app.link.computer_status && app.link.computer_status->audio.running;
}

namespace {

// False means no active computer or a refused job. A caller that marked something as pending must
// then clear it, because no answer will arrive.
bool start_job(DeckApp& app, const char* kind, JobLauncher::DaemonJobBody body) {
  const HostConfig* host = active_host(app.config);
  if (!host) return false;
  return app.jobs->daemon_job(*host, kind, std::move(body));
}

void start_stop_job(DeckApp& app) {
  const JobOrigin origin = current_origin(app);
  start_job(app, "audio_stop", [origin](const DaemonClient& c) -> std::optional<JobMsg> {
    return JobMsg(JobMsg::AudioState{origin, stop_computer_audio(c).to_result()});
  });
}

}  // namespace

// With confirmations at 2, this sets two asks and answer_move_sound counts 2, 1, 0 before
// starting; at 0 the stream starts at once.
void ask_pc_sound_start(DeckApp& app, Instant now) {
  SoundState& s = app.sound;
  if (!active_host(app.config)) return show_toast(app, tr(app.lang, "нет компьютера", "no computer"), ToastKind::Error, now);
  if (s.audio_start_pending) return;
  if (app.config.audio.confirmations == 0) return start_pc_sound_stream(app);
  s.move_sound_asks_left = app.config.audio.confirmations;
  s.audio_error.clear();
}

void refresh_audio_sources(DeckApp& app, Instant now) {
  if (!active_host(app.config)) return;
  app.sound.audio_sources_at = now;
  const JobOrigin origin = current_origin(app);
  start_job(app, "audio_sources", [origin](const DaemonClient& c) -> std::optional<JobMsg> {
    return JobMsg(JobMsg::AudioSources{origin, fetch_audio_sources(c).to_result()});
  });
}

void start_pc_sound_stream(DeckApp& app) {
  if (!active_host(app.config)) return;
  SoundState& s = app.sound;
  // While this is set, further requests are ignored and check_pc_sound starts no player.
  s.audio_start_pending = true;
  s.audio_error.clear();
  const JobOrigin origin = current_origin(app);
  // Copied so that the job does not read app.config while it runs.
  const AudioDeckCfg cfg = app.config.audio;
  const bool started = start_job(app, "audio_start", [origin, cfg](const DaemonClient& c) -> std::optional<JobMsg> {
    return JobMsg(JobMsg::AudioState{origin, start_computer_audio(c, cfg.source, cfg.apps, cfg.rate).to_result()});
  });
  if (!started) s.audio_start_pending = false;
}

// Harmless when nothing runs. The reset drops only this side's reference; the reader holds its own
// and still sees the raised flag.
void end_pc_sound_player(DeckApp& app) {
  SoundState& s = app.sound;
  if (s.reader_stop) s.reader_stop->store(true);
  s.reader_stop.reset();
  if (s.pc_sound_player) s.pc_sound_player->end();
  s.pc_sound_player.reset();
}

void start_pc_sound_player(DeckApp& app, Instant now) {
  SoundState& s = app.sound;
  end_pc_sound_player(app);
  const std::optional<std::uint32_t> reported =
      app.link.computer_status ? std::optional<std::uint32_t>(app.link.computer_status->audio.rate) : std::nullopt;
  // One rate feeds both the player's command line and the reader's analysis, so they must not be
  // computed separately.
  const std::uint32_t rate = player_rate(reported, app.config.audio.rate);
  const PlayerCommand cmd = choose_player(rate, find_executable);
  auto spawned = cmd.path ? PlayerProcess::spawn(*cmd.path, cmd.program, cmd.args)
                          : Result<PlayerProcess>(err(os_error_text(ENOENT)));
  if (!spawned) {
    s.audio_error = cmd.program + ": " + spawned.error();
    show_toast_text(app, s.audio_error, ToastKind::Error, now);
    // stop_pc_sound leaves audio_error alone, so the text stays visible, and it clears the running
    // flag so that check_pc_sound does not retry at once.
    return stop_pc_sound(app);
  }
  PlayerProcess player = std::move(spawned).value();
  const HostConfig* host = active_host(app.config);
  if (!host) {
    // The player ends on its own once its input closes; it is reaped when
    // dropped here.
    const int fd = player.take_input();
    if (fd >= 0) ::close(fd);
    return;
  }
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // The descriptor belongs to the reader job from its start; if the job cannot start, it is closed
  // here instead.
  const int fd = player.take_input();
  DaemonClient client = new_daemon_client(host->url, host->token);
  const bool reading = spawn_job([tx = app.job_tx, client = std::move(client), spectrum = app.local_spectrum, fd, rate,
                                  stop] { pc_sound_reader(tx, client, spectrum, fd, rate, stop); });
  if (!reading) {
    ::close(fd);
    show_spawn_failure(app, now);
    return;
  }
  s.pc_sound_player = std::move(player);
  s.reader_stop = std::move(stop);
  s.audio_error.clear();
  show_toast(app, tr(app.lang, "звук идёт на деку", "audio is on the deck"), ToastKind::Info, now);
}

void stop_pc_sound(DeckApp& app) {
  SoundState& s = app.sound;
  end_pc_sound_player(app);
  s.move_sound_asks_left = 0;
  s.audio_start_pending = false;
  if (active_host(app.config)) start_stop_job(app);
  // Until the computer's next status, the join check must not restart it.
  if (app.link.computer_status) app.link.computer_status->audio.running = false;
}

void check_pc_sound(DeckApp& app, Instant now) {
  SoundState& s = app.sound;
  auto& status = app.link.computer_status;
  if (!s.pc_sound_player) {
    if (!s.audio_start_pending && status && status->audio.running && active_host(app.config))
      start_pc_sound_player(app, now);
    return;
  }
  if (!s.pc_sound_player->exited()) return;
  s.pc_sound_player.reset();
  s.reader_stop.reset();
  // If the computer no longer reports a stream, the exit was expected and shows no error.
  // Otherwise it is still sending with no player to receive it.
  if (!(status && status->audio.running)) return;
  s.audio_error = tr(app.lang, "плеер звука завершился; поток остановлен", "the audio player exited; the stream was stopped");
  status->audio.running = false;
  start_job(app, "audio_stop_after_exit", [](const DaemonClient& c) -> std::optional<JobMsg> {
    (void)stop_computer_audio(c);
    return std::nullopt;
  });
}

void answer_move_sound(DeckApp& app, bool yes, Instant now) {
  SoundState& s = app.sound;
  if (!yes) {
    s.move_sound_asks_left = 0;
    return show_toast(app, tr(app.lang, "звук не тронут", "sound left alone"), ToastKind::Info, now);
  }
  if (s.move_sound_asks_left > 0) --s.move_sound_asks_left;
  if (s.move_sound_asks_left > 0) return;
  end_pc_sound_player(app);
  start_pc_sound_stream(app);
}

void pc_sound_reader(const Sender<JobMsg>& tx, const DaemonClient& client, std::shared_ptr<LocalSpectrum> spectrum,
                     int fd, std::uint32_t rate, std::shared_ptr<std::atomic<bool>> stop) {
  const bool analyse = rate >= kMinSpectrumRate;
  // Returns false once the stop flag is up, before touching spectrum or player; otherwise returns
  // the result of the write. Short chunks and low rates skip only the analysis and are still
  // played.
  auto on_pcm = [&](std::string_view bytes) {
    if (stop->load()) return false;
    if (analyse && bytes.size() >= kMinSpectrumBytes && spectrum)
      publish_spectrum(*spectrum, analyse_sound_chunk(bytes, rate), Clock::now());
    return write_to_player(fd, bytes);
  };
  auto done = stream_computer_audio(client, on_pcm, stop.get());
  ::close(fd);
  spectrum.reset();
  if (!done) tx.send(JobMsg::TextResult{err("звук: " + done.error_text())});
}

}  // namespace vtl
