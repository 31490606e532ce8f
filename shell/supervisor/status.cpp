/*
 * Turns a SupervisorStatus into JSON text, with the state as a lower-case word and unset optional
 * strings as null.
 */
#include "shell/supervisor/status.hpp"

#include <boost/json.hpp>

namespace pelkrow {

const char* to_text(SupervisorState state) {
  switch (state) {
    case SupervisorState::Stopped: return "stopped";
    case SupervisorState::Starting: return "starting";
    case SupervisorState::Running: return "running";
    case SupervisorState::Failed: return "failed";
  }
  // Reached only by a value outside the four enumerators.
  return "stopped";
}

std::string to_json(const SupervisorStatus& s) {
  // The return type is spelled out because the two returns, a string and nullptr, would otherwise
  // deduce different types.
  auto text_or_null = [](const std::optional<std::string>& v) -> boost::json::value {
    if (v) return boost::json::string(*v);
    return nullptr;
  };
  // boost::json::object keeps insertion order, which is the member order the page expects.
  boost::json::object o;
  o["state"] = to_text(s.state);
  o["ownedByApp"] = s.owned_by_app;
  o["home"] = s.home;
  o["canStart"] = s.can_start;
  o["error"] = text_or_null(s.error);
  o["logFile"] = text_or_null(s.log_file);
  return boost::json::serialize(o);
}

}  // namespace pelkrow
