/*
 * Defines the two shared strings, both empty until they are assigned.
 */
#include "cli/file_names.h"

std::string input;
std::string output;
