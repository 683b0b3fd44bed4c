// The warnings: for each slip that is almost never meant, the exact line,
// with the text of the note that --explain writes on that line; nothing for
// a clean input or for the slips that are legal and often meant.
#include "explain/warnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "explain/explanation.h"
#include "explain/slip_lines.h"
#include "explain/summary.h"
#include "text/input_format.h"

namespace {

const std::string schemas = "A, B, C\nC, D\n";

// Both tests below run over this table, so a new case is checked for its exact text and also
// against the notes of the explanation.
const struct {
  const char* what;
  std::string text;
  // Only the first line's prefix is left out. When a case gives two warnings, the second line
  // spells out "in.txt:" itself.
  std::string expected;  // after "in.txt:"
} cases[] = {
    {"a clean input", schemas + "A -> B\nC -> D\n", ""},
    {"an empty input", "", ""},
    {"a blank inside a name and a name in no schema", schemas + "A B -> C\nAB -> C\nc -> D\n", ""},
    {"a line of text and a blank line", schemas + "A -> B\nnotes\n\n", ""},
    {"an arrow U+2192", schemas + "A \xE2\x86\x92 B\nA -> B\n",
     "3: warning: ignored line that looks like a dependency: the arrow is written '->'\n"},
    {"=>", schemas + "A => B\nA -> B\n",
     "3: warning: ignored line that looks like a dependency: the arrow is written '->'\n"},
    {"- >", schemas + "A - > B\nA -> B\n",
     "3: warning: ignored line that looks like a dependency: the arrow is written '->'\n"},
    {"an en dash", schemas + "A \xE2\x80\x93> B\nA -> B\n",
     "3: warning: ignored line that looks like a dependency: the arrow is written '->'\n"},
    {"an arrow U+27F6", schemas + "A \xE2\x9F\xB6 B\nA -> B\n",
     "3: warning: ignored line that looks like a dependency: the arrow is written '->'\n"},
    {"a header R(A, B, C, D)", "R(A, B, C, D)\n" + schemas + "A -> D\n",
     "1: warning: name 'R(A' holds a bracket or '=': a line is a plain list of names\n"},
    {"braces and =", schemas + "{C, D}\nR = A, B\nA -> B\n",
     "3: warning: name {C holds a bracket or '=': a line is a plain list of names\n"
     "in.txt:4: warning: name 'R = A' holds a bracket or '=': a line is a plain list of names\n"},
    {"a line that starts with #", schemas + "# A, D\nA -> B\n",
     "3: warning: a line starting with '#' is read as a schema: there are no comments\n"},
    {"a tab", schemas + "A\t-> B\n",
     "3: warning: name 'A\\t' holds a tab: only blanks around a name are removed\n"},
    {"a control byte", schemas + "A -> B\x1a\n",
     "3: warning: name 'B\\x1a' holds a control byte\n"},
    {"a no-break space in UTF-8", schemas + "A\xC2\xA0-> B\n",
     "3: warning: name 'A\\xc2\\xa0' holds a no-break space: only blanks around a name are "
     "removed\n"},
    {"a no-break space alone", "A\xA0, B\nA -> B\n",
     "1: warning: name 'A\\xa0' holds a no-break space: only blanks around a name are removed\n"},
    {"a letter with A0 in UTF-8 is no no-break space", "\xC3\xA0, B\n\xC3\xA0 -> B\n", ""},
    {"an empty name", schemas + "A, , B\nA -> B\n",
     "3: warning: empty name: a ',' with nothing before or after it, or a side with no name\n"},
    {"a second arrow", schemas + "A -> B -> C\n",
     "3: warning: name 'B -> C' holds '->': a dependency has one arrow\n"},
    {"dependencies but no schema", "A -> B\nB -> C\n",
     "1: warning: dependencies but no schema: a schema is a line of names separated by ','; a "
     "dependency that is not trivial is lost\n"},
    {"schemas but no dependency", "A, B\nA \xE2\x86\x92 B\n",
     "1: warning: schemas but no dependency: a dependency is a line with '->'\n"
     "in.txt:2: warning: ignored line that looks like a dependency: the arrow is written '->'\n"},
    {"a byte-order mark is no slip", "\xEF\xBB\xBF" + schemas + "A -> B\n", ""},
};

TEST(Warnings, ExactLineOfEachSlip) {
  for (const auto& c : cases) {
    // With no warning the output is wholly empty, so the prefix must not be added then, or the
    // clean cases would fail.
    const std::string expected = c.expected.empty() ? "" : "in.txt:" + c.expected;
    EXPECT_EQ(warningsText(c.text, "in.txt"), expected) << c.what;
  }
}

// Each warning is a note of the explanation, with "warning" for "note".
TEST(Warnings, AreNotesOfTheExplanation) {
  for (const auto& c : cases) {
    std::string notes = warningsText(c.text, "in.txt");
    // The loop needs no step of its own: the replaced text no longer matches, so the next search
    // from the same place moves on to the following warning. The 11 is the length of ": warning:
    // ".
    for (std::size_t at = 0; (at = notes.find(": warning: ", at)) != std::string::npos;)
      notes.replace(at, 11, ": note: ");
    const std::string explanation = explain(c.text, "in.txt", false);
    std::size_t from = 0;
    for (std::size_t end; (end = notes.find('\n', from)) != std::string::npos; from = end + 1) {
      // The newline stays on the line, so a note that goes on after the warning's text does not
      // count as equal. Cases without warnings never enter this loop.
      const std::string line = notes.substr(from, end + 1 - from);
      EXPECT_NE(explanation.find(line), std::string::npos) << c.what << ": " << line;
    }
  }
}

// On random lines of names and slips, the warnings are the notes of the
// explanation on the slips that warn, with "warning" for "note": the ones
// kept here by their texts, a bracket only on a line without "->".
TEST(Warnings, RandomLinesAgainstTheNotes) {
  // Three of the 22 pieces end a line, "\n" being listed twice, so 30 pieces give about four line
  // ends per text.
  const std::vector<std::string> pieces = {
      "A",    "B",        "c", " ", ",", ", ", "->", " -> ",         "\t", "\x1a", "\xC2\xA0",
      "\xA0", "\xC3\xA0", "(", "}", "=", "#",  "=>", "\xE2\x86\x92", "\n", "\n",   "\r\n"};
  // Parts of the notes' texts, matched by search; rewording a note means changing them here too.
  // The bracket note is missing because its text alone does not decide whether it warns.
  const std::vector<std::string> warned = {
      "empty name",   "holds a tab",         "holds a control byte", "holds a no-break space",
      "holds '->'",   "looks like a depend", "starting with '#'",    "but no dependency",
      "but no schema"};
  // The fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::mt19937 rng(17);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    for (int k = 0; k < 30; ++k) text += pieces[rng() % pieces.size()];
    std::vector<std::string> lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);) {
      // getline cuts at "\n" only and leaves the "\r" of a "\r\n" on the line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    // Filled in the order of the explanation's notes, so the comparison below checks the order of
    // the warnings as well as their texts.
    std::string expected;
    std::istringstream notes(explain(text, "t", false));
    for (std::string line; std::getline(notes, line);) {
      const std::size_t at = line.find(": note: ");
      if (at == std::string::npos) continue;
      // The input's name "t" is one character, so the number starts at index 2: in "t:12: note: "
      // the match is at 4, and two characters from index 2 give 12.
      const std::size_t number = std::stoul(line.substr(2, at - 2));
      bool warns = false;
      for (const std::string& w : warned) warns |= line.find(w) != std::string::npos;
      // The note's number counts from 1 and the vector from 0. A number past the last line makes
      // at() throw instead of reading outside.
      if (line.find("holds a bracket") != std::string::npos)
        warns |= lines.at(number - 1).find("->") == std::string::npos;
      // The replacement changes the line in place, which is harmless as the next getline
      // overwrites it. getline dropped the newline, so it is put back.
      if (warns) expected += line.replace(at, 8, ": warning: ") + "\n";
    }
    EXPECT_EQ(warningsText(text, "t"), expected) << "round " << round << ":\n" << text;
  }
}

TEST(Warnings, ManyWarningsComeInPiecesInOrder) {
  // Enough lines that warn for several pieces, each line numbered apart.
  std::string text = "a, b\n";
  // The blank before the arrow is trimmed but the tab stays in the name, so each line gives
  // exactly one warning. Number i stands on line i + 2, after the schema.
  for (int i = 0; i < 5000; ++i) text += "a" + std::to_string(i) + "\t -> b\n";
  const std::string_view body = withoutByteOrderMark(text);
  std::vector<std::string> pieces;
  writeWarningsOnLines(
      text, "t", findSlipLines(body),
      [](std::string_view piece, void* to) {
        // Copies the bytes, so nothing here depends on the piece after the call returns. The cast
        // must name the type of the object whose address is passed last.
        static_cast<std::vector<std::string>*>(to)->emplace_back(piece);
      },
      &pieces);
  std::string joined;
  for (const std::string& p : pieces) joined += p;
  // With a single piece the comparison of the joined text would say nothing about the order of
  // pieces.
  EXPECT_GT(pieces.size(), 1u);
  EXPECT_EQ(joined, warningsText(text, "t"));
  EXPECT_EQ(std::count(joined.begin(), joined.end(), '\n'), 5000);
  EXPECT_NE(joined.find("t:5001: warning: name 'a4999\\t' holds a tab"), std::string::npos);
}

TEST(Summary, CountsWithTheSingular) {
  // The word follows the total and not the number lost: 1 of 2 still takes the plural, as does 0.
  static const struct {
    std::size_t lost, dependencies;
    const char* expected;
  } lines[] = {
      {0, 0, "f: preserved (0 dependencies)\n"},
      {0, 1, "f: preserved (1 dependency)\n"},
      {0, 2, "f: preserved (2 dependencies)\n"},
      {1, 1, "f: not preserved (1 of 1 dependency lost)\n"},
      {1, 2, "f: not preserved (1 of 2 dependencies lost)\n"},
  };
  for (const auto& l : lines)
    EXPECT_EQ(summaryLine("f", l.lost, l.dependencies), l.expected) << l.expected;
  // The repeated A -> B counts once, hence 2 in all. A -> C is the one lost: no schema holds both
  // names, and A -> B leads no further than B.
  EXPECT_EQ(checkLine("A, B\nB, C\nA -> C\nA -> B\nA -> B\n", "in.txt"),
            "in.txt: not preserved (1 of 2 dependencies lost)\n");
  // With no dependencies there is nothing to lose, so empty input counts as preserved.
  EXPECT_EQ(checkLine("", "-"), "-: preserved (0 dependencies)\n");
}

}  // namespace
