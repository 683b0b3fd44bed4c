/*
 * Finds what an unknown name may have meant by looking it up among the schema names, first with
 * ASCII case folded, then split into single characters.
 */
#include "explain/name_hints.h"

#include <vector>

#include "base/join.h"
#include "explain/characters.h"
#include "explain/written_names.h"

namespace {

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

}  // namespace

nameHints::nameHints(const std::vector<std::string_view>& inSchemaOrder) {
  for (const std::string_view name : inSchemaOrder) {
    inSchemas.insert(name);
    // emplace leaves an existing key alone, so of "Id" and "ID" the one given first stays the
    // suggestion.
    byFoldedCase.emplace(folded(name), name);
  }
}

std::string nameHints::meant(std::string_view name) const {
  std::string out;
  const auto sameButCase = byFoldedCase.find(folded(name));
  if (sameButCase != byFoldedCase.end()) {
    appendName(out, sameButCase->second);
    return out;
  }
  std::vector<std::string_view> parts;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = characterAt(name, i);
    parts.push_back(name.substr(i, length));
    // One unknown character rejects the whole split: with A and B in schemas, "AB" yields both
    // names but "AX" yields nothing.
    if (inSchemas.count(parts.back()) == 0) return std::string();
    i += length;
  }
  if (parts.size() < 2) return std::string();
  join(
      parts, [&](std::string_view part) { appendName(out, part); }, [&] { out += ", "; });
  return out;
}
