/*
 * Builds the server's small answers in two shapes, JSON with a body or a bare closing one. The
 * JSON errors are serialized here and then finished by json_answer.
 */
#include "shell/server/router/answers.hpp"

#include <boost/json.hpp>

namespace pelkrow {

// Serializing through the library escapes quotes and control characters, so `message` may hold
// arbitrary UTF-8 text.
Answer json_error(http::status status, std::string_view code, std::string_view message) {
  boost::json::object body;
  body["error"] = code;
  body["message"] = message;
  return json_answer(status, boost::json::serialize(body));
}

Answer supervisor_unavailable(bool events) {
  if (events) return close_response(http::status::service_unavailable);
  return json_error(http::status::service_unavailable, "supervisor_unavailable",
                    "No Pelkrow Supervisor is running. Start it from the app, or run: pelkrow serve");
}

Answer json_answer(http::status status, std::string body) {
  Answer res{status, 11};
  res.set(http::field::content_type, "application/json");
  res.body() = std::move(body);
  // Computes the content length from the body, so it must follow the assignment.
  res.prepare_payload();
  return res;
}

Answer close_response(http::status status) {
  Answer res{status, 11};
  res.set(http::field::connection, "close");
  res.prepare_payload();
  return res;
}

std::string status_line_text(unsigned code) {
  auto s = http::int_to_status(code);
  // Written from `code`, because an unlisted number maps to `unknown`, whose value is 0.
  std::string text = std::to_string(code);
  text.push_back(' ');
  if (s == http::status::unknown) text += "<unknown status code>";
  else text += std::string(http::obsolete_reason(s));
  return text;
}

}  // namespace pelkrow
