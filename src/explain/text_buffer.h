// Text gathered in a buffer of fixed size that is handed to a sink each
// time it fills, so that text of any length is written with bounded
// memory. Short pieces are copied a word at a time.
#ifndef FDPRESERVE_TEXT_BUFFER_H
#define FDPRESERVE_TEXT_BUFFER_H

#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

class textBuffer {
 public:
  // Bytes a short piece may be read past its end (see putPadded).
  static constexpr std::size_t padding = 16;

  explicit textBuffer(const std::function<void(std::string_view)>& sink)
      : to(sink), bytes(capacity + padding) {}
  textBuffer(const textBuffer&) = delete;
  textBuffer& operator=(const textBuffer&) = delete;

  void put(std::string_view s) {
    if (s.size() > capacity - used) {
      flush();
      if (s.size() > capacity) return to(s);
    }
    std::memcpy(bytes.data() + used, s.data(), s.size());
    used += s.size();
  }
  void put(char ch) {
    if (used == capacity) flush();
    bytes[used++] = ch;
  }
  // Two bytes, such as ", ".
  void put(char first, char second) {
    if (used + 2 > capacity) flush();
    bytes[used] = first;
    bytes[used + 1] = second;
    used += 2;
  }
  // s, where padding bytes after it may be read: a piece of up to padding
  // bytes is copied whole, at once.
  void putPadded(const char* s, std::size_t n) {
    if (n > padding) return put(std::string_view(s, n));
    if (used + n > capacity) flush();
    std::memcpy(bytes.data() + used, s, padding);
    used += n;
  }
  // Hands what the buffer holds to the sink.
  void flush() {
    if (used > 0) to(std::string_view(bytes.data(), used));
    used = 0;
  }

 private:
  static constexpr std::size_t capacity = std::size_t{1} << 16;
  const std::function<void(std::string_view)>& to;
  std::vector<char> bytes;
  std::size_t used = 0;
};

#endif  // FDPRESERVE_TEXT_BUFFER_H
