// The whole explanation as one string, from the pieces that write() hands
// on: for callers that want it so (the tests, the string interface).
#include <string>
#include <string_view>

#include "explain/explanation.h"

std::string explained::text() const {
  std::string all;
  write([&](std::string_view piece) { all += piece; });
  return all;
}

std::string explain(std::string_view text, const std::string& name, bool all) {
  return explained(text, name, all, tuning{}).text();
}
