#include "shell/updater/https_fetch.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace pelkrow {

namespace {

struct Sink {
  std::string body;
  std::size_t max_bytes = 0;
  bool too_big = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (sink->body.size() + n > sink->max_bytes) {
    sink->too_big = true;
    return 0;  // ends the transfer with a write error
  }
  sink->body.append(data, n);
  return n;
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

FetchResult https_get(const std::string& url, const FetchLimits& limits, const FetchTrust& trust,
                      const std::string& user_agent) {
  global_init();
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) return {std::nullopt, "the transfer library did not start"};
  CURL* c = curl.get();
  Sink sink;
  sink.max_bytes = limits.max_bytes;
  char error_text[CURL_ERROR_SIZE] = {};
  std::unique_ptr<curl_slist, ListDeleter> connect_to;
  for (const auto& rule : trust.connect_to)
    connect_to.reset(curl_slist_append(connect_to.release(), rule.c_str()));

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent.c_str());
  if (!trust.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, trust.ca_file.c_str());
  if (connect_to) curl_easy_setopt(c, CURLOPT_CONNECT_TO, connect_to.get());

  const CURLcode code = curl_easy_perform(c);
  if (sink.too_big || code == CURLE_FILESIZE_EXCEEDED)
    return {std::nullopt, url + ": the answer is larger than " + std::to_string(limits.max_bytes) + " bytes"};
  if (code != CURLE_OK) {
    std::string detail = error_text[0] ? error_text : curl_easy_strerror(code);
    return {std::nullopt, url + ": " + detail};
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return {std::nullopt, url + ": the server answered " + std::to_string(status)};
  return {std::move(sink.body), {}};
}

}  // namespace pelkrow
