// The input file, read once, and its division into lines.
#ifndef FDPRESERVE_INPUT_TEXT_H
#define FDPRESERVE_INPUT_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The whole content of the file named by `input`, read in binary with large
// reads; works for pipes as well as regular files.
// Throws failure "cannot read 'NAME': REASON" when the file cannot be opened
// or read.
std::string readInput();

// The lines of text: each run of bytes up to the next LF or the end of the
// text, without the LF and without the CR of a CR LF pair. A text that ends
// with LF has no further empty line after it; an empty text has no lines.
// The views point into text.
std::vector<std::string_view> splitLines(std::string_view text);

// Calls visit(line) for each line of text as splitLines makes them, without
// building the list.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) lf = text.size();
    std::size_t end = lf;
    if (lf < text.size() && end > start && text[end - 1] == '\r') --end;
    visit(text.substr(start, end - start));
    start = lf + 1;
  }
}

#endif  // FDPRESERVE_INPUT_TEXT_H
