// The report: every input line followed by a newline, one empty line, and
// the verdict line in single-byte Windows-1250 text. Nothing before the copy
// and nothing after the verdict line; no byte-order mark.
#ifndef FDPRESERVE_REPORT_H
#define FDPRESERVE_REPORT_H

#include <cstdio>
#include <string>
#include <string_view>

// The verdict texts, without their newline.
extern const std::string_view preservedText;     // "függőségőrző"
extern const std::string_view notPreservedText;  // "nem függőségőrző"

// Writes the report for the lines of text (input_format.h) and the verdict
// to out, in large blocks. Errors show in out's error indicator.
void writeReport(std::FILE* out, std::string_view text, bool verdict);

// Writes the report to the file named report, in text mode. A regular file
// (or one that a symbolic link leads to, or none yet) is replaced whole: the
// report is written to a new file beside it, which is renamed over it once
// complete, so that a failed or stopped run leaves it as it was; a FIFO or a
// device is written directly, and so is a file in a folder where no new
// file may be made. Throws failure "cannot write 'REPORT': REASON" when the
// report would be the file named input itself, or cannot be created,
// written, flushed, closed or put in place. text is the whole input. The
// report "-" (standardStream) goes to standard output, in binary (LF
// newlines on every system), and fails as "cannot write standard output:
// REASON"; the input "-" is standard input, which no report file can be
// taken for.
void write(bool verdict, std::string_view text, const std::string& input,
           const std::string& report);

#endif  // FDPRESERVE_REPORT_H
