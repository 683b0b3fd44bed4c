// One grow of Z({from}) for several wants (derivations::growEach): a grow
// for one want visits as the grow for all of them does, up to where it
// ends, so each want's end is where its own grow would have ended.
#include <algorithm>

#include "explain/derivations.h"

#ifndef __EMSCRIPTEN__
void derivations::growEach(growth& z, int from, const std::vector<std::vector<int> >& wants,
                           std::vector<ending>& ends) {
  ends.assign(wants.size(), ending{});
  eachOpen.clear();
  eachWant.clear();
  inK.clear();
  for (std::size_t i = 0; i < wants.size(); ++i) {
    eachOpen.push_back(i);
    for (const int y : wants[i])
      if (inK.add(y)) eachWant.push_back(y);
  }
  // Whatever way the grow ends, even by an exception, the next grow is
  // not one for several wants.
  struct done {
    derivations& d;
    growth& z;
    ~done() {
      d.eachOpen.clear();
      d.eachWants = nullptr;
      d.eachEnds = nullptr;
      z.holdClosures(false);
    }
  } after{*this, z};
  eachWants = &wants;
  eachEnds = &ends;
  wanted = nullptr;
  endedIn = nullptr;
  // A closure kept by the grow would be seen by the grows of the wants
  // after the first open one: it is not kept, and those wants end there.
  z.holdClosures(true);
  z.grow(&from, &from + 1, eachWant, false, *this);
  // The grow ran out of schemas or of names that can join: so would theirs.
  for (const std::size_t i : eachOpen)
    ends[i] = {visits.size(), z.z().size(), noId, !z.closureHeld()};
}

// Z reached a, whose derivation is kept: the open wants that Z and Z({a})
// hold end there, as endIn would end each; true once none is open.
bool derivations::endEach(int a, growth& z) {
  if (maxBlocks == 0 || eachOpen.empty()) return false;
  const block* const table = blockOf(a);
  if (table == nullptr) return false;
  const std::uint64_t* const inZ = z.zWords();
  std::size_t open = 0;
  for (const std::size_t i : eachOpen) {
    const std::vector<int>& want = (*eachWants)[i];
    bool ends = !want.empty();
    for (auto y = want.begin(); y != want.end() && ends; ++y)
      ends = ((inZ[at(*y) / 64] >> (at(*y) % 64)) & 1) != 0 || table->stepOf[at(*y)] != 0;
    if (ends)
      (*eachEnds)[i] = {visits.size(), z.z().size(), a};
    else
      eachOpen[open++] = i;
  }
  eachOpen.resize(open);
  return open == 0 && endAll(z);
}

// A visit ended: the open wants that Z holds end there, as a grow for one
// of them stops once Z holds it.
void derivations::endHeld(growth& z) {
  if (eachOpen.empty()) return;
  const std::uint64_t* const inZ = z.zWords();
  std::size_t open = 0;
  for (const std::size_t i : eachOpen) {
    const std::vector<int>& want = (*eachWants)[i];
    const bool held = std::all_of(want.begin(), want.end(), [&](int y) {
      return ((inZ[at(y) / 64] >> (at(y) % 64)) & 1) != 0;
    });
    if (held)
      (*eachEnds)[i] = {visits.size(), z.z().size(), noId};
    else
      eachOpen[open++] = i;
  }
  eachOpen.resize(open);
  if (open == 0) endAll(z);
}

// Every want has ended: what they want joins Z, past all their ends, which
// stops the grow.
bool derivations::endAll(growth& z) {
  for (const int y : eachWant) z.join(y);
  return true;
}
#endif
