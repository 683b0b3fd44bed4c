#include "explain/summary.h"

#include "explain/explanation.h"

std::string summaryLine(std::string_view name, std::size_t lost, std::size_t dependencies) {
  std::string out(name);
  const char* const counted = dependencies == 1 ? " dependency" : " dependencies";
  if (lost == 0) return out + ": preserved (" + std::to_string(dependencies) + counted + ")\n";
  return out + ": not preserved (" + std::to_string(lost) + " of " + std::to_string(dependencies) +
         counted + " lost)\n";
}

std::string summaryOf(const explained& why) {
  // The text ends with the summary and its newline; only the line being
  // made and the one before it are kept.
  std::string tail;
  why.write([&](std::string_view piece) {
    tail += piece;
    if (tail.empty()) return;
    const std::size_t end = tail.back() == '\n' ? tail.size() - 1 : tail.size();
    const std::size_t lastNewline = end == 0 ? std::string::npos : tail.rfind('\n', end - 1);
    if (lastNewline != std::string::npos) tail.erase(0, lastNewline + 1);
  });
  return tail;
}

std::string checkLine(std::string_view text, std::string_view name) {
  return summaryOf(explained(text, std::string(name), false, tuning{}));
}
