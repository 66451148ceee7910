/*
 * Translates between input codes, button bits and display names, and turns host text into socket
 * addresses. The two code tables are separate, so a code can have a name without a bit, as 312
 * does. Both address functions share one getaddrinfo wrapper and differ in the flags they pass. No
 * state is kept between calls.
 */
#include "input/input_messages.hpp"

#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

namespace vtl {

// The text travels in the device field. apply_key recognises the notice by kind Keys with code 0
// and does not look at the -1.
DeviceEvent reader_notice_event(std::string text) {
  return DeviceEvent{DeviceEvent::Key{DeviceKind::Keys, 0, -1, std::move(text)}};
}

// The trigger codes 312 and 313 have no bit here because apply_key writes them to lt and rt.
std::uint32_t button_bit_for_code(std::uint16_t code) {
  switch (code) {
    case 304: return pad_button::A;
    case 305: return pad_button::B;
    case 307: return pad_button::X;
    case 308: return pad_button::Y;
    case 310: return pad_button::LB;
    case 311: return pad_button::RB;
    case 314: return pad_button::View;
    case 315: return pad_button::Menu;
    case 316: return pad_button::Steam;
    case 317: return pad_button::L3;
    case 318: return pad_button::R3;
    case 544: return pad_button::DpadUp;
    case 545: return pad_button::DpadDown;
    case 546: return pad_button::DpadLeft;
    case 547: return pad_button::DpadRight;
    default: return 0;
  }
}

// The socket structures hold the port in network byte order, hence ntohs. A default-constructed
// address belongs to neither family and gives 0.
std::uint16_t SocketAddress::port() const {
  if (family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(storage).sin_port);
  if (family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(storage).sin6_port);
  return 0;
}

// Only the first len bytes count, but within them port and IPv6 scope id take part. Two empty
// addresses are equal.
bool SocketAddress::operator==(const SocketAddress& o) const {
  return len == o.len && std::memcmp(&storage, &o.storage, len) == 0;
}

namespace {
// The first address getaddrinfo gives for a host and port.
std::optional<SocketAddress> first_address(const std::string& host, std::uint16_t port, int flags) {
  if (host.empty()) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  // The service is already a decimal number, so AI_NUMERICSERV avoids a service name lookup.
  hints.ai_flags = flags | AI_NUMERICSERV;
  addrinfo* res = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res) return std::nullopt;
  SocketAddress out;
  // An address too large for the storage leaves len at 0, which becomes nullopt once the list is
  // freed.
  if (res->ai_addrlen <= sizeof(out.storage)) {
    std::memcpy(&out.storage, res->ai_addr, res->ai_addrlen);
    out.len = static_cast<socklen_t>(res->ai_addrlen);
  }
  freeaddrinfo(res);
  if (out.len == 0) return std::nullopt;
  return out;
}
}  // namespace

std::optional<SocketAddress> literal_socket_address(const std::string& host, std::uint16_t port) {
  std::string h = host;
  // getaddrinfo takes no brackets, so "[::1]" becomes "::1". "[]" becomes empty and is refused by
  // first_address.
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  return first_address(h, port, AI_NUMERICHOST);
}

std::optional<SocketAddress> resolve_socket_address(const std::string& host, std::uint16_t port) {
  // Trying the literal form first spares numeric hosts the blocking lookup.
  if (auto literal = literal_socket_address(host, port)) return literal;
  return first_address(host, port, 0);
}

std::string control_name(std::uint16_t code) {
  switch (code) {
    case 1: return "Esc";
    case 14: return "Backspace";
    case 15: return "Tab";
    case 28: return "Enter";
    case 57: return "Space";
    case 103: return "\u2191";
    case 105: return "\u2190";
    case 106: return "\u2192";
    case 108: return "\u2193";
    case 113: return "Mute";
    case 114: return "Volume \u2212";
    case 115: return "Volume +";
    case 116: return "Power";
    case 125: return "Super";
    case 272: return "Left click";
    case 273: return "Right click";
    case 289: return "L-pad";
    case 290: return "R-pad";
    case 294: return "QAM";
    case 304: return "A";
    case 305: return "B";
    case 307: return "X";
    case 308: return "Y";
    case 310: return "LB";
    case 311: return "RB";
    case 312: return "LT";
    case 313: return "RT";
    case 314: return "View";
    case 315: return "Menu";
    case 316: return "Steam";
    case 317: return "L3";
    case 318: return "R3";
    case 330: return "Touch";
    case 544: return "D-pad \u2191";
    case 545: return "D-pad \u2193";
    case 546: return "D-pad \u2190";
    case 547: return "D-pad \u2192";
    case 704: return "L4";
    case 705: return "R4";
    case 706: return "L5";
    case 707: return "R5";
    default: return "KEY_" + std::to_string(code);
  }
}

}  // namespace vtl
