/*
 * Holds the two command-line arguments, stored by run before readInput.
 */
#include "names.h"

// Still empty if failChecking reports before run assigns it.
std::string input;
std::string output;
