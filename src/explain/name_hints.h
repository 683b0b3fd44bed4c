// Hints for a name that stands in no schema, from the names that do: the
// schema's name that it equals but for the case of ASCII letters ("c" for
// C), else the one-character names in schemas that it is made of ("AB" for
// A, B, the textbook's shorthand). Built from the schema lines of a text.
#ifndef FDPRESERVE_NAME_HINTS_H
#define FDPRESERVE_NAME_HINTS_H

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

class nameHints {
 public:
  // The views point into text, which must outlive the hints.
  explicit nameHints(std::string_view text);

  // What name probably meant, as the names are written ("C", "A, B"); empty
  // when there is no hint. name stands in no schema.
  std::string meant(std::string_view name) const;

 private:
  std::unordered_set<std::string_view> inSchemas;
  std::unordered_map<std::string, std::string_view> byFoldedCase;  // the first of each
};

#endif  // FDPRESERVE_NAME_HINTS_H
