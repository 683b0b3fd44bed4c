// The notes of the explanation on one line of the input: text that is
// probably a slip of typing (a byte-order mark, an input without schemas or
// without dependencies, an ignored line that looks like a dependency, a
// schema line that starts with '#', a name with a blank, a tab, a control
// byte, a no-break space, a second arrow or a bracket, an empty name, a
// name in no schema, with a hint of what it probably meant). Each kind of
// note at most once per line, in that order, naming the first such name.
// The notes never change a verdict. The same notes, those on slips that are
// almost never meant, are the warnings of every run (warnings.h).
#ifndef FDPRESERVE_LINE_NOTES_H
#define FDPRESERVE_LINE_NOTES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "explain/name_hints.h"

// Appends the notes, each a line "NAME:LINE: note: ..." (or, the warnings
// only, "NAME:LINE: warning: ..."), to the text it is given.
class lineNotes {
 public:
  enum class which { notes, warnings };
  lineNotes(const std::string& name, std::string& text, which kept = which::notes);

  // The hints for the names in no schema, which names() needs before the
  // first line that has such names; they must outlive the notes.
  void hintsFrom(const nameHints& h) { hints = &h; }

  void byteOrderMark(std::size_t line);
  // On line 1: an input with dependencies but no schema, or schemas but no
  // dependency.
  void wholeInput(std::size_t schemas, std::size_t dependencies);
  void ignored(std::size_t line, std::string_view text);
  // The line of a schema, and its names as written.
  void schema(std::size_t line, std::string_view text, const std::vector<std::string_view>& names);
  // The names of both sides of a dependency, as written, and those of them
  // that stand in no schema.
  void names(std::size_t line, const std::vector<std::string_view>& names,
             const std::vector<std::string_view>& outsideSchemas);

  void start(std::size_t line);

 private:
  void onNames(std::size_t line, const std::vector<std::string_view>& names, bool schemaLine);
  void outside(std::size_t line, const std::vector<std::string_view>& names);
  bool kept(bool warning) const { return warning || keep == which::notes; }
  void note(std::size_t line, bool warning, const char* why);
  void noteOnName(std::size_t line, bool warning, std::string_view name, const char* why);

  const std::string& prefix;
  std::string& out;
  which keep;
  const nameHints* hints = nullptr;
};

#endif  // FDPRESERVE_LINE_NOTES_H
