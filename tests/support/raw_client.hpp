#pragma once
// A bare TCP client for servers on 127.0.0.1 that the tests talk to byte by
// byte: raw requests, raw replies.
#include <chrono>
#include <string>

namespace vtl::test {

// A connection to 127.0.0.1:port, made from `from` (another of loopback's
// addresses) when given; -1 when refused.
int connect_loopback(int port, const char* from = nullptr);
// Everything the server sends until it closes or `limit` passes.
std::string read_until_close(int fd, std::chrono::milliseconds limit = std::chrono::seconds(3));
// A form POST of `body` to `path`, as a browser sends it.
std::string form_post(const std::string& path, const std::string& body);
// One raw exchange; "" when nobody answers.
std::string raw_exchange(int port, const std::string& bytes, const char* from = nullptr);

}  // namespace vtl::test
