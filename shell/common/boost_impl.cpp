// The one translation unit that compiles the header-only sources of Boost.JSON and Boost.URL.
#include <boost/json/src.hpp>
#include <boost/url/src.hpp>
