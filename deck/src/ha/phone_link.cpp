#include "ha/phone_link.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ha/phone_page.hpp"
#include "util/text.hpp"

namespace vtl {

struct PhoneLinkSession::Shared {
  std::atomic<bool> stop{false};
  std::atomic<bool> ended{false};
};

namespace {

using SteadyClock = std::chrono::steady_clock;

struct PageThread {
  int listen_fd = -1;
  std::string path;
  std::string form_page;
  UiLang lang = UiLang::English;
  PhoneLinkLimits limits;
  std::shared_ptr<PhoneLinkSession::Shared> shared;
  Sender<PhoneLinkPair> tx;
};

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    default: return "Error";
  }
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the phone went away: nothing to do
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void reply(int fd, int status, std::string_view content_type, std::string_view body, bool no_store = false) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
  if (!content_type.empty()) out += "Content-Type: " + std::string(content_type) + "\r\n";
  if (no_store) out += "Cache-Control: no-store\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  out += body;
  send_all(fd, out);
}

constexpr const char* kPlain = "text/plain; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";

enum class ReadOutcome { Data, Closed, Silent, Stopped };

// Waits for more bytes in steps of `limits.wait`, so that the stop flag is
// seen in time; gives up once the phone has been silent for `limits.silence`.
ReadOutcome read_more(int fd, std::string& buffer, const PageThread& t) {
  const auto silent_at = SteadyClock::now() + t.limits.silence;
  while (true) {
    if (t.shared->stop.load()) return ReadOutcome::Stopped;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(silent_at - SteadyClock::now());
    if (left.count() <= 0) return ReadOutcome::Silent;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min(left, t.limits.wait).count()));
    if (ready < 0 && errno != EINTR) return ReadOutcome::Closed;
    if (ready <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ReadOutcome::Closed;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return ReadOutcome::Data;
  }
}

// Lets the phone read our reply before the socket goes: a close with unread
// input would reset the connection and could swallow the reply.
void close_gently(int fd, const PageThread& t) {
  ::shutdown(fd, SHUT_WR);
  const auto until = SteadyClock::now() + std::chrono::milliseconds(500);
  std::size_t drained = 0;
  while (drained < 64 * 1024 && SteadyClock::now() < until && !t.shared->stop.load()) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    drained += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// One connection, one request. True when the page thread should end.
bool handle_connection(int fd, PageThread& t) {
  std::string buffer;
  HeadParse parsed;
  // A request still coming in when the page stops learns that it is gone.
  while ((parsed = parse_phone_request_head(buffer)).state == HeadState::NeedMore) {
    const ReadOutcome r = read_more(fd, buffer, t);
    if (r == ReadOutcome::Stopped) {
      reply(fd, 410, kPlain, "gone");
      return true;
    }
    if (r != ReadOutcome::Data) return false;
  }
  if (parsed.state == HeadState::TooLarge) {
    reply(fd, 413, "", "");
    return false;
  }
  if (parsed.state == HeadState::Bad) {
    reply(fd, 400, "", "");
    return false;
  }
  const PhoneRequestHead& head = parsed.head;
  const std::string_view target = head.target;
  if (target.substr(0, target.find('?')) != t.path) {
    reply(fd, 404, kPlain, "not found");
    return false;
  }
  if (head.method == "GET") {
    reply(fd, 200, kHtml, t.form_page, true);
    return false;
  }
  if (head.method != "POST") {
    reply(fd, 405, kPlain, "method");
    return false;
  }
  if (head.chunked) {
    reply(fd, 400, kPlain, "body: a chunked body is not read");
    return false;
  }
  if (head.content_length > kPhoneBodyLimit) {
    reply(fd, 413, "", "");
    return false;
  }
  if (head.expect_continue) send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n");
  while (buffer.size() < head.head_size + head.content_length) {
    const ReadOutcome r = read_more(fd, buffer, t);
    if (r == ReadOutcome::Stopped) {
      reply(fd, 410, kPlain, "gone");
      return true;
    }
    if (r == ReadOutcome::Silent) return false;
    if (r == ReadOutcome::Closed) {
      reply(fd, 400, kPlain, "body: the connection closed before the whole body came");
      return false;
    }
  }
  const std::string_view body = std::string_view(buffer).substr(head.head_size, head.content_length);
  if (!is_valid_utf8(body)) {
    reply(fd, 400, kPlain, "body: stream did not contain valid UTF-8");
    return false;
  }
  const std::string address(trim(form_value(body, "address").value_or("")));
  const std::string token(trim(form_value(body, "token").value_or("")));
  // Control characters (line breaks above all) would end up in a header.
  if (address.empty() || token.empty() || has_control_char(address) || has_control_char(token)) {
    reply(fd, 400, kHtml, phone_result_page(t.lang, false));
    return false;
  }
  if (t.shared->stop.load() || !t.tx.send(PhoneLinkPair{address, token})) {
    reply(fd, 410, kPlain, "gone");
    return true;
  }
  reply(fd, 200, kHtml, phone_result_page(t.lang, true));
  return true;
}

void serve_phone_link_page(PageThread t) {
  while (!t.shared->stop.load()) {
    pollfd p{t.listen_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(t.limits.wait.count())) <= 0) continue;
    const int fd = ::accept4(t.listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    timeval send_limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
    const bool end = handle_connection(fd, t);
    close_gently(fd, t);
    if (end) break;
  }
  ::close(t.listen_fd);
  t.shared->ended.store(true);
}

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

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return err("веб-страница: " + system_error());
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    std::string e = system_error();
    ::close(fd);
    return err("веб-страница: " + e);
  }
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) != 0 || ntohs(bound.sin_port) == 0) {
    ::close(fd);
    return err("веб-страница: нет порта");
  }

  std::unique_ptr<PhoneLinkSession> s(new PhoneLinkSession());
  s->shared_ = std::make_shared<Shared>();
  s->port_ = ntohs(bound.sin_port);
  s->path_ = "/" + *key;
  s->page_address_ = "http://" + std::string(lan_address) + ":" + std::to_string(s->port_) + s->path_;
  s->started_ = now;
  s->life_ = limits.life;
  auto [tx, rx] = make_channel<PhoneLinkPair>();
  s->rx_ = std::move(rx);

  PageThread t{fd, s->path_, phone_form_page(lang), lang, limits, s->shared_, std::move(tx)};
  if (!spawn_named("vtl-ha-link", [t = std::move(t)]() mutable { serve_phone_link_page(std::move(t)); })) {
    ::close(fd);
    return err("веб-страница: " + system_error());
  }
  return s;
}

PhoneLinkSession::~PhoneLinkSession() { stop(); }

void PhoneLinkSession::stop() {
  if (shared_) shared_->stop.store(true);
  rx_ = Receiver<PhoneLinkPair>();
}

bool PhoneLinkSession::thread_ended() const { return shared_ && shared_->ended.load(); }

PhoneLinkSession::Poll PhoneLinkSession::poll(Instant now) {
  if (now > started_ && now - started_ > life_) return Expired{};
  if (auto pair = rx_.try_recv()) return std::move(*pair);
  return Nothing{};
}

}  // namespace vtl
