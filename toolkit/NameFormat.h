#pragma once
// Asset names and settings keys built from printf-style patterns, the one
// formatter of the game: every "%d" or "%i" takes the next number in
// decimal, "%%" gives "%"; a conversion with no number left expands to
// nothing, numbers left over are ignored, and any other '%' stands as it
// is. Bounded: the result is a std::string of whatever length it needs,
// whatever the numbers, and a pattern never reads an argument it was not
// given.
#include <initializer_list>
#include <string>

namespace name_format {

// The name `pattern` gives for `numbers`; "" for a null pattern.
std::string format(const char* pattern, std::initializer_list<int> numbers);

}  // namespace name_format
