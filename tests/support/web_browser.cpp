/*
 * Runs a headless Chromium and a chromedriver attached to it, and turns each step of a test into
 * one or more HTTP requests to the driver. The constructor keeps a strict order: the browser must
 * have published its DevTools port before a session can name it, and the session id is part of the
 * path of later page requests. All requests go through call(), which unwraps the reply or throws.
 * The string element() returns is the driver's reference, to be passed back to click(), type() and
 * the like.
 */
#include "support/web_browser.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "notifications/notification_rules.hpp"
#include "support/loopback_http.hpp"

// POSIX leaves this declaration to the program; spawn_logged passes it on so that the children
// inherit the environment.
extern char** environ;

namespace vtl::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The W3C name under which an element reference travels.
constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";

// The first hit in PATH order wins. Empty entries are skipped, so "/usr/bin::/bin" tries two
// folders and not the current one.
std::optional<fs::path> on_path(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// libcurl may deliver a reply in several pieces, so each is appended. Returning a number other
// than the bytes received would make it abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::optional<BrowserPrograms> find_browser() {
  auto chromium = on_path("chromium");
  auto driver = on_path("chromedriver");
  if (!chromium || !driver) return std::nullopt;
  return BrowserPrograms{*chromium, *driver};
}

namespace {

pid_t spawn_logged(const std::vector<std::string>& args, const fs::path& log) {
  // argv borrows the strings' buffers, so args must stay unchanged until posix_spawn returns; the
  // null pointer marks the end of the list.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order they were added: standard output is the log by now, and standard
  // error becomes a copy of it with the same file offset, so neither overwrites the other.
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so args[0] must be a usable path. It returns the error
  // number instead of setting errno.
  const int spawned = ::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

// Waits until the process is gone, then sets pid to -1 so that a second call does nothing. The
// guard matters: kill with -1 would signal every process the user may signal.
void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

// With WNOHANG waitpid gives 0 while the child runs. Once it has ended this call reaps it, and pid
// becomes -1 so that stop() cannot hit a process that got the same number later.
bool exited(pid_t& pid) {
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) != pid) return false;
  pid = -1;
  return true;
}

// What the browser printed that says why it stopped: its first fatal line,
// else its first error line, else its first line.
std::string first_error_line(const std::string& log) {
  std::stringstream lines(log);
  std::string first, error;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    if (line.find("FATAL") != std::string::npos) return line;
    if (first.empty()) first = line;
    if (error.empty() && (line.find("rror") != std::string::npos)) error = line;
  }
  if (!error.empty()) return error;
  return first.empty() ? "(it printed nothing)" : first;
}

}  // namespace

WebBrowser::WebBrowser(const BrowserPrograms& programs, int width, int height) {
  const fs::path profile = dir_ / "profile";
  const fs::path browser_log = dir_ / "chromium.log";
  try {
    // As root Chromium runs only without its sandbox; nothing else may
    // reach out to the network or wait for a first-run dialog.
    std::vector<std::string> args = {programs.chromium.string(), "--headless", "--disable-gpu", "--disable-quic",
                                     "--no-first-run", "--disable-background-networking",
                                     "--disable-component-update", "--disable-sync", "--no-proxy-server",
                                     "--remote-debugging-port=0", "--user-data-dir=" + profile.string()};
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("about:blank");
    browser_ = spawn_logged(args, browser_log);

    // The browser writes the port it listens on into its profile.
    std::string devtools_port;
    // With --remote-debugging-port=0 the browser picks the port itself. Its file may be absent or
    // empty at first, so it is opened anew every 50 ms, for up to 60 s; a browser that has exited
    // ends the wait at once.
    for (const auto until = std::chrono::steady_clock::now() + 60s; devtools_port.empty();) {
      if (exited(browser_)) throw std::runtime_error("chromium did not start: " + first_error_line(read_text(browser_log)));
      if (std::chrono::steady_clock::now() > until)
        throw std::runtime_error("chromium gave no DevTools port: " + first_error_line(read_text(browser_log)));
      std::ifstream in(profile / "DevToolsActivePort");
      std::string line;
      if (std::getline(in, line) && !line.empty() && in) devtools_port = line;
      else std::this_thread::sleep_for(50ms);
    }

    const int port = closed_loopback_port();
    base_ = "http://127.0.0.1:" + std::to_string(port);
    const fs::path log = dir_ / "chromedriver.log";
    driver_ = spawn_logged({programs.chromedriver.string(), "--port=" + std::to_string(port)}, log);
    // Up when its status says so; a driver that exited says why in its log.
    const auto until = std::chrono::steady_clock::now() + 30s;
    for (;;) {
      if (exited(driver_)) throw std::runtime_error("chromedriver exited: " + read_text(log));
      try {
        // Until the driver listens, call() throws; that is swallowed and tried again until 30 s
        // have passed, when the last error goes out to the caller.
        if (call("GET", "/status").value("ready", false)) break;
      } catch (const std::runtime_error&) {
        if (std::chrono::steady_clock::now() > until) throw;
      }
      std::this_thread::sleep_for(50ms);
    }
    nlohmann::json options = {{"debuggerAddress", "127.0.0.1:" + devtools_port}};
    const nlohmann::json caps = {
        {"capabilities", {{"alwaysMatch", {{"browserName", "chrome"}, {"goog:chromeOptions", options}}}}}};
    // From here on session_ is not empty, which tells the destructor that there is a session to
    // delete.
    session_ = call("POST", "/session", caps).at("sessionId").get<std::string>();
    // A phone: its screen size and density, the page's viewport meta
    // honoured, touch input.
    const std::string cdp = "/session/" + session_ + "/goog/cdp/execute";
    // Width and height are CSS pixels; with a scale of 3, a width of 390 gives a screenshot 1170
    // pixels wide.
    call("POST", cdp,
         {{"cmd", "Emulation.setDeviceMetricsOverride"},
          {"params", {{"width", width}, {"height", height}, {"deviceScaleFactor", 3}, {"mobile", true}}}});
    call("POST", cdp, {{"cmd", "Emulation.setTouchEmulationEnabled"}, {"params", {{"enabled", true}}}});
  } catch (...) {
    // The destructor does not run when a constructor throws, so both processes are stopped here.
    // One that was not started still has pid -1 and is passed over.
    stop(driver_);
    stop(browser_);
    throw;
  }
}

WebBrowser::~WebBrowser() {
  if (!session_.empty()) {
    // An exception leaving a destructor would end the test program, so a failed request is dropped
    // here.
    try {
      call("DELETE", "/session/" + session_);
    } catch (const std::runtime_error&) {
      // The driver and the browser are stopped below either way.
    }
  }
  stop(driver_);
  stop(browser_);
}

nlohmann::json WebBrowser::call(const char* method, const std::string& path, const nlohmann::json& body) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw std::runtime_error("curl_easy_init failed");
  const std::string url = base_ + path;
  // The default null body is sent as nothing at all, which differs from the empty object "{}" that
  // back(), clear() and click() pass.
  const std::string sent = body.is_null() ? "" : body.dump();
  std::string reply;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method);
  // Loopback only, never through a proxy from the environment.
  curl_easy_setopt(curl.get(), CURLOPT_PROXY, "");
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  if (std::string_view(method) != "GET" && std::string_view(method) != "DELETE") {
    // libcurl keeps only the pointer, so sent must live until curl_easy_perform is done; the
    // header list is likewise freed only after it.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, sent.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(sent.size()));
  }
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 90L);
  const CURLcode code = curl_easy_perform(curl.get());
  curl_slist_free_all(headers);
  const std::string what = std::string(method) + " " + path;
  if (code != CURLE_OK) throw std::runtime_error(what + ": " + curl_easy_strerror(code));
  // Parsing without exceptions gives a discarded value for bad JSON, so that case too ends in a
  // runtime_error with the start of the reply.
  auto json = nlohmann::json::parse(reply, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("value"))
    throw std::runtime_error(what + ": not a WebDriver reply: " + reply.substr(0, 300));
  nlohmann::json value = json["value"];
  // WebDriver puts results and failures alike under "value"; an "error" member tells them apart,
  // so the HTTP status is not looked at.
  if (value.is_object() && value.contains("error"))
    throw std::runtime_error(what + ": " + value["error"].get<std::string>() + ": " +
                             value.value("message", std::string()).substr(0, 500));
  return value;
}

void WebBrowser::open(const std::string& url) { call("POST", "/session/" + session_ + "/url", {{"url", url}}); }

// WebDriver expects a JSON object with each POST, even when there is nothing to say.
void WebBrowser::back() { call("POST", "/session/" + session_ + "/back", nlohmann::json::object()); }

std::string WebBrowser::title() { return call("GET", "/session/" + session_ + "/title").get<std::string>(); }

std::string WebBrowser::element(const std::string& css) {
  const auto found =
      call("POST", "/session/" + session_ + "/element", {{"using", "css selector"}, {"value", css}});
  if (!found.is_object() || !found.contains(kElementKey))
    throw std::runtime_error(css + ": no element in " + found.dump());
  return found[kElementKey].get<std::string>();
}

void WebBrowser::clear(const std::string& element) {
  call("POST", "/session/" + session_ + "/element/" + element + "/clear", nlohmann::json::object());
}

void WebBrowser::type(const std::string& element, const std::string& text) {
  call("POST", "/session/" + session_ + "/element/" + element + "/value", {{"text", text}});
}

void WebBrowser::click(const std::string& element) {
  call("POST", "/session/" + session_ + "/element/" + element + "/click", nlohmann::json::object());
}

// Strings come back bare, other values as JSON text: true gives "true", 12 gives "12" and a
// missing property "null".
std::string WebBrowser::property(const std::string& element, const std::string& name) {
  const auto value = call("GET", "/session/" + session_ + "/element/" + element + "/property/" + name);
  return value.is_string() ? value.get<std::string>() : value.dump();
}

nlohmann::json WebBrowser::script(const std::string& body) {
  return call("POST", "/session/" + session_ + "/execute/sync", {{"script", body}, {"args", nlohmann::json::array()}});
}

int WebBrowser::status() {
  // The script runs as a function body, so without its return the value would be null and
  // get<int>() would throw.
  return script("return performance.getEntriesByType('navigation')[0].responseStatus;").get<int>();
}

// The title is compared before the clock is read, so a page that is already right succeeds at
// once. Errors from title() pass through.
bool WebBrowser::wait_for_title(const std::string& expected) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (title() != expected) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

void WebBrowser::screenshot(const fs::path& png) {
  // The driver sends the PNG as Base64 text, so it is decoded and then written in binary mode.
  const auto bytes = decode_lenient_base64(call("GET", "/session/" + session_ + "/screenshot").get<std::string>());
  if (!bytes) throw std::runtime_error("screenshot: not Base64");
  std::ofstream(png, std::ios::binary) << *bytes;
}

}  // namespace vtl::test
