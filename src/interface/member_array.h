// The storage of a set: a growable array whose length and capacity live in
// its one heap block, in front of the elements, so that the array itself
// is a single pointer and an empty array allocates nothing. A loaded
// dependency set holds millions of small sets; this keeps each to one
// pointer and one allocation.
#ifndef FDPRESERVE_MEMBER_ARRAY_H
#define FDPRESERVE_MEMBER_ARRAY_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

template <typename T>
class memberArray {
  static_assert(std::is_nothrow_move_constructible_v<T>,
                "growing moves the elements and must not fail halfway");

 public:
  memberArray() = default;
  memberArray(const memberArray& other) {
    if (other.size() == 0) return;
    // Filled through a local, whose destructor cleans up when a copy fails.
    memberArray copy;
    copy.block = allocate(other.size());
    for (const T& element : other) copy.append(element);
    swap(copy);
  }
  memberArray(memberArray&& other) noexcept : block(std::exchange(other.block, nullptr)) {}
  memberArray& operator=(const memberArray& other) {
    if (this != &other) memberArray(other).swap(*this);
    return *this;
  }
  memberArray& operator=(memberArray&& other) noexcept {
    memberArray(std::move(other)).swap(*this);
    return *this;
  }
  ~memberArray() {
    if (block == nullptr) return;
    std::destroy(data(), data() + size());
    ::operator delete(block);
  }
  void swap(memberArray& other) noexcept { std::swap(block, other.block); }

  std::size_t size() const { return block == nullptr ? 0 : block->size; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  const T& at(std::size_t index) const {
    if (index >= size()) throw std::out_of_range("set index out of range");
    return data()[index];
  }

  // Room for count elements in all.
  void reserve(std::size_t count) {
    if (count > capacity()) regrow(count);
  }
  void push_back(const T& element) {
    if (size() == capacity()) {
      // element may be one of ours: copy it before the storage moves.
      T copy(element);
      regrow(grown());
      append(std::move(copy));
    } else {
      append(element);
    }
  }
  void push_back(T&& element) {
    if (size() == capacity()) regrow(grown());
    append(std::move(element));
  }
  // Removes the element at index; those behind it move down one place.
  void erase(std::size_t index) {
    T* items = data();
    const std::size_t n = size();
    for (std::size_t i = index; i + 1 < n; ++i) items[i] = std::move(items[i + 1]);
    std::destroy_at(items + n - 1);
    --block->size;
  }

  bool operator==(const memberArray& other) const {
    const std::size_t n = size();
    if (n != other.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (!(data()[i] == other.data()[i])) return false;
    return true;
  }

 private:
  struct header {
    std::uint32_t size;
    std::uint32_t capacity;
  };
  // The elements start at the first suitably aligned place after the header.
  static constexpr std::size_t offset = (sizeof(header) + alignof(T) - 1) / alignof(T) * alignof(T);
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                "operator new must align the elements");

  T* data() const {
    return block == nullptr ? nullptr
                            : std::launder(reinterpret_cast<T*>(
                                  reinterpret_cast<unsigned char*>(block) + offset));
  }
  std::size_t capacity() const { return block == nullptr ? 0 : block->capacity; }
  std::size_t grown() const { return capacity() == 0 ? 1 : 2 * capacity(); }

  static header* allocate(std::size_t count) {
    if (count > std::numeric_limits<std::uint32_t>::max() ||
        count > (std::numeric_limits<std::size_t>::max() - offset) / sizeof(T))
      throw std::length_error("set too large");
    void* memory = ::operator new(offset + count * sizeof(T));
    return ::new (memory) header{0, static_cast<std::uint32_t>(count)};
  }
  // Moves the elements to a block with room for count.
  void regrow(std::size_t count) {
    header* fresh = allocate(count);
    T* to = reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(fresh) + offset);
    const std::size_t n = size();
    T* from = data();
    for (std::size_t i = 0; i < n; ++i) {
      ::new (static_cast<void*>(to + i)) T(std::move(from[i]));
      std::destroy_at(from + i);
    }
    fresh->size = static_cast<std::uint32_t>(n);
    ::operator delete(block);
    block = fresh;
  }
  template <typename U>
  void append(U&& element) {
    ::new (static_cast<void*>(data() + block->size)) T(std::forward<U>(element));
    ++block->size;
  }

  header* block = nullptr;
};

#endif  // FDPRESERVE_MEMBER_ARRAY_H
