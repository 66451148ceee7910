#pragma once
// The phone link: a small web page on the deck's LAN address where a phone
// types a Home Assistant address and token. One thread ("vtl-ha-link") reads
// many connections at once, handles their complete requests one at a time
// and hands at most one (address, token) pair to the deck; the deck polls
// the session every frame.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "app/jobs.hpp"
#include "i18n/tr.hpp"
#include "util/result.hpp"

namespace vtl {

struct PhoneLinkPair {
  std::string address;
  std::string token;
  bool operator==(const PhoneLinkPair&) const = default;
};

// How long the page lives and what one connection, one client address and
// all clients together may take of it.
struct PhoneLinkLimits {
  std::chrono::seconds life{300};
  std::chrono::milliseconds silence{5000};  // whole seconds, rounded up
  std::chrono::milliseconds wait{300};      // one wait for the next event
  std::chrono::milliseconds deadline{10000};  // for the whole request, from the accept
  unsigned per_address = 8;  // open connections from one client address
  unsigned total = 64;       // open connections in all; the oldest waiting one makes room
};

class PhoneLinkSession {
 public:
  using Instant = std::chrono::steady_clock::time_point;

  // Listens on `lan_address` (dotted IPv4) at a port the system picks, with a
  // fresh random path; the page texts are those of `lang`. Errors are the
  // Russian-only texts the deck puts after "page: ".
  static Result<std::unique_ptr<PhoneLinkSession>> start(std::string_view lan_address, UiLang lang, Instant now,
                                                         const PhoneLinkLimits& limits = {});
  ~PhoneLinkSession();
  PhoneLinkSession(const PhoneLinkSession&) = delete;
  PhoneLinkSession& operator=(const PhoneLinkSession&) = delete;

  // "http://{address}:{port}/{key}"
  const std::string& page_address() const { return page_address_; }
  int port() const { return port_; }
  const std::string& path() const { return path_; }
  Instant started() const { return started_; }

  struct Nothing {};
  struct Expired {};
  using Poll = std::variant<Nothing, Expired, PhoneLinkPair>;
  // Never waits. Expired once more than the page's life has passed since
  // the start (exactly 300 s still runs).
  Poll poll(Instant now);

  // Raises the stop flag and lets go of the receiver; never waits.
  void stop();
  // Whether the page thread has ended (tests).
  bool thread_ended() const;
  // Connections the page thread holds open (tests).
  std::size_t open_connections() const;

  // The stop flag and the thread's end, shared with the page thread.
  struct Shared;

 private:
  PhoneLinkSession() = default;

  std::shared_ptr<Shared> shared_;
  Receiver<PhoneLinkPair> rx_;
  std::string page_address_;
  std::string path_;
  int port_ = 0;
  Instant started_;
  std::chrono::seconds life_{300};
};

}  // namespace vtl
