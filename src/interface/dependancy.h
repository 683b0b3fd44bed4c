// A functional dependency X -> Y between attribute names: a left side X and
// a right side Y, each an attribute set in the order of the names in the
// text it was built from. A plain value: copied freely, compared by value.
#ifndef FDPRESERVE_DEPENDANCY_H
#define FDPRESERVE_DEPENDANCY_H

#include <stdexcept>
#include <string>
#include <utility>

#include "interface/set.h"
#include "text/input_format.h"

class dependancy {
 public:
  // Both sides empty: a dependency with no name on either side.
  dependancy() = default;

  // Built from a dependency text: the text is trimmed and split at its
  // first "->"; each side is the attribute set of its comma-separated
  // names. A later "->" stays in the right side as part of a name, and a
  // side with no text holds the empty name.
  // REQUIRES: text contains "->" (otherwise std::invalid_argument).
  explicit dependancy(std::string text) {
    trim(text);
    const std::size_t arrow = classify(text).arrow;
    if (arrow == std::string::npos) throw std::invalid_argument("dependency text without \"->\"");
    sideA = set<std::string>(text.substr(0, arrow));
    sideB = set<std::string>(text.substr(arrow + 2));
  }

  dependancy(set<std::string> left, set<std::string> right)
      : sideA(std::move(left)), sideB(std::move(right)) {}

  // Copies of the left and the right side.
  set<std::string> getA() const { return sideA; }
  set<std::string> getB() const { return sideB; }

  // The sides without a copy.
  const set<std::string>& left() const { return sideA; }
  const set<std::string>& right() const { return sideB; }

  // Both sides equal by the positional equality of attribute sets.
  bool operator==(const dependancy& other) const {
    return sideA == other.sideA && sideB == other.sideB;
  }
  bool operator!=(const dependancy& other) const { return !(*this == other); }

 private:
  set<std::string> sideA;
  set<std::string> sideB;
};

#endif  // FDPRESERVE_DEPENDANCY_H
