// Small text helpers every room of the stand-in host writes its messages with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

// `text` between double quotes, as messages name what they speak of. What a
// terminal would not show as it is comes escaped: `"` and `\` with a
// backslash, tab, line feed and carriage return as \t \n \r, other control
// characters and bytes that are not UTF-8 as \xHH. Past kQuotedLimit
// characters the text is cut, ending in "...".
inline constexpr size_t kQuotedLimit = 80;
std::string inQuotes(std::string_view text);

// Edits (insert, delete, replace, swap two neighbours) from a to b.
size_t editDistance(std::string_view a, std::string_view b);

// The candidates nearest to `typed` (letter case aside), nearest first and at
// most `limit`; none when even the nearest is too far to be a slip of the
// hand.
std::vector<std::string> nearestNames(std::string_view typed,
                                      const std::vector<std::string_view>& candidates,
                                      size_t limit = 3);

// "; did you mean "a", "b" or "c"?" for the names given, or "" for none.
std::string didYouMean(const std::vector<std::string>& names);
// What an error about a name that names nothing ends with: didYouMean of
// the candidates nearest to `typed`.
inline std::string suggestNearest(std::string_view typed,
                                  const std::vector<std::string_view>& candidates) {
  return didYouMean(nearestNames(typed, candidates));
}

// "0x" and `digits` upper-case hexadecimal digits, zero-padded: 0x0000ABCD.
std::string hexWord(uint32_t word, int digits = 8);

}  // namespace hostsim
