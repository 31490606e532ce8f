/*
 * Downloads a small resource over HTTPS into memory with a libcurl that is loaded on first use.
 * https_get obtains the function table from curl(), applies its options one by one, runs the
 * transfer and then checks size, result, final address and status in that order. During the
 * transfer libcurl hands each chunk to on_data, which fills the Sink and stops once the limit
 * would be passed. Every failure comes back as an error text without a body.
 */
#include "shell/updater/https_fetch.hpp"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>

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
  // The chunk that would cross the limit is dropped whole. With a limit of 65536 and 65000 bytes
  // held, a chunk of 536 still fits, while one of 600 ends the transfer.
  if (sink->body.size() + n > sink->max_bytes) {
    sink->too_big = true;
    return 0;  // ends the transfer with a write error
  }
  sink->body.append(data, n);
  return n;
}

// libcurl brings some twenty libraries (OpenSSL, GnuTLS, LDAP, SSH and what
// they need) whose loading and relocation cost every start of the program
// 10-15 ms and 1.5 MiB, while most runs never fetch. It is loaded at the first
// fetch instead, once for the process.
struct Curl {
  // decltype takes the pointer types from curl's header without using the functions themselves, so
  // the program needs no link to the library.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// Fn is deduced from the field passed in, so each symbol is cast to the type its field declares.
template <class Fn>
bool find(void* library, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(dlsym(library, name));
  return fn != nullptr;
}

// Null when the library cannot be loaded; the fetch then fails with a message.
const Curl* curl() {
  // A function-local static is initialised once even when several threads fetch at the same time;
  // the others wait. A failed load is remembered too and is not tried again in this process.
  static const Curl* loaded = []() -> const Curl* {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    // Static, so that the returned pointer stays valid after the lambda ends.
    static Curl api;
    if (!find(library, "curl_global_init", api.global_init) ||
        !find(library, "curl_easy_init", api.easy_init) ||
        !find(library, "curl_easy_setopt", api.easy_setopt) ||
        !find(library, "curl_easy_perform", api.easy_perform) ||
        !find(library, "curl_easy_getinfo", api.easy_getinfo) ||
        !find(library, "curl_easy_strerror", api.easy_strerror) ||
        !find(library, "curl_easy_cleanup", api.easy_cleanup) ||
        !find(library, "curl_slist_append", api.slist_append) ||
        !find(library, "curl_slist_free_all", api.slist_free_all))
      return nullptr;
    // Runs inside the one-time initialisation, so it has finished before any caller can create a
    // handle.
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &api;
  }();
  return loaded;
}

bool is_https_address(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}

// curl() cannot be null here, since a handle exists only after the library was loaded.
struct EasyDeleter {
  void operator()(CURL* handle) const { curl()->easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl()->slist_free_all(list); }
};

}  // namespace

FetchResult https_get(const std::string& url, const FetchLimits& limits, const FetchTrust& trust,
                      const std::string& user_agent) {
  const Curl* api = curl();
  if (!api) return {std::nullopt, "the transfer library (libcurl.so.4) could not be loaded"};
  std::unique_ptr<CURL, EasyDeleter> handle(api->easy_init());
  if (!handle) return {std::nullopt, "the transfer library did not start"};
  CURL* c = handle.get();
  Sink sink;
  sink.max_bytes = limits.max_bytes;
  // libcurl keeps a pointer to this buffer rather than a copy, so it must live through the
  // transfer. Starting it with zeros lets the code below see whether a message was written.
  char error_text[CURL_ERROR_SIZE] = {};
  std::unique_ptr<curl_slist, ListDeleter> connect_to;
  for (const auto& rule : trust.connect_to)
    connect_to.reset(api->slist_append(connect_to.release(), rule.c_str()));

  // Every option counts: a library that refuses one (the https-only limits
  // need libcurl 7.85) would otherwise fetch without it.
  std::string refused;
  // The first refusal is kept and later options are skipped, so the error names the option that
  // caused it. easy_setopt is variadic and converts nothing, so each value must already have the
  // exact type libcurl reads: hence 1L and the casts to long and curl_off_t.
  auto set = [&](const char* name, CURLoption option, auto value) {
    if (!refused.empty()) return;
    CURLcode code = CURLE_OK;
    std::optional<int> answer;
    if (trust.library_answer) answer = trust.library_answer(name);
    // An answer of 0 equals CURLE_OK, so the option counts as accepted although it was never set.
    if (answer) code = static_cast<CURLcode>(*answer);
    else code = api->easy_setopt(c, option, value);
    if (code != CURLE_OK) refused = std::string(name) + " (" + api->easy_strerror(code) + ")";
  };
  set("CURLOPT_URL", CURLOPT_URL, url.c_str());
  set("CURLOPT_PROTOCOLS_STR", CURLOPT_PROTOCOLS_STR, "https");
  set("CURLOPT_REDIR_PROTOCOLS_STR", CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set("CURLOPT_FOLLOWLOCATION", CURLOPT_FOLLOWLOCATION, 1L);
  set("CURLOPT_MAXREDIRS", CURLOPT_MAXREDIRS, 5L);
  set("CURLOPT_SSL_VERIFYPEER", CURLOPT_SSL_VERIFYPEER, 1L);
  set("CURLOPT_SSL_VERIFYHOST", CURLOPT_SSL_VERIFYHOST, 2L);
  set("CURLOPT_NOSIGNAL", CURLOPT_NOSIGNAL, 1L);
  set("CURLOPT_TIMEOUT_MS", CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
  set("CURLOPT_CONNECTTIMEOUT_MS", CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  set("CURLOPT_MAXFILESIZE_LARGE", CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  set("CURLOPT_WRITEFUNCTION", CURLOPT_WRITEFUNCTION, on_data);
  set("CURLOPT_WRITEDATA", CURLOPT_WRITEDATA, &sink);
  set("CURLOPT_ERRORBUFFER", CURLOPT_ERRORBUFFER, error_text);
  set("CURLOPT_USERAGENT", CURLOPT_USERAGENT, user_agent.c_str());
  if (!trust.ca_file.empty()) set("CURLOPT_CAINFO", CURLOPT_CAINFO, trust.ca_file.c_str());
  if (connect_to) set("CURLOPT_CONNECT_TO", CURLOPT_CONNECT_TO, connect_to.get());
  // Checked before the transfer starts, so no request goes out with part of the options missing.
  if (!refused.empty())
    return {std::nullopt, url + ": not fetched: the transfer library (libcurl.so.4) refused " + refused};

  const CURLcode code = api->easy_perform(c);
  // An oversized answer shows up in two ways: libcurl gives up when the announced size is too
  // large, and on_data stops a body that grows past the limit unannounced. The second arrives as a
  // plain write error, so this test must come before the general one.
  if (sink.too_big || code == CURLE_FILESIZE_EXCEEDED)
    return {std::nullopt, url + ": the answer is larger than " + std::to_string(limits.max_bytes) + " bytes"};
  if (code != CURLE_OK) {
    std::string detail = error_text[0] ? error_text : api->easy_strerror(code);
    return {std::nullopt, url + ": " + detail};
  }
  // Where the answer came from, after any redirects: https or nothing.
  const char* effective = nullptr;
  // The address string belongs to the handle, so it is used only while the handle lives.
  if (api->easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK || !effective ||
      !is_https_address(effective))
    return {std::nullopt, url + ": the answer came from " + (effective ? effective : std::string("an unknown address")) +
                              ", which is not https"};
  long status = 0;
  if (api->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
    return {std::nullopt, url + ": the answer's status is unknown"};
  // Other success codes, such as 204 or 206, are refused as well, and whatever body they brought
  // is discarded.
  if (status != 200) return {std::nullopt, url + ": the server answered " + std::to_string(status)};
  return {std::move(sink.body), {}};
}

}  // namespace pelkrow
