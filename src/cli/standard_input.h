// Whether a file name leads to the file that standard input reads, so that
// "fdpreserve - same.txt < same.txt" is refused before the report would
// empty its own input. Compares the identity of the open file (device and
// inode; on Windows volume and file index) with that of the named one.
#ifndef FDPRESERVE_STANDARD_INPUT_H
#define FDPRESERVE_STANDARD_INPUT_H

#include <string>

// True when name exists and is the file open as standard input; false when
// either cannot be examined.
bool isStandardInput(const std::string& name);

#endif  // FDPRESERVE_STANDARD_INPUT_H
