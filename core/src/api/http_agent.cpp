#include "api/http_agent.hpp"

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>

#include "api/curl_limits.hpp"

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


// Connections, DNS answers and TLS sessions outlive the easy handle that
// made them, so a request of any agent, or of a client made a moment ago,
// reuses what an earlier one opened. Every request still gets a fresh easy
// handle: a reused one carries state from the last reply into the next
// (libcurl before 8.1 kept a pointer to a freed header, which a reply
// starting with a folded header line then wrote through).
class SharedCache {
 public:
  SharedCache() : share_(curl_share_init()) {
    if (!share_) return;
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &SharedCache::lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &SharedCache::unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~SharedCache() {
    if (share_) curl_share_cleanup(share_);
  }
  SharedCache(const SharedCache&) = delete;
  SharedCache& operator=(const SharedCache&) = delete;
  CURLSH* handle() const { return share_; }

 private:
  std::mutex& mutex_of(curl_lock_data data) {
    const auto i = static_cast<std::size_t>(data);
    return i < locks_.size() ? locks_[i] : locks_[0];
  }
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<SharedCache*>(user)->mutex_of(data).lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<SharedCache*>(user)->mutex_of(data).unlock();
  }

  CURLSH* share_;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

// libcurl does not support one connection cache in use by several threads
// at once (its own locks cover the cache's lists, not the connections), so
// a cache serves one request at a time: a request takes an idle one, or a
// new one when all are busy, and puts it back when done. Process-wide and
// never destroyed: detached job threads may still be in a request at exit.
class CachePool {
 public:
  std::unique_ptr<SharedCache> take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        auto cache = std::move(idle_.back());
        idle_.pop_back();
        return cache;
      }
    }
    return std::make_unique<SharedCache>();
  }
  void give_back(std::unique_ptr<SharedCache> cache) {
    {
      std::lock_guard lock(mutex_);
      // More than this only after a burst of parallel requests.
      if (idle_.size() < 8) {
        idle_.push_back(std::move(cache));
        return;
      }
    }
    // Closes its connections, outside the lock.
    cache.reset();
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<SharedCache>> idle_;
};

CachePool& cache_pool() {
  static CachePool& pool = *new CachePool;
  return pool;
}

struct CacheLease {
  std::unique_ptr<SharedCache> cache = cache_pool().take();
  ~CacheLease() { cache_pool().give_back(std::move(cache)); }
};

}  // namespace

bool is_time_out(int curl_code) { return curl_code == CURLE_OPERATION_TIMEDOUT; }

bool is_no_connection(int curl_code) {
  switch (curl_code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return true;
    default:
      return false;
  }
}

bool is_never_sent(int curl_code) {
  switch (curl_code) {
    // Refused before the exchange began.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_NOT_BUILT_IN:
    case CURLE_UNKNOWN_OPTION:
    // Before the connection.
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    // In the TLS handshake, which comes before the request.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return true;
    default:
      return false;
  }
}

HttpAgent::HttpAgent(std::chrono::milliseconds limit) : limit_(limit) {}

std::chrono::milliseconds HttpAgent::limit() const { return limit_; }

HttpReply HttpAgent::perform(const HttpRequest& request) const {
  HttpReply reply;
  global_init();
  // Declared first: the easy handle must be gone before its cache goes back.
  CacheLease lease;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
  CURL* curl = handle.get();
  if (!curl) {
    reply.error = "cannot create an HTTP handle";
    return reply;
  }
  if (lease.cache->handle()) curl_easy_setopt(curl, CURLOPT_SHARE, lease.cache->handle());
  Exchange ex{curl, &request, &reply};
  char errbuf[CURL_ERROR_SIZE] = {0};

  std::vector<CurlLimit> limits = {{CURLOPT_FOLLOWLOCATION, request.max_redirects > 0 ? 1 : 0},
                                    {CURLOPT_TIMEOUT_MS, static_cast<curl_off_t>(limit_.count())}};
  if (request.max_redirects > 0) {
    const bool secure = request.url.starts_with("https://");
    limits.push_back({CURLOPT_MAXREDIRS, request.max_redirects});
    limits.push_back({CURLOPT_REDIR_PROTOCOLS_STR, 0, secure ? "https" : "http,https"});
  }
  if (!request.ca_file.empty()) limits.push_back({CURLOPT_CAINFO, 0, request.ca_file.c_str()});
  // A declared length over the cap is refused before any body is read.
  if (!request.on_data) limits.push_back({CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body)});
  if (const CURLcode refused = apply_curl_limits(curl, limits, request.set_limit); refused != CURLE_OK) {
    reply.error = curl_easy_strerror(refused);
    reply.curl_code = refused;
    return reply;
  }
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ex);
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
    if (reply.failed()) {
      reply.curl_code = rc;
      reply.body.clear();
    }
  } else if (reply.status == 0) {
    // Bytes without a status line: libcurl takes them for a success, yet
    // nothing answered the request.
    reply.error = kNoAnswerText;
    reply.body.clear();
  }

  curl_slist_free_all(headers);
  return reply;
}

}  // namespace vtl
