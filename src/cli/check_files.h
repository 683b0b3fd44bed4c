// fdpreserve --check FILE...: no report; for each FILE in order, its
// summary line on standard output (with --explain, its explanation, which
// ends with that line), its warnings on standard error. A FILE that cannot
// be read is one line on standard error, and the others are still checked.
// "-" reads standard input, once; a second "-" is the same text again.
#ifndef FDPRESERVE_CHECK_FILES_H
#define FDPRESERVE_CHECK_FILES_H

#include "cli/arguments.h"

// The exit status, as cmp and diff give theirs: 2 when a FILE could not be
// read or checked or standard output could not be written, else 1 when a
// FILE is not preserved, else 0.
int checkFiles(const arguments& args);

#endif  // FDPRESERVE_CHECK_FILES_H
