// How the explanation writes a name: bare when a reader can tell where it
// begins and ends (every byte from 0x21 to 0x7E or from 0x80 up, none of
// them ' \ : ; ( or ), and no "->" or no-break space in it); otherwise, the
// empty name too, in single quotes, with \\, \', \t and \xHH for the other
// bytes below 0x20, for 0x7F and for the bytes of a no-break space
// (characters.h). Other bytes from 0x80 up are written as they are, so that
// accented names read as in the file.
#ifndef FDPRESERVE_WRITTEN_NAMES_H
#define FDPRESERVE_WRITTEN_NAMES_H

#include <string>
#include <string_view>

// Appends name, as written, to out.
void appendName(std::string& out, std::string_view name);

#endif  // FDPRESERVE_WRITTEN_NAMES_H
