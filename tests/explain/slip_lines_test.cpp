// The lines that may hold a slip: the block masks equal those of the walk
// over the bytes, every line that the notes warn on is flagged wherever it
// lies against the blocks, clean lines are not, and the warnings equal
// those of the notes on every line, from the scan of its own and from the
// places that the compile finds; so do the notes of the explanation and
// the warnings it finds with them.
#include "explain/slip_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "explain/explanation.h"
#include "explain/line_notes.h"
#include "explain/warnings.h"
#include "text/compiled.h"
#include "text/input_format.h"

namespace {

// The warnings from the notes of every line, flagged or not.
std::string everyLineWarned(std::string_view text) {
  const std::string prefix = "t";
  const std::string_view body = withoutByteOrderMark(text);
  std::string lines;
  lineNotes notes(prefix, lines, lineNotes::which::warnings);
  std::size_t number = 0, schemas = 0, dependencies = 0;
  std::vector<std::string_view> names;
  const std::vector<std::string_view> noneOutside;
  const auto collect = [&](std::string_view n) { names.push_back(n); };
  forEachLine(body, [&](std::string_view line) {
    ++number;
    names.clear();
    const classified k = classify(line);
    if (k.kind == lineKind::ignored) return notes.ignored(number, line);
    if (k.kind == lineKind::schema) {
      ++schemas;
      forEachName(line, collect);
      return notes.schema(number, line, names);
    }
    ++dependencies;
    forEachName(line.substr(0, k.arrow), collect);
    forEachName(line.substr(k.arrow + 2), collect);
    notes.names(number, names, noneOutside);
  });
  std::string out;
  lineNotes(prefix, out, lineNotes::which::warnings).wholeInput(schemas, dependencies);
  return out + lines;
}

// The warnings from the places that the compile found.
std::string compiledWarnings(std::string_view text) {
  std::vector<slipPlace> slips;
  const compiled c = compileText(text, slips);
  return warningsOnLines(
      text, "t", slipLinesAt(withoutByteOrderMark(text), slips, c.schemas.size(), c.lefts.size()));
}

TEST(SlipLines, BlockMasksEqualTheWalkOverTheBytes) {
  std::mt19937 rng(64);
  std::string block(64, '\0');
  for (int round = 0; round < 2000; ++round) {
    for (char& ch : block)
      ch = rng() % 8 == 0 ? static_cast<char>(rng() % 256) : " ,->\r\nA"[rng() % 7];
    const slipMasks fast = findSlipMasks(block.data()), walked = portableSlipMasks(block.data());
    EXPECT_EQ(fast.lf, walked.lf) << round;
    EXPECT_EQ(fast.comma, walked.comma) << round;
    EXPECT_EQ(fast.gt, walked.gt) << round;
    EXPECT_EQ(fast.dash, walked.dash) << round;
    EXPECT_EQ(fast.space, walked.space) << round;
    EXPECT_EQ(fast.cr, walked.cr) << round;
    EXPECT_EQ(fast.odd, walked.odd) << round;
    // The compile's masks, with the byte after the block and some bytes
    // left out as past the text's end.
    const char next = " \n\r-"[rng() % 4];
    std::string withNext = block + next;
    const std::uint64_t valid =
        round % 3 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (rng() % 64)) - 1;
    const scanMasks scan = findScanMasks(withNext.data(), valid);
    EXPECT_EQ(scan.lf, walked.lf) << round;
    EXPECT_EQ(scan.comma, walked.comma) << round;
    EXPECT_EQ(scan.gt, walked.gt) << round;
    EXPECT_EQ(scan.slips, slipBytes(walked, next, valid)) << round;
  }
}

TEST(SlipLines, CleanLinesAreNotFlagged) {
  const std::string clean = "a1, a2, a3\r\nb-c,d>e, f\na1 -> a2, a3\na1->a2\n\ntext\na1,a2 -> a3";
  for (std::size_t shift = 0; shift < 70; ++shift) {
    const slipLines found = findSlipLines(std::string(shift, 'x') + "\n" + clean);
    EXPECT_TRUE(found.lines.empty()) << shift;
    EXPECT_EQ(found.schemas, 2u) << shift;
    EXPECT_EQ(found.dependencies, 3u) << shift;
    std::vector<slipPlace> slips;
    compileText(std::string(shift, 'x') + "\n" + clean, slips);
    EXPECT_TRUE(slips.empty()) << shift;
  }
}

// Random lines of clean names and slips, long enough that lines, names and
// arrows cross the blocks at every place.
TEST(SlipLines, WarningsEqualTheNotesOnEveryLine) {
  // The first nine are the common pieces.
  const std::vector<std::string> pieces = {"A",
                                           "Bcdefghij",
                                           "klmnopqrstu",
                                           " ",
                                           ",",
                                           ", ",
                                           "->",
                                           " -> ",
                                           "\n",
                                           "-",
                                           ">",
                                           "- ",
                                           "\t",
                                           "\r",
                                           "\x1a",
                                           "\x7F",
                                           std::string(1, '\0'),
                                           "\xC2\xA0",
                                           "\xA0",
                                           "\xC3\xA0",
                                           "(",
                                           "}",
                                           "=",
                                           "#",
                                           "=>",
                                           "\xE2\x86\x92",
                                           "\xE2\x80\x93>",
                                           "\n",
                                           "\r\n",
                                           "\xEF\xBB\xBF"};
  std::mt19937 rng(15);
  for (int round = 0; round < 3000; ++round) {
    std::string text = round % 7 == 0 ? "\xEF\xBB\xBF" : "";
    // Mostly clean pieces, so that lines without a slip are common.
    const int length = static_cast<int>(rng() % 200);
    for (int k = 0; k < length; ++k)
      text += pieces[rng() % 3 == 0 ? rng() % pieces.size() : rng() % 9];
    const std::string expected = everyLineWarned(text);
    EXPECT_EQ(warningsText(text, "t"), expected) << "round " << round << ":\n" << text;
    EXPECT_EQ(compiledWarnings(text), expected) << "compiled, round " << round << ":\n" << text;
  }
}

}  // namespace

namespace {

// The notes of the explanation, from the notes of every line: the names
// in no schema found from the text.
std::string everyLineNoted(std::string_view text) {
  const std::string prefix = "t";
  const std::string_view body = withoutByteOrderMark(text);
  std::vector<std::string_view> inSchemas;
  forEachLine(body, [&](std::string_view line) {
    if (classify(line).kind == lineKind::schema)
      forEachName(line, [&](std::string_view n) { inSchemas.push_back(n); });
  });
  const auto outsideAll = [&](std::string_view n) {
    return std::find(inSchemas.begin(), inSchemas.end(), n) == inSchemas.end();
  };
  std::string out;
  lineNotes notes(prefix, out);
  const nameHints hints(inSchemas);
  notes.hintsFrom(hints);
  std::size_t number = 0, schemas = 0, dependencies = 0;
  forEachLine(body, [&](std::string_view line) {
    const classified k = classify(line);
    (k.kind == lineKind::schema ? schemas : dependencies) += k.kind != lineKind::ignored;
  });
  std::vector<std::string_view> names, outside;
  const auto collect = [&](std::string_view n) { names.push_back(n); };
  forEachLine(body, [&](std::string_view line) {
    ++number;
    if (number == 1 && body.size() != text.size()) notes.byteOrderMark(1);
    if (number == 1) notes.wholeInput(schemas, dependencies);
    names.clear();
    outside.clear();
    const classified k = classify(line);
    if (k.kind == lineKind::ignored) return notes.ignored(number, line);
    if (k.kind == lineKind::schema) {
      forEachName(line, collect);
      return notes.schema(number, line, names);
    }
    forEachName(line.substr(0, k.arrow), collect);
    forEachName(line.substr(k.arrow + 2), collect);
    for (const std::string_view n : names)
      if (outsideAll(n) && std::find(outside.begin(), outside.end(), n) == outside.end())
        outside.push_back(n);
    notes.names(number, names, outside);
  });
  return out;
}

std::string notesOf(const std::string& explanation) {
  std::string kept;
  std::size_t from = 0;
  for (std::size_t end; (end = explanation.find('\n', from)) != std::string::npos; from = end + 1) {
    const std::string line = explanation.substr(from, end + 1 - from);
    const std::size_t colon = line.find(':', 2);
    if (colon != std::string::npos && line.compare(colon, 8, ": note: ") == 0) kept += line;
  }
  return kept;
}

// Whether some name of the text holds a blank inside: then the explanation
// finds its lines by a scan of its own, else from the compile's places.
bool blankInsideAName(std::string_view text) {
  bool found = false;
  forEachLine(withoutByteOrderMark(text), [&](std::string_view line) {
    const classified k = classify(line);
    if (k.kind == lineKind::ignored) return;
    forEachName(line.substr(0, k.kind == lineKind::schema ? line.size() : k.arrow),
                [&](std::string_view n) { found = found || n.find(' ') != n.npos; });
    if (k.kind == lineKind::dependency)
      forEachName(line.substr(k.arrow + 2),
                  [&](std::string_view n) { found = found || n.find(' ') != n.npos; });
  });
  return found;
}

// The notes of --explain and the warnings beside it, on random lines of
// clean names and slips, against the notes of every line.
TEST(SlipLines, ExplanationNotesEqualTheNotesOnEveryLine) {
  const std::vector<std::string> pieces = {
      "A",    "Bcd",      "AB",   " ",    ",",   ", ",           "->",
      " -> ", "\n",       "c",    "a b",  "\t",  "\r",           "\x1a",
      "\xA0", "\xC2\xA0", "(",    "=",    "#",   "=>",           "- ",
      "\r\n", "x",        "\n\n", "  \n", "   ", "\xE2\x86\x92", "\xEF\xBB\xBF"};
  // Every third round leaves out the pieces that put a blank between two
  // bytes of a name, so that its lines mostly come from the compile alone.
  const std::vector<std::string> noBlanks = {
      "A", "Bcd", "AB", ",",    "->", "\n",   "c",    "\t",   "\r",          "\x1a",
      "(", "=",   "#",  "\r\n", "x",  "\xA0", "\n\n", "  \n", "\xE2\x86\x92"};
  std::mt19937 rng(16);
  int scanned = 0, compiled = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = round % 5 == 0 ? "\xEF\xBB\xBF" : "";
    const int length = static_cast<int>(rng() % 120);
    if (round % 3 == 2) {
      for (int k = 0; k < length; ++k)
        text += noBlanks[rng() % 3 == 0 ? rng() % noBlanks.size() : rng() % 6];
    } else {
      // Odd rounds have only the common pieces, where few lines are flagged.
      for (int k = 0; k < length; ++k)
        text += pieces[round % 2 == 0 && rng() % 3 == 0 ? rng() % pieces.size() : rng() % 11];
    }
    (blankInsideAName(text) ? scanned : compiled) += 1;
    const explained why(text, "t", true, tuning{});
    EXPECT_EQ(notesOf(why.text()), everyLineNoted(text)) << "round " << round << ":\n" << text;
    std::string warned;
    why.writeWarnings(
        [](std::string_view piece, void* to) { *static_cast<std::string*>(to) += piece; }, &warned);
    EXPECT_EQ(warned, everyLineWarned(text)) << "warnings, round " << round << ":\n" << text;
  }
  // Both ways of finding the lines are taken, each many times.
  EXPECT_GT(scanned, 500);
  EXPECT_GT(compiled, 500);
}

}  // namespace
