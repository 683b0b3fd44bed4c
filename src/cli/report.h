// The report: every input line followed by a newline, one empty line, and
// the verdict line in single-byte Windows-1250 text. Nothing before the copy
// and nothing after the verdict line; no byte-order mark.
#ifndef FDPRESERVE_REPORT_H
#define FDPRESERVE_REPORT_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "cli/files.h"

// The verdict texts, without their newline.
extern const std::string_view preservedText;     // "függőségőrző"
extern const std::string_view notPreservedText;  // "nem függőségőrző"

// Writes the report for the lines of text (input_format.h) and the verdict
// to out, in large blocks. Errors show in out's error indicator.
void writeReport(std::FILE* out, std::string_view text, bool verdict);
// Its two parts: the copy of the lines of text, then the empty line and
// the verdict line.
void writeCopy(std::FILE* out, std::string_view text);
void writeVerdict(std::FILE* out, bool verdict);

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

// write() in two steps, so that the text need not outlive the analysis:
// the constructor checks the report as write() does and, when the report
// replaces a regular file (or none yet), creates the new file beside it and
// writes the copy of text into it at once; finish() adds the empty line and
// the verdict and puts the file in place. Standard output, a FIFO, a device
// and a file in a folder where no new file may be made get the whole report
// in finish(), in today's order, and need text until then. Until finish()
// has put it in place, destruction removes the new file and leaves the old
// report as it was. Throws what write() throws.
class pendingReport {
 public:
  pendingReport(std::string_view text, const std::string& input, const std::string& report);
  // True when the copy of text is written: text is not read again.
  bool copied() const { return to == where::replacing; }
  void finish(bool verdict);

 private:
  enum class where { standardOutput, inPlace, replacing };
  std::string_view text;
  std::string report;
  std::filesystem::path file;  // the file replaced
  replacementFile next;
  where to = where::standardOutput;
};

#endif  // FDPRESERVE_REPORT_H
