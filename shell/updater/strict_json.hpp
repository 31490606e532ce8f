#pragma once
#include <boost/json/value.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace pelkrow {

// Reads one JSON document from outside input: a repeated member of any object,
// nesting deeper than `max_depth`, or anything but white space after the value
// is refused. The error text says what was wrong. Pure: bytes in, value out.
std::variant<boost::json::value, std::string> parse_strict_json(std::string_view bytes,
                                                                std::size_t max_depth = 32);

// "a string", "an integer", "an object", ... for error texts.
std::string json_kind(const boost::json::value& value);

}  // namespace pelkrow
