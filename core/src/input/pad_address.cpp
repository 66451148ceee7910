/*
 * Cuts an address text down to a host and a stream port, and reads hexadecimal pad ids. Trailing
 * slashes, scheme and path go first, so that the port is the last thing left after the host.
 */
#include "input/pad_address.hpp"

#include "util/text.hpp"

namespace vtl {

namespace {

// A decimal port 0..65535, "+" allowed in front, nothing else.
std::optional<std::uint32_t> valid_port(std::string_view text) {
  auto value = parse_unsigned(text, 10);
  if (!value || *value > 65535) return std::nullopt;
  return value;
}

// Port 8080 gives 8081. The cap at 65535 keeps the sum from wrapping to 0 in 16 bits.
std::uint16_t stream_port(std::optional<std::uint32_t> api_port) {
  if (!api_port) return 47831;
  return static_cast<std::uint16_t>(*api_port == 65535 ? 65535 : *api_port + 1);
}

}  // namespace

std::optional<StreamEndpoint> pad_stream_endpoint(std::string_view address) {
  std::string_view rest = trim(address);
  while (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.starts_with("http://"))
    rest.remove_prefix(7);
  else if (rest.starts_with("https://"))
    rest.remove_prefix(8);
  rest = rest.substr(0, rest.find('/'));
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    std::optional<std::uint32_t> port;
    // An unusable port after the bracket falls back to the default instead of failing.
    if (close + 1 < rest.size() && rest[close + 1] == ':') port = valid_port(rest.substr(close + 2));
    return StreamEndpoint{std::string(rest.substr(1, close - 1)), stream_port(port)};
  }
  if (const auto colon = rest.rfind(':'); colon != std::string_view::npos)
    if (auto port = valid_port(rest.substr(colon + 1)))
      return StreamEndpoint{std::string(rest.substr(0, colon)), stream_port(port)};
  return StreamEndpoint{std::string(rest), stream_port(std::nullopt)};
}

std::optional<std::uint32_t> pad_number(std::string_view id) { return parse_unsigned(id, 16); }

}  // namespace vtl
