// What the explanation quotes of an input text, held apart once the text
// is compiled so that the text need not outlive the compile: the name of
// each id, the lines that may have notes, and the byte-order mark.
#ifndef FDPRESERVE_INPUT_QUOTES_H
#define FDPRESERVE_INPUT_QUOTES_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "explain/name_hints.h"
#include "explain/slip_lines.h"
#include "text/compiled.h"

class inputQuotes {
 public:
  // From text, the places of its compile, whose names then point into
  // the copy held here (or whose names' bytes and lengths move here, the
  // views made by makeViews), and the lines of its body that may have
  // notes (every line that findSlipLines(body, true) flags, perhaps more).
  inputQuotes(std::string_view text, textPlaces& places, slipLines flagged);
  inputQuotes(const inputQuotes&) = delete;
  inputQuotes& operator=(const inputQuotes&) = delete;

  bool byteOrderMark() const { return mark; }
  // Nothing but perhaps a byte-order mark.
  bool empty() const { return nothing; }
  // The lines that may have notes, in order, and the text they index:
  // theirs one after another.
  const slipLines& flagged() const { return lines; }
  std::string_view lineTexts() const { return lineText; }
  std::string_view text(const slipLines::line& l) const {
    return std::string_view(lineText).substr(l.begin, l.end - l.begin);
  }
  // The names held here with the views that point into them (places'
  // names), and the places that nothing reads while deciding (the lines,
  // the lists as written), set aside meanwhile: in a temporary file once
  // the names take at least fileBytes (where one can be made and written), else
  // the views alone, a 32-bit length each held instead; and taken back.
  // takeBack throws std::runtime_error where the file cannot be read back.
  // Not in the page's build, whose inputs are small.
  void setAside(textPlaces& places, std::size_t fileBytes);
  // Takes back what setAside set aside but the names' views, which
  // makeViews makes once they are asked for; until then eachName walks
  // the names.
  void takeBack(textPlaces& places);
  void makeViews(std::vector<std::string_view>& views);
#ifndef __EMSCRIPTEN__
  // Calls f(name) for the name of each id in turn, views being those of
  // the places.
  template <typename F>
  void eachName(const std::vector<std::string_view>& views, F f) const {
    if (!views.empty() || lengths.empty()) {
      for (const std::string_view n : views) f(n);
      return;
    }
    std::size_t from = 0;
    for (const std::uint32_t n : lengths) f(std::string_view(names).substr(from, n)), from += n;
  }
#endif

 private:
#ifdef __EMSCRIPTEN__
  // The page's build, whose text outlives the explanation and whose code
  // is kept small, quotes the text where it stands: the body, into which
  // the names still point.
  std::string_view lineText;
#else
  bool toFile(textPlaces& places);
  std::string names, lineText;
  std::vector<std::uint32_t> lengths;  // of the names, while no view points here
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> aside{nullptr, &std::fclose};  // what is there
  std::size_t namesAside = 0, namesBytes = 0;                                    // the names there, and their bytes
#endif
  slipLines lines;  // begin and end in lineText
  bool mark = false, nothing = true;
};

// The hints on names in no schema, from the schemas as written (places
// and the compiled c of the same text), in the order of the lines.
std::unique_ptr<nameHints> hintsFromSchemas(const textPlaces& places, const compiled& c);

#endif  // FDPRESERVE_INPUT_QUOTES_H
