#include "ha/phone_link.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <cerrno>
#include <cstring>
#include <list>
#include <optional>
#include <vector>

#include "ha/phone_page.hpp"
#include "util/text.hpp"

namespace vtl {

struct PhoneLinkSession::Shared {
  std::atomic<bool> stop{false};
  std::atomic<bool> ended{false};
  std::atomic<std::size_t> connections{0};  // the library's, as the thread last saw them
};

namespace {

using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kPlain = "text/plain; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
// The library's buffer per connection: heads up to about twice our limit
// still reach the handler, which answers them 413 itself.
constexpr std::size_t kConnectionMemory = 16 * 1024;
// After a reply the client may still be sending; reading that for a while
// before the close keeps a reset from swallowing the reply.
constexpr auto kDrainTime = 500ms;
constexpr std::size_t kDrainBytes = 64 * 1024;
constexpr std::size_t kMaxDraining = 128;

struct Connection {
  MHD_Connection* mhd = nullptr;
  int fd = -1;       // the library's socket
  int own_fd = -1;   // our duplicate, so the close is ours to time
  SteadyClock::time_point accepted;
  bool cut = false;  // shut down by us: over its deadline or making room
  std::optional<std::string> body;  // the POST body as it comes
};

struct Draining {
  int fd;
  SteadyClock::time_point until;
  std::size_t read = 0;
};

struct PageThread {
  MHD_Daemon* daemon = nullptr;
  int listen_fd = -1;
  std::string path;
  std::string form_page;
  UiLang lang = UiLang::English;
  PhoneLinkLimits limits;
  std::shared_ptr<PhoneLinkSession::Shared> shared;
  Sender<PhoneLinkPair> tx;

  std::list<Connection> connections;
  std::vector<Draining> draining;
  bool accepted_pair = false;  // the page ends once its reply is out
  bool stopping = false;

  ~PageThread() { close_all(); }
  void close_all();
};

bool answered(const Connection& c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c.mhd, MHD_CONNECTION_INFO_HTTP_STATUS);
  return info && info->http_status != 0;
}

// Ends a connection from outside the library: it sees the end of its input
// and closes the connection itself.
void cut(Connection& c) {
  if (c.cut) return;
  c.cut = true;
  ::shutdown(c.fd, SHUT_RDWR);
}

// A request still coming in when the page stops learns that it is gone. The
// library never answers these, so the bytes go straight to the socket.
void answer_gone(Connection& c) {
  if (c.cut || answered(c)) return;
  static const std::string gone =
      "HTTP/1.1 410 Gone\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\n"
      "Content-Length: 4\r\n\r\ngone";
  (void)::send(c.fd, gone.data(), gone.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  cut(c);
}

MHD_Result queue(MHD_Connection* mhd, unsigned status, std::string_view content_type, std::string_view body,
                 bool no_store = false) {
  MHD_Response* r = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                    MHD_RESPMEM_MUST_COPY);
  if (!r) return MHD_NO;
  // One request per connection: what a client pipelines after it is not served.
  MHD_add_response_header(r, "Connection", "close");
  if (!content_type.empty()) MHD_add_response_header(r, "Content-Type", std::string(content_type).c_str());
  if (no_store) MHD_add_response_header(r, "Cache-Control", "no-store");
  const MHD_Result done = MHD_queue_response(mhd, status, r);
  MHD_destroy_response(r);
  return done;
}

// What the library handed over of a head: its headers counted, and where
// each name and value it parsed begins.
struct HeadCount {
  int content_lengths = 0;
  bool transfer_encoding = false;
  bool spaced_name = false;  // "Name : value", which the standard has refused
  std::vector<const char*> parts;
};

MHD_Result count_header(void* cls, MHD_ValueKind kind, const char* key, std::size_t key_size, const char* value,
                        std::size_t) {
  auto* n = static_cast<HeadCount*>(cls);
  n->parts.push_back(key);
  if (value) n->parts.push_back(value);
  if (kind != MHD_HEADER_KIND) return MHD_YES;
  if (ascii_eq_ignore_case(key, "content-length")) ++n->content_lengths;
  if (ascii_eq_ignore_case(key, "transfer-encoding")) n->transfer_encoding = true;
  if (std::string_view(key, key_size).find_first_of(" \t") != std::string_view::npos) n->spaced_name = true;
  return MHD_YES;
}

// The library reads a head into one buffer and cuts it there into the
// strings it hands over, each ended by a NUL of its own. Text in that
// buffer that begins none of them is something no handler sees: what
// follows a NUL the client sent (in the path or in a header) or a folded
// line the library moved elsewhere. The request is then not what it looks
// like, and is refused.
bool head_hides_text(const char* method, const char* url, const char* version, std::size_t head_size,
                     const HeadCount& head) {
  std::vector<const char*> starts = head.parts;
  starts.insert(starts.end(), {method, url, version});
  std::sort(starts.begin(), starts.end(), std::less<>());
  const char* end = method + head_size;
  for (const char* p = method; p < end;) {
    if (*p == '\0' || *p == ' ' || *p == '\t') {
      ++p;
      continue;
    }
    if (!std::binary_search(starts.begin(), starts.end(), p, std::less<>())) return true;
    p += ::strnlen(p, static_cast<std::size_t>(end - p));
  }
  return false;
}

// The library has already refused a length that is not a number.
std::size_t declared_length(MHD_Connection* mhd) {
  const char* v = MHD_lookup_connection_value(mhd, MHD_HEADER_KIND, "Content-Length");
  std::size_t n = 0;
  if (v) std::from_chars(v, v + std::strlen(v), n);
  return n;
}

// The head decides everything but an accepted POST: a reply now, or none
// and the body is read.
std::optional<MHD_Result> answer_head(PageThread& t, MHD_Connection* mhd, const char* url, const char* method_text,
                                      const char* version) {
  const MHD_ConnectionInfo* size = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
  if (!size) return queue(mhd, 400, "", "");
  if (size->header_size > kPhoneHeadLimit) return queue(mhd, 413, "", "");
  HeadCount head;
  MHD_get_connection_values_n(mhd, static_cast<MHD_ValueKind>(MHD_HEADER_KIND | MHD_COOKIE_KIND | MHD_GET_ARGUMENT_KIND),
                              count_header, &head);
  const std::string_view method = method_text;
  const std::string_view target = url;
  if (has_control_char(method) || has_control_char(target) || head.content_lengths > 1 || head.spaced_name ||
      head_hides_text(method_text, url, version, size->header_size, head))
    return queue(mhd, 400, "", "");
  if (target != t.path) return queue(mhd, 404, kPlain, "not found");
  if (method == "GET") return queue(mhd, 200, kHtml, t.form_page, true);
  if (method != "POST") return queue(mhd, 405, kPlain, "method");
  if (head.transfer_encoding) return queue(mhd, 400, kPlain, "body: a chunked body is not read");
  if (declared_length(mhd) > kPhoneBodyLimit) return queue(mhd, 413, "", "");
  return std::nullopt;
}

MHD_Result answer_body(PageThread& t, MHD_Connection* mhd, const std::string& body) {
  if (!is_valid_utf8(body)) return queue(mhd, 400, kPlain, "body: stream did not contain valid UTF-8");
  const std::string address(trim(form_value(body, "address").value_or("")));
  const std::string token(trim(form_value(body, "token").value_or("")));
  // Control characters (line breaks above all) would end up in a header.
  if (address.empty() || token.empty() || has_control_char(address) || has_control_char(token))
    return queue(mhd, 400, kHtml, phone_result_page(t.lang, false));
  if (t.accepted_pair || t.shared->stop.load() || !t.tx.send(PhoneLinkPair{address, token}))
    return queue(mhd, 410, kPlain, "gone");
  t.accepted_pair = true;
  return queue(mhd, 200, kHtml, phone_result_page(t.lang, true));
}

Connection* connection_of(MHD_Connection* mhd) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Connection*>(info->socket_context) : nullptr;
}

// Called by the library with complete heads, then with the body in pieces,
// then once more when the whole body is in.
MHD_Result on_request(void* cls, MHD_Connection* mhd, const char* url, const char* method, const char* version,
                      const char* upload, std::size_t* upload_size, void** request) {
  auto& t = *static_cast<PageThread*>(cls);
  Connection* c = connection_of(mhd);
  if (!c) return MHD_NO;
  if (!*request) {
    *request = c;
    if (auto reply = answer_head(t, mhd, url, method, version)) return *reply;
    c->body.emplace();
    return MHD_YES;
  }
  if (!c->body) {  // answered from the head: the rest is not read
    *upload_size = 0;
    return MHD_YES;
  }
  if (*upload_size > 0) {
    c->body->append(upload, *upload_size);
    *upload_size = 0;
    return MHD_YES;
  }
  return answer_body(t, mhd, *c->body);
}

void drain_later(PageThread& t, int fd) {
  ::shutdown(fd, SHUT_WR);
  if (t.stopping || t.draining.size() >= kMaxDraining) {
    ::close(fd);
    return;
  }
  t.draining.push_back(Draining{fd, SteadyClock::now() + kDrainTime});
}

void on_connection(void* cls, MHD_Connection* mhd, void** context, MHD_ConnectionNotificationCode code) {
  auto& t = *static_cast<PageThread*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CONNECTION_FD);
    Connection& c = t.connections.emplace_back();
    c.mhd = mhd;
    c.fd = info ? info->connect_fd : -1;
    c.own_fd = c.fd >= 0 ? ::fcntl(c.fd, F_DUPFD_CLOEXEC, 0) : -1;
    c.accepted = SteadyClock::now();
    *context = &c;
    t.shared->connections.store(t.connections.size());
    // Full: the oldest connection still waiting for its answer makes room,
    // so that a crowd of idle clients cannot keep a new one out.
    if (t.connections.size() > t.limits.total) {
      for (Connection& old : t.connections) {
        if (&old != &c && !old.cut && !answered(old)) {
          cut(old);
          break;
        }
      }
    }
    return;
  }
  auto* c = static_cast<Connection*>(*context);
  if (!c) return;
  if (c->own_fd >= 0) {
    if (c->cut) {
      ::close(c->own_fd);
    } else {
      drain_later(t, c->own_fd);
    }
  }
  t.connections.remove_if([c](const Connection& x) { return &x == c; });
  t.shared->connections.store(t.connections.size());
  *context = nullptr;
}

void drain(PageThread& t) {
  const auto now = SteadyClock::now();
  std::erase_if(t.draining, [now](Draining& d) {
    char chunk[4096];
    while (d.read < kDrainBytes && now < d.until) {
      const ssize_t n = ::recv(d.fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        d.read += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
      break;  // the client closed too
    }
    ::close(d.fd);
    return true;
  });
}

// Connections past their whole-request deadline are cut; the time until the
// next deadline bounds the wait.
std::chrono::milliseconds cut_late(PageThread& t) {
  const auto now = SteadyClock::now();
  auto next = t.limits.wait;
  for (Connection& c : t.connections) {
    if (c.cut || answered(c)) continue;
    const auto due = c.accepted + t.limits.deadline;
    if (now >= due) {
      cut(c);
    } else {
      next = std::min(next, std::chrono::ceil<std::chrono::milliseconds>(due - now));
    }
  }
  return next;
}

void stop_listening(PageThread& t) {
  if (t.listen_fd < 0) return;
  MHD_quiesce_daemon(t.daemon);
  ::close(t.listen_fd);
  t.listen_fd = -1;
}

// Everything the page holds goes; the listener is ours, not the library's.
void PageThread::close_all() {
  stopping = true;
  if (daemon) {
    for (Connection& c : connections) answer_gone(c);
    MHD_quiesce_daemon(daemon);
    MHD_stop_daemon(daemon);
    daemon = nullptr;
  }
  for (const Connection& c : connections) {  // in case the library said no goodbye
    if (c.own_fd >= 0) ::close(c.own_fd);
  }
  connections.clear();
  if (listen_fd >= 0) ::close(listen_fd);
  listen_fd = -1;
  for (const Draining& d : draining) ::close(d.fd);
  draining.clear();
}

void serve_phone_link_page(PageThread& t) {
  std::optional<SteadyClock::time_point> closing_by;
  while (!t.shared->stop.load()) {
    if (t.accepted_pair && !closing_by) {
      // The page has done its work: no one else gets in, and requests still
      // coming in are gone; the accepted reply goes out first.
      stop_listening(t);
      for (Connection& c : t.connections) answer_gone(c);
      closing_by = SteadyClock::now() + kDrainTime;
    }
    if (closing_by && ((t.connections.empty() && t.draining.empty()) || SteadyClock::now() >= *closing_by)) break;
    auto wait = cut_late(t);
    drain(t);
    if (!t.draining.empty() || closing_by) wait = std::min(wait, std::chrono::milliseconds(20));
    MHD_run_wait(t.daemon, static_cast<std::int32_t>(std::max<std::int64_t>(wait.count(), 1)));
  }
  t.close_all();
}

// A literal path: the handler compares the target as it came.
std::size_t keep_escapes(void*, MHD_Connection*, char* s) { return std::strlen(s); }

std::string system_error() { return std::strerror(errno); }

}  // namespace

Result<std::unique_ptr<PhoneLinkSession>> PhoneLinkSession::start(std::string_view lan_address, UiLang lang,
                                                                  Instant now, const PhoneLinkLimits& limits) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  if (::inet_pton(AF_INET, std::string(lan_address).c_str(), &addr.sin_addr) != 1)
    return err("нет адреса в локальной сети");
  auto key = random_page_key();
  if (!key) return err("веб-страница: " + key.error());

  auto t = std::make_shared<PageThread>();
  t->listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (t->listen_fd < 0) return err("веб-страница: " + system_error());
  const int on = 1;
  ::setsockopt(t->listen_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(t->listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(t->listen_fd, static_cast<int>(limits.total)) != 0)
    return err("веб-страница: " + system_error());
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  if (::getsockname(t->listen_fd, reinterpret_cast<sockaddr*>(&bound), &len) != 0 || ntohs(bound.sin_port) == 0)
    return err("веб-страница: нет порта");

  std::unique_ptr<PhoneLinkSession> s(new PhoneLinkSession());
  s->shared_ = std::make_shared<Shared>();
  s->port_ = ntohs(bound.sin_port);
  s->path_ = "/" + *key;
  s->page_address_ = "http://" + std::string(lan_address) + ":" + std::to_string(s->port_) + s->path_;
  s->started_ = now;
  s->life_ = limits.life;
  auto [tx, rx] = make_channel<PhoneLinkPair>();
  s->rx_ = std::move(rx);

  t->path = s->path_;
  t->form_page = phone_form_page(lang);
  t->lang = lang;
  t->limits = limits;
  t->shared = s->shared_;
  t->tx = std::move(tx);
  const auto silence_s = std::chrono::ceil<std::chrono::seconds>(limits.silence).count();
  // The library's own loop is run by the page thread (no threads of its own).
  t->daemon = MHD_start_daemon(
      MHD_USE_EPOLL | MHD_USE_SUPPRESS_DATE_NO_CLOCK, 0, nullptr, nullptr, on_request, t.get(),
      MHD_OPTION_LISTEN_SOCKET, t->listen_fd,
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(limits.total + 1),
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.per_address,
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(std::max<long long>(silence_s, 1)),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
      MHD_OPTION_NOTIFY_CONNECTION, on_connection, t.get(),
      MHD_OPTION_UNESCAPE_CALLBACK, keep_escapes, nullptr,
      MHD_OPTION_END);
  if (!t->daemon) return err("веб-страница: " + system_error());

  const auto shared = s->shared_;
  if (!spawn_named("vtl-ha-link", [t, shared]() mutable {
        serve_phone_link_page(*t);
        t.reset();
        shared->ended.store(true);
      }))
    return err("веб-страница: " + system_error());
  return s;
}

PhoneLinkSession::~PhoneLinkSession() { stop(); }

void PhoneLinkSession::stop() {
  if (shared_) shared_->stop.store(true);
  rx_ = Receiver<PhoneLinkPair>();
}

bool PhoneLinkSession::thread_ended() const { return shared_ && shared_->ended.load(); }

std::size_t PhoneLinkSession::open_connections() const { return shared_ ? shared_->connections.load() : 0; }

PhoneLinkSession::Poll PhoneLinkSession::poll(Instant now) {
  if (now > started_ && now - started_ > life_) return Expired{};
  if (auto pair = rx_.try_recv()) return std::move(*pair);
  return Nothing{};
}

}  // namespace vtl
