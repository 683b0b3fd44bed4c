#include "explain/summary.h"

#include "explain/explanation.h"

std::string summaryLine(std::string_view name, std::size_t lost, std::size_t dependencies) {
  std::string out(name);
  const char* const counted = dependencies == 1 ? " dependency" : " dependencies";
  if (lost == 0) return out + ": preserved (" + std::to_string(dependencies) + counted + ")\n";
  return out + ": not preserved (" + std::to_string(lost) + " of " + std::to_string(dependencies) +
         counted + " lost)\n";
}

std::string checkLine(std::string_view text, std::string_view name) {
  const std::string why = explain(text, std::string(name), false);
  // The text ends with the summary and its newline.
  const std::size_t lastNewline = why.rfind('\n', why.size() - 2);
  return lastNewline == std::string::npos ? why : why.substr(lastNewline + 1);
}
