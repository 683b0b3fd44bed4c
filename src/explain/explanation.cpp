// The explanation's text: the lines of the input walked in order, each
// with its notes and what became of its dependency (outcomes.h), written
// into a buffer that is handed on whenever it fills. Each name's written
// form is made once, for its id.
#include "explain/explanation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ids.h"
#include "base/join.h"
#include "explain/first_equal.h"
#include "explain/input_quotes.h"
#include "explain/later.h"
#include "explain/line_notes.h"
#include "explain/outcomes.h"
#include "explain/slip_lines.h"
#include "explain/summary.h"
#include "explain/text_buffer.h"
#include "explain/warnings.h"
#include "explain/written_names.h"
#include "text/compiled.h"
#include "text/input_format.h"

struct explained::decided {
  decided(std::string_view input, const std::string& inputName, bool everyOne,
          const tuning& settings, const std::function<void(const inputQuotes&)>& inputRead)
      : name(inputName), all(everyOne), t(settings) {
    slipLines found;
    c = compileNoting(input, places, found);
    quoted = std::make_unique<inputQuotes>(input, places, std::move(found));
    if (inputRead) inputRead(*quoted);
    toFirstEqualLines(places.schemasAsWritten, c.schemas, std::move(places.schemaHashes),
                      places.schemaLines);
    firstDependency = firstEqualDependency(places, c, std::move(places.dependencyHashes));
#ifdef __EMSCRIPTEN__
    verdict = decideOutcomes(c, places, firstDependency, all, settings, told);
    writtenStart.push_back(0);
    for (std::size_t a = 0; a < places.names.size(); ++a)
      appendName(written, places.names[a]), writtenStart.push_back(written.size());
#else
    // The decision reads no name, line or list as written.
    quoted->setAside(places, settings.explainAsideBytes);
    verdict = decideOutcomes(c, places, firstDependency, all, settings, told);
    quoted->takeBack(places);
    writtenStart.zeros(at(c.names) + 1);
    std::size_t a = 0;
    quoted->eachName(places.names, [&](std::string_view n) {
      appendName(written, n), writtenStart.set(++a, written.size());
    });
#endif
    written.append(textBuffer::padding, '\0');
  }

  // The lines of the schemas as the steps of kept lines say them, made
  // once the text is asked for, not beside the decision.
  void makeLineTexts() const {
    if (!all || !lineStart.empty()) return;
    lineStart.zeros(c.schemas.size() + 1);
#ifndef __EMSCRIPTEN__  // (the page's inputs are small)
    // Room for all at once: " (line " and ')' around each number's digits.
    std::size_t bytes = textBuffer::padding;
    for (std::size_t r = 0; r < c.schemas.size(); ++r, bytes += 9)
      for (std::size_t n = lineOfSchema(static_cast<int>(r)); n >= 10; n /= 10) ++bytes;
    lineText.reserve(bytes);
#endif
    for (std::size_t r = 0; r < c.schemas.size(); ++r) {
      lineText.append(" (line ").append(std::to_string(lineOfSchema(static_cast<int>(r)))) += ')';
      lineStart.set(r + 1, lineText.size());
    }
    lineText.append(textBuffer::padding, '\0');
  }

  // The line of the first schema equal to schema s.
  std::size_t lineOfSchema(int s) const { return places.schemaLines[at(s)]; }
  void appendWritten(textBuffer& out, int id) const {
    const std::size_t a = at(id);
    out.putPadded(written.data() + writtenStart[a], writtenStart[a + 1] - writtenStart[a]);
  }
  template <typename Ids>
  void appendNames(textBuffer& out, const Ids& ids) const {
    join(
        ids, [&](int id) { appendWritten(out, id); }, [&] { out.put(',', ' '); });
  }
  // The packed list at at, as names, each of which joins marks.
  void appendPacked(textBuffer& out, std::size_t& at, stampSet& marks) const {
    joinEach([&](auto f) { told.packed.getList(at, f); },
             [&](int id) {
               marks.add(id);
               appendWritten(out, id);
             },
             [&] { out.put(',', ' '); });
  }
  void appendDependency(textBuffer& out, std::size_t d) const;
  void appendDerivation(textBuffer& out, const packedIds& packed, std::size_t at) const;
  void writeTo(const std::function<void(std::string_view)>& sink) const;
  void writeLines(const std::function<void(std::string_view)>& sink, laterDerivations* later) const;

  const std::string name;
  bool all;
  const tuning t;
  mutable textPlaces places;  // whose names' views are made once a note asks for them
  compiled c;
  firstsOfEquals firstDependency;
  mutable outcomes told;  // the later derivations come and go as they are written
  bool verdict = true;
  std::string written;      // the written form of every id, one after another, padded
  nameStarts writtenStart;  // and the end of the last
  // " (line N)" for each schema, with N the line of the first schema equal
  // to it, one after another, and padding bytes after the last; with all
  // only, and once the text is asked for.
  mutable std::string lineText;
  mutable detailNumbers lineStart;                   // 32 bits each while they fit
  std::unique_ptr<inputQuotes> quoted;               // places.names (once made) point into it
  mutable std::vector<int> leftBuffer, rightBuffer;  // for the sides as written
};

void explained::decided::appendDependency(textBuffer& out, std::size_t d) const {
  appendNames(out, listAsWritten(places.leftsAsWritten, c.lefts, d, leftBuffer));
  out.put(" -> ");
  appendNames(out, listAsWritten(places.rightsAsWritten, c.rights, d, rightBuffer));
}

// "+B (line 1); +C (line 2)": each step's names and the line of its
// schema, from the derivation at at.
void explained::decided::appendDerivation(textBuffer& out, const packedIds& packed,
                                          std::size_t at) const {
  const std::size_t steps = packed.get(at);
  for (std::size_t k = 0; k < steps; ++k) {
    if (k > 0) out.put(';', ' ');
    const std::size_t schema = packed.get(at);
    const int* const names = c.schemas.begin(schema);
    out.put('+');
    for (std::size_t place = 0;; out.put(',', ' ')) {
      const std::size_t n = packed.get(at);
      place += n / 2;
      appendWritten(out, names[place]);
      if ((n & 1) != 0) break;
    }
    out.putPadded(lineText.data() + lineStart[schema], lineStart[schema + 1] - lineStart[schema]);
  }
}

// The text, through a buffer that goes to sink each time it fills. The
// notes of a line are made in a string of their own and then moved in.
// Only the lines that the blocks' masks flag can have notes on their text,
// and only dependencies with a name in no schema have one on that: the
// others are passed by line number.
void explained::decided::writeLines(const std::function<void(std::string_view)>& sink,
                                    laterDerivations* later) const {
  textBuffer out(sink);
  std::string noted;
  lineNotes notes(name, noted);
  std::unique_ptr<nameHints> hints;
  const auto flush = [&] {
    out.put(noted);
    noted.clear();
  };
  const auto start = [&](std::size_t line) {
    notes.start(line);
    flush();
  };
  if (!quoted->empty()) {
    if (quoted->byteOrderMark()) notes.byteOrderMark(1);
    notes.wholeInput(places.schemaLines.size(), places.dependencyLines.size());
    flush();
  }
  bool anyOutside = false;
  for (int a = 0; a < c.names && !anyOutside; ++a) anyOutside = c.schemasOf.length(at(a)) == 0;
  std::size_t lost = 0, distinct = 0;
  std::vector<std::string_view> names, outside;
  const auto collect = [&](std::string_view n) { names.push_back(n); };
  // The notes of a flagged line that is no dependency.
  const auto onLine = [&](const slipLines::line& l) {
    const std::string_view line = quoted->text(l);
    names.clear();
    if (classify(line).kind == lineKind::ignored) {
      notes.ignored(l.number, line);
    } else {
      forEachName(line, collect);
      notes.schema(l.number, line, names);
    }
    flush();
  };
  stampSet seen(at(c.names)), reached(at(c.names));
  const slipLines& flagged = quoted->flagged();
  std::size_t next = 0;  // the first flagged line not passed yet
  lineSequence::reader lines(places.dependencyLines);
  for (std::size_t d = 0; d < places.dependencyLines.size(); ++d) {
    const std::size_t number = lines.next();
    for (; next < flagged.lines.size() && flagged.lines[next].number < number; ++next)
      onLine(flagged.lines[next]);
    const bool onText = next < flagged.lines.size() && flagged.lines[next].number == number;
    next += onText ? 1 : 0;
    if (onText || anyOutside) {
#ifndef __EMSCRIPTEN__
      quoted->makeViews(places.names);
#endif
      names.clear();
      outside.clear();
      seen.clear();
      for (const idSpan side : {listAsWritten(places.leftsAsWritten, c.lefts, d, leftBuffer),
                                listAsWritten(places.rightsAsWritten, c.rights, d, rightBuffer)})
        for (const int id : side) {
          names.push_back(places.names[at(id)]);
          if (c.schemasOf.length(at(id)) == 0 && seen.add(id))
            outside.push_back(places.names[at(id)]);
        }
      if (!outside.empty() && !hints) {
        hints = hintsFromSchemas(places, c);
        notes.hintsFrom(*hints);
      }
      if (onText || !outside.empty()) notes.names(number, names, outside);
      flush();
    }
    if (!firstDependency.isFirst(d)) continue;
    ++distinct;
    const std::uint8_t kind = told.kinds[d];
    if (kind == outcomes::lost) {
      ++lost;
      start(number);
      out.put("lost: ");
      appendDependency(out, d);
      out.put('\n');
      std::size_t at = told.detail[d];
      start(number);
      out.put("reached: ");
      reached.clear();
      appendPacked(out, at, reached);
      out.put('\n');
      start(number);
      out.put("missing: ");
      seen.clear();
      bool any = false;
      for (const int id : listAsWritten(places.rightsAsWritten, c.rights, d, rightBuffer))
        if (!reached.has(id) && seen.add(id)) {
          if (any) out.put(',', ' ');
          any = true;
          appendWritten(out, id);
        }
      out.put('\n');
      continue;
    }
    if (!all) continue;
    start(number);
    out.put("kept: ");
    appendDependency(out, d);
    out.put(": ");
    if (kind == outcomes::trivial) {
      out.put("trivial");
    } else if (kind == outcomes::inside) {
      out.put("inside schema at line ");
      out.put(std::to_string(lineOfSchema(static_cast<int>(told.detail[d]))));
    } else if (kind == outcomes::derived) {
      appendDerivation(out, told.packed, told.detail[d]);
    } else {
      appendDerivation(out, later->packed(), later->derive(d));
      later->written(d);
    }
    out.put('\n');
  }
  for (; next < flagged.lines.size(); ++next) onLine(flagged.lines[next]);
  out.put(summaryLine(name, lost, distinct));
  out.flush();
}

// The groups that were not derived with the decision are derived as the
// text reaches them, from a second decision (never in the page's build,
// whose inputs are small: see outcomes.cpp).
void explained::decided::writeTo(const std::function<void(std::string_view)>& sink) const {
  makeLineTexts();
#ifndef __EMSCRIPTEN__
  if (told.keptOf.size() > 0)
    return deriveLater(c, firstDependency, t, told,
                       [&](laterDerivations& l) { writeLines(sink, &l); });
#endif
  writeLines(sink, nullptr);
}

explained::explained(std::string_view input, const std::string& name, bool all,
                     const tuning& settings,
                     const std::function<void(const inputQuotes&)>& inputRead)
    : state(std::make_unique<decided>(input, name, all, settings, inputRead)) {}

explained::~explained() = default;

bool explained::preserved() const { return state->verdict; }

void explained::write(const std::function<void(std::string_view)>& out) const {
  state->writeTo(out);
}

void explained::writeWarnings(void (*out)(std::string_view piece, void* context),
                              void* context) const {
  writeWarningsOnBody(state->quoted->lineTexts(), state->name, state->quoted->flagged(), out,
                      context);
}
