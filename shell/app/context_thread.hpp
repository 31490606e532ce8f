#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace pelkrow {

inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it.
// Gives an error text when the thread cannot be made.
std::optional<std::string> run_on_big_stack(const std::function<void()>& work,
                                            std::size_t stack_bytes = kContextStackBytes);

}  // namespace pelkrow
