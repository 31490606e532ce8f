#pragma once
// A small Supervisor stand-in for the tray's tests: an HTTP/1.1 listener on
// 127.0.0.1 with a port of its own that records every request head and
// answers as the test says, including not at all.

#include "shell/platform/api/app_handle.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelkrow::test {

struct RecordedRequest {
  std::string method;
  std::string target;
  std::string raw;  // the whole head as received
};

struct Reply {
  enum class Mode {
    Answer,     // a complete answer
    Silent,     // reads the request and never answers
    StallBody,  // sends the head and part of the body, then nothing
    Flood,      // a body of 2 MiB
  };
  Mode mode = Mode::Answer;
  unsigned status = 200;
  std::string body;

  static Reply json(unsigned status, std::string body) { return {Mode::Answer, status, std::move(body)}; }
  static Reply silent() { return {Mode::Silent, 0, {}}; }
};

class FixtureSupervisor {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;
  explicit FixtureSupervisor(Handler handler);
  // Answers by exact request target; anything else gets 404.
  explicit FixtureSupervisor(std::map<std::string, Reply> routes);
  ~FixtureSupervisor();

  std::uint16_t port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<RecordedRequest> requests() const;
  std::vector<std::string> targets() const;  // "METHOD target" per request
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
};

// A home folder announcing a Supervisor at `url` run by this very process,
// so the liveness check passes.
class FixtureHome {
 public:
  FixtureHome();
  ~FixtureHome();
  const std::filesystem::path& path() const { return path_; }
  void announce(const std::string& url, const std::string& token = "fixture-token");

 private:
  std::filesystem::path path_;
};

// A port on 127.0.0.1 where nothing listens.
std::uint16_t closed_port();

class FakeWindow : public WindowHandle {
 public:
  std::string label() const override { return "main"; }
  bool is_visible() const override { return visible; }
  void show() override { calls.push_back("show"); }
  void unminimize() override { calls.push_back("unminimize"); }
  void minimize() override { calls.push_back("minimize"); }
  void set_focus() override { calls.push_back("focus"); }
  std::optional<std::string> eval(std::string_view script) override {
    calls.push_back("eval " + std::string(script));
    return std::nullopt;
  }
  bool visible = true;
  std::vector<std::string> calls;
};

// Runs posted work at once on the posting thread.
class FakeApp : public AppHandle {
 public:
  void post_main(std::function<void()> work) override {
    ++posts;
    work();
  }
  std::shared_ptr<WindowHandle> window(std::string_view label) override {
    return label == "main" ? main : nullptr;
  }
  void exit(int code) override { exit_codes.push_back(code); }

  std::shared_ptr<FakeWindow> main;
  std::vector<int> exit_codes;
  int posts = 0;
};

}  // namespace pelkrow::test
