/*
 * Feeds literal bodies to the three readers and compares the optionals they return, with no server
 * involved. The first test goes through the accepted and rejected shapes using the stop-all
 * reader; the second covers what differs in the other two, namely counting and the member name.
 */
#include "shell/tray/supervisor_records.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

// An empty expected value means the body must be rejected, which is distinct from reading false.
// The nested case has repeats below the top level, so it fails on the type of the outer value, not
// on the count.
TEST(SupervisorRecords, ReadsOnlyStrictBodies) {
  struct Case {
    std::string body;
    std::optional<bool> engaged;
  };
  const std::vector<Case> cases = {
      {R"({"engaged":true,"engagedAt":"2026-01-01T00:00:00Z","by":"ana"})", true},
      {R"({"engaged":false})", false},
      {" \n\t{\"engaged\":true}\r\n ", true},
      {R"([true])", true},
      {R"({"by":null,"by":"x","engaged":true})", true},  // repeats of unread members are fine
      {R"({"engaged":{"engaged":1,"engaged":2},"x":1})", std::nullopt},  // wrong type
      {R"({"engaged":true,"engaged":true})", std::nullopt},  // repeated
      {R"({"engaged":true} {})", std::nullopt},             // trailing content
      {R"({"engaged":true}x)", std::nullopt},
      {R"({"engaged":"true"})", std::nullopt},
      {R"({"engaged":1})", std::nullopt},
      {R"({"engaged":null})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"error":"internal","message":"boom"})", std::nullopt},
      {R"([])", std::nullopt},
      {R"([true,false])", std::nullopt},
      {R"(true)", std::nullopt},
      {R"({"engaged":true,})", std::nullopt},
      {"{\"engaged\":true,\"by\":\"\xff\"}", std::nullopt},  // not UTF-8
      {"", std::nullopt},
  };
  // The body is printed on failure because the rows have no names.
  for (const auto& c : cases) EXPECT_EQ(read_stop_all_engaged(c.body), c.engaged) << c.body;
}

TEST(SupervisorRecords, ApprovalCountAndWorkers) {
  EXPECT_EQ(read_approval_count(R"({"approvals":[{"id":"a"},2,null]})"), 3u);
  EXPECT_EQ(read_approval_count(R"({"approvals":[],"total":0})"), 0u);
  // The outer array is the single-entry wrapper and the inner one is the value, hence 2 and not 1.
  EXPECT_EQ(read_approval_count(R"([[1,2]])"), 2u);
  EXPECT_EQ(read_approval_count(R"({"items":[1]})"), std::nullopt);
  EXPECT_EQ(read_approval_count(R"({"approvals":{}})"), std::nullopt);
  // Rejected although both repeats are valid arrays; taking the last would have given 1.
  EXPECT_EQ(read_approval_count(R"({"approvals":[],"approvals":[1]})"), std::nullopt);

  EXPECT_EQ(read_workers_all_paused(R"({"workers":[{"slot":1,"paused":true,"taskId":null}],"allPaused":true})"),
            true);
  EXPECT_EQ(read_workers_all_paused(R"({"workers":[],"allPaused":false})"), false);
  EXPECT_EQ(read_workers_all_paused(R"({"workers":[]})"), std::nullopt);
}

}  // namespace
}  // namespace pelkrow
