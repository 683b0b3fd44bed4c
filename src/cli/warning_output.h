// The warnings of a run on standard error: those on an input's slips
// (explain/warnings.h) and those on arguments that the run ignores. They
// change neither the report nor the exit status; --quiet leaves them out.
#ifndef FDPRESERVE_WARNING_OUTPUT_H
#define FDPRESERVE_WARNING_OUTPUT_H

#include <string>
#include <string_view>
#include <vector>

#include "explain/explanation.h"
#include "text/compiled.h"

// The warnings on the input text named name (as given), from the places
// that its compile found (compiled.h), with its counts of schemas and
// dependencies.
void printWarnings(std::string_view text, const std::string& name, const compiled& lists,
                   std::vector<slipPlace> slips);
// The same from the lines that the explanation of an input found, or from
// its quotes of the input named name.
void printWarnings(const explained& why);
void printWarnings(const inputQuotes& quoted, const std::string& name);

// "fdpreserve: warning: ignoring argument 'X' after REPORT" for each X.
void printIgnoredArguments(const std::vector<std::string>& ignored);

#endif  // FDPRESERVE_WARNING_OUTPUT_H
