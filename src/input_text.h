// The input file, read once, and its division into lines.
#ifndef FDPRESERVE_INPUT_TEXT_H
#define FDPRESERVE_INPUT_TEXT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The whole content of the file named by `input`, read in binary: a
// regular file at its size in one read, with what it has gained or lost
// meanwhile; a pipe to its end.
// Throws failure "cannot read 'NAME': REASON" when the file cannot be opened
// or read.
std::string readInput();

// The whole content of file from where it stands, read first into room
// for `expected` bytes, then on to its end: the content is the same
// whatever `expected` is, only the reads differ. A failed read ends the
// content; the caller checks std::ferror.
std::string readAll(std::FILE* file, std::size_t expected);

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
