#pragma once
// A real browser for pages the deck serves: Debian's headless Chromium,
// driven through chromedriver's WebDriver HTTP API (chromedriver speaks the
// DevTools protocol to the browser; we send it plain JSON requests over
// loopback). We start the browser ourselves and hand chromedriver its
// DevTools address as 127.0.0.1, so nothing depends on the resolver knowing
// "localhost". Everything a step cannot do throws std::runtime_error with
// chromedriver's own message, or the browser's when it does not start.
#include <sys/types.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_env.hpp"

namespace vtl::test {

struct BrowserPrograms {
  std::filesystem::path chromium;
  std::filesystem::path chromedriver;
};
// Both programs from PATH; none when either is missing.
std::optional<BrowserPrograms> find_browser();

class WebBrowser {
 public:
  // A fresh profile and a phone's screen: a `width` × `height` CSS px
  // viewport that honours the page's viewport meta, touch, 3 px a px.
  WebBrowser(const BrowserPrograms& programs, int width, int height);
  ~WebBrowser();
  WebBrowser(const WebBrowser&) = delete;
  WebBrowser& operator=(const WebBrowser&) = delete;

  void open(const std::string& url);
  void back();
  std::string title();
  // The first element matching a CSS selector; throws when there is none.
  std::string element(const std::string& css);
  void clear(const std::string& element);
  // Key presses into the element, as a keyboard would type them.
  void type(const std::string& element, const std::string& text);
  void click(const std::string& element);
  std::string property(const std::string& element, const std::string& name);
  // The value a script returns (run as a function body in the page).
  nlohmann::json script(const std::string& body);
  // The HTTP status of the page now shown.
  int status();
  // Waits until the page shown has this title; false after 30 s.
  bool wait_for_title(const std::string& expected);
  // What the browser shows now, as a PNG file.
  void screenshot(const std::filesystem::path& png);

 private:
  nlohmann::json call(const char* method, const std::string& path, const nlohmann::json& body = nullptr);

  TempDir dir_;
  pid_t browser_ = -1;
  pid_t driver_ = -1;
  std::string base_;
  std::string session_;
};

}  // namespace vtl::test
