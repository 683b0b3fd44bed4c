// Hints for a name that stands in no schema, from the names that do: the
// schema's name that it equals but for the case of ASCII letters ("c" for
// C), else the one-character names in schemas that it is made of ("AB" for
// A, B, the textbook's shorthand). Built from the names of the schema lines.
#ifndef FDPRESERVE_NAME_HINTS_H
#define FDPRESERVE_NAME_HINTS_H

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class nameHints {
 public:
  // inSchemaOrder: every name that stands in a schema, in the order of
  // their first places in the schema lines (later repeats change nothing);
  // the views must outlive the hints.
  explicit nameHints(const std::vector<std::string_view>& inSchemaOrder);

  // What name probably meant, as the names are written ("C", "A, B"); empty
  // when there is no hint. name stands in no schema.
  std::string meant(std::string_view name) const;

 private:
  std::unordered_set<std::string_view> inSchemas;
  std::unordered_map<std::string, std::string_view> byFoldedCase;  // the first of each
};

#endif  // FDPRESERVE_NAME_HINTS_H
