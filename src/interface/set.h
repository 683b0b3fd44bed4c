// An insertion-ordered set of values, generic over the element type, and
// trim, the blank stripper that its text constructor uses.
//
// Invariants:
//  - Members keep the order in which they were added; nothing sorts, hashes
//    or reorders them by value.
//  - operator== is positional: the same members at the same positions.
//  - operator+ lays out the left operand's distinct members first, in their
//    order, and only appends the other's missing members: growing a set by
//    union never moves a member that it already holds.
// The fixed-point loops of the analysis rely on the last two facts.
//
// A set built through push holds no two equal members. The text constructor
// keeps every piece of its text, so an attribute set made from text may hold
// a name twice and may hold the empty name.
//
// A set holds exactly its members and grows as needed; copies are deep and
// share nothing.
#ifndef FDPRESERVE_SET_H
#define FDPRESERVE_SET_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "interface/member_array.h"
#include "text/input_format.h"

// The classic size of a classroom input: 100 schemas, 100 dependencies,
// 100 names in a list. Kept as a reference figure only; no set and no
// computation is limited by it.
constexpr int MAX = 100;

// Strips the blank (0x20, and only it) from both ends of s, in place.
inline void trim(std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) {
    s.clear();
    return;
  }
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, first);
}

template <typename T>
class set {
 public:
  set() = default;

  // Attribute sets only: the comma-separated names of text, in text order.
  // The whole text and then every piece are trimmed; every piece is kept,
  // so k commas give k + 1 members, empty and repeated names included.
  explicit set(std::string text) {
    static_assert(std::is_same_v<T, std::string>, "only an attribute set is built from text");
    trim(text);
    members.reserve(1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')));
    forEachName(text, [&](std::string_view name) { members.push_back(std::string(name)); });
  }

  // The number of members.
  int getN() const { return static_cast<int>(members.size()); }

  // Adds element behind the last member unless an equal member is present.
  void push(const T& element) {
    if (!contains(element)) members.push_back(element);
  }

  // Makes room for count members in all, so that adding up to that many
  // moves none.
  void reserve(std::size_t count) { members.reserve(count); }

  // Adds element without looking for an equal member.
  // REQUIRES: no member equals element (the caller has checked, for
  // instance with a hash index of its own), or the set is an attribute set
  // being made as the text constructor makes it (which keeps repeats).
  void pushNew(T element) { members.push_back(std::move(element)); }

  // Removes the first member equal to element; the members behind it move
  // down one place and keep their order. No equal member: no change.
  void pop(const T& element) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members.begin()[i] == element) {
        members.erase(i);
        return;
      }
    }
  }

  // A copy of the member at position index, counted from 0. An index
  // outside 0 to getN() - 1 throws std::out_of_range.
  T operator[](int index) const { return members.at(static_cast<std::size_t>(index)); }

  // Read-only traversal in member order, without copies.
  const T* begin() const { return members.begin(); }
  const T* end() const { return members.end(); }

  bool contains(const T& element) const {
    for (const T& member : members)
      if (member == element) return true;
    return false;
  }

  // Positional equality: the same number of members, equal at every
  // position. {A, B} and {B, A} differ, and so do {A, A} and {A}.
  bool operator==(const set& other) const { return members == other.members; }
  bool operator!=(const set& other) const { return !(*this == other); }

  // Attribute sets: true when every member is also a member of other.
  // Order and repeats play no part; an empty set is a subset of every set.
  bool operator<=(const set& other) const {
    const lookup in(other);
    for (const T& member : members)
      if (!in.has(member)) return false;
    return true;
  }

  // Attribute sets: intersection. The members of this set that other holds,
  // in this set's order, each once.
  set operator*(const set& other) const {
    const lookup in(other);
    set result;
    lookup taken;
    for (const T& member : members)
      if (in.has(member) && taken.add(member)) result.members.push_back(member);
    return result;
  }

  // Attribute sets: union. This set's distinct members in their order, then
  // those members of other not yet present, in other's order.
  set operator+(const set& other) const {
    set result;
    lookup taken;
    for (const T& member : members)
      if (taken.add(member)) result.members.push_back(member);
    for (const T& member : other.members)
      if (taken.add(member)) result.members.push_back(member);
    return result;
  }

 private:
  // Membership among attribute names in constant time, so that operations
  // on large attribute sets stay linear. Views point into sets that outlive
  // the lookup.
  class lookup {
   public:
    lookup() = default;
    explicit lookup(const set& s) {
      for (const T& member : s.members) names.insert(member);
    }
    bool has(std::string_view name) const { return names.count(name) != 0; }
    // True when name was not present before.
    bool add(std::string_view name) { return names.insert(name).second; }

   private:
    std::unordered_set<std::string_view> names;
  };

  memberArray<T> members;
};

#endif  // FDPRESERVE_SET_H
