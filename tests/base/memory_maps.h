// What the system says of this process's memory, for the tests of where
// blocks lie: the mapping that holds an address, and whether huge pages
// are given on request. Linux only; elsewhere they find nothing.
#ifndef FDPRESERVE_TESTS_MEMORY_MAPS_H
#define FDPRESERVE_TESTS_MEMORY_MAPS_H

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

// The first line (range and name) and the VmFlags of the mapping that
// holds address, from /proc/self/smaps; empty when there is none to read.
inline std::string mappingOf(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::string found;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t first = 0, last = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> first >> dash >> last && dash == '-' && line.find(' ') != 0) {
      found = first <= at && at < last ? line : "";
    } else if (!found.empty() && line.rfind("VmFlags:", 0) == 0) {
      return found + " " + line + " ";
    }
  }
  return "";
}

// True when the system gives huge pages to memory that asks for them.
inline bool hugePagesOnRequest() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  return std::getline(setting, line) && line.find("[never]") == std::string::npos;
}

#endif  // FDPRESERVE_TESTS_MEMORY_MAPS_H
