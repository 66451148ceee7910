#include "api/http_agent.hpp"

#include <curl/curl.h>

#include <mutex>

namespace vtl {

const char* const kUserAgent = "vantilane/" VTL_VERSION;

namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string too_large_text(std::size_t cap) {
  return "reply body larger than " + std::to_string(cap / (1024 * 1024)) + " MiB";
}

struct Exchange {
  CURL* curl;
  const HttpRequest* request;
  HttpReply* reply;
  bool too_large = false;
  bool consumer_stopped = false;
  bool streaming_ok = false;  // status checked once, 200 while streaming
  bool status_checked = false;
};

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto& ex = *static_cast<Exchange*>(user);
  const size_t n = size * count;
  std::string_view chunk(data, n);
  if (ex.request->on_data) {
    if (!ex.status_checked) {
      long code = 0;
      curl_easy_getinfo(ex.curl, CURLINFO_RESPONSE_CODE, &code);
      ex.streaming_ok = code == 200;
      ex.status_checked = true;
    }
    if (ex.streaming_ok) {
      if (!ex.request->on_data(chunk)) {
        ex.consumer_stopped = true;
        return 0;
      }
      return n;
    }
  }
  if (ex.reply->body.size() + n > ex.request->max_body) {
    ex.too_large = true;
    return 0;
  }
  ex.reply->body.append(chunk);
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& ex = *static_cast<Exchange*>(user);
  return ex.request->stop && ex.request->stop->load() ? 1 : 0;
}

}  // namespace

struct HttpAgent::Pool {
  std::chrono::milliseconds limit;
  std::mutex mutex;
  std::vector<CURL*> idle;

  ~Pool() {
    for (CURL* c : idle) curl_easy_cleanup(c);
  }
  CURL* take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        CURL* c = idle.back();
        idle.pop_back();
        return c;
      }
    }
    global_init();
    return curl_easy_init();
  }
  void give_back(CURL* c) {
    // Reset keeps the handle's connection cache, which is the point of reuse.
    curl_easy_reset(c);
    std::lock_guard lock(mutex);
    if (idle.size() < 4) {
      idle.push_back(c);
      return;
    }
    curl_easy_cleanup(c);
  }
};

HttpAgent::HttpAgent(std::chrono::milliseconds limit) : pool_(std::make_shared<Pool>()) {
  pool_->limit = limit;
}

std::chrono::milliseconds HttpAgent::limit() const { return pool_->limit; }

HttpReply HttpAgent::perform(const HttpRequest& request) const {
  HttpReply reply;
  CURL* curl = pool_->take();
  if (!curl) {
    reply.error = "cannot create an HTTP handle";
    return reply;
  }
  Exchange ex{curl, &request, &reply};
  char errbuf[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (request.max_redirects > 0) {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
    const bool secure = request.url.starts_with("https://");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  } else {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  }
  if (!request.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(pool_->limit.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ex);
  if (!request.on_data) {
    // A declared length over the cap is refused before any body is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body));
  }
  if (request.stop) {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &ex);
  }

  curl_slist* headers = nullptr;
  for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  // Without this curl waits for a "100 Continue" before larger bodies.
  headers = curl_slist_append(headers, "Expect:");
  const bool with_body = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
  std::string content_type;
  if (request.body && !request.content_type.empty()) {
    content_type = "Content-Type: " + request.content_type;
    headers = curl_slist_append(headers, content_type.c_str());
  } else if (with_body) {
    // Without this curl labels every body as a form.
    headers = curl_slist_append(headers, "Content-Type:");
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  if (with_body) {
    static const std::string kNoBody;
    const std::string& body = request.body ? *request.body : kNoBody;
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    if (request.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method == "DELETE") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
  } else if (request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }

  const CURLcode rc = curl_easy_perform(curl);
  long code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  reply.status = code > 0 && code <= 0xFFFF ? static_cast<std::uint16_t>(code) : 0;

  if (rc != CURLE_OK) {
    if (ex.consumer_stopped || rc == CURLE_ABORTED_BY_CALLBACK) {
      reply.stopped = true;
    } else if (ex.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
      reply.error = too_large_text(request.max_body);
    } else {
      reply.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    }
    if (reply.failed()) reply.body.clear();
  }

  curl_slist_free_all(headers);
  pool_->give_back(curl);
  return reply;
}

}  // namespace vtl
