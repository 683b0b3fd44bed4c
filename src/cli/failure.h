// A failure the user must know about, with the text that follows the
// program's name on standard error: "<what failed>: <why>".
#ifndef FDPRESERVE_FAILURE_H
#define FDPRESERVE_FAILURE_H

#include <stdexcept>
#include <string>

class failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

#endif  // FDPRESERVE_FAILURE_H
