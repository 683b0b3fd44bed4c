// Why the verdict is what it is: for a decomposition and dependencies
// read from text, one line per fact that concerns an input line, in the
// order of the lines, and a summary line:
//   NAME:LINE: lost: X -> Y       a dependency that is not preserved,
//   NAME:LINE: reached: ...       followed by what X reaches through the
//   NAME:LINE: missing: ...       schemas and the names of Y outside it;
//   NAME:LINE: kept: X -> Y: ...  how a preserved one follows (all only);
//   NAME:LINE: note: ...          text that is probably not what was meant;
//   NAME: preserved (M dependencies)
//   NAME: not preserved (K of M dependencies lost)
// NAME is the input's name as given; LINE counts from 1. The text is made
// as it is written, a buffer at a time, never held whole.
#ifndef FDPRESERVE_EXPLANATION_H
#define FDPRESERVE_EXPLANATION_H

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/tuning.h"

// The explanation of the whole input text, decided under given settings
// of the analysis (the text is the same under any); with all, also a line
// for each preserved dependency. The input text is read only while it is
// constructed: once it holds what the explanation quotes of it (the names
// and the lines that may have notes), before the analysis, it calls
// textRead with those quotes (when given), after which the caller may free
// the text. The page's build quotes the text where it stands: there the
// text must outlive the explanation.
class inputQuotes;
class explained {
 public:
  explained(std::string_view text, const std::string& name, bool all, const tuning& settings,
            const std::function<void(const inputQuotes&)>& textRead = {});
  ~explained();
  explained(const explained&) = delete;
  explained& operator=(const explained&) = delete;

  // The verdict that the summary states.
  bool preserved() const;
  // Makes the lines, each ending with a newline, and hands them to out in
  // pieces of about 64 KiB as they are made.
  void write(const std::function<void(std::string_view)>& out) const;
  // The whole text.
  std::string text() const;
  // The warnings on the input (warnings.h), handed to out in pieces, in
  // order, as they are made.
  void writeWarnings(void (*out)(std::string_view piece, void* context), void* context) const;

 private:
  struct decided;
  std::unique_ptr<decided> state;
};

// Its text, under the default settings.
std::string explain(std::string_view text, const std::string& name, bool all);

#endif  // FDPRESERVE_EXPLANATION_H
