/*
 * Answers with name and a fixed verdict, whatever the text.
 */
#include "explanation.h"

std::string explain(std::string_view, const std::string& name, bool) {
  return name + ": preserved (0 dependencies)\n";
}
