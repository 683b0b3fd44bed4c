// The two file names of a run, set once from the command line.
#ifndef FDPRESERVE_FILE_NAMES_H
#define FDPRESERVE_FILE_NAMES_H

#include <string>

extern std::string input;   // the input file
extern std::string output;  // the report file

#endif  // FDPRESERVE_FILE_NAMES_H
