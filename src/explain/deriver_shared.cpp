// One grow for the groups that one name serves, one after another
// (deriver::share): the end that each group's own grow would have.
#include <utility>

#include "explain/deriver.h"

#ifndef __EMSCRIPTEN__
// The end of the groups' grow that firstKept's group has, when share told
// of it and Z({from}) is not kept; the grow is made at the first of them.
const derivations::ending* deriver::sharedEnd(int from, const int* firstKept, const int* lastKept,
                                              growth& z) {
  if (from != shareFrom || shareGroups.size() < sharedGroups || shareNext >= shareGroups.size() ||
      shareGroups[shareNext] != std::make_pair(firstKept, lastKept) ||
      (shareNext > 0 && sharedIn != &z)) {
    shareFrom = noId;
    return nullptr;
  }
  if (shareNext == 0) {
    shareWants.resize(shareGroups.size());
    for (std::size_t g = 0; g < shareGroups.size(); ++g) {
      shareWants[g].clear();
      marked.clear();
      for (const int* d = shareGroups[g].first; d != shareGroups[g].second; ++d)
        for (const int* b = c.rights.begin(at(*d)); b != c.rights.end(at(*d)); ++b)
          if (marked.add(*b)) shareWants[g].push_back(*b);
    }
    steps.growEach(z, from, shareWants, shareEnds);
    sharedIn = &z;
    lastShared = nullptr;
  }
  // From the first group whose end is not exact on, each grows its own.
  if (!shareEnds[shareNext].exact) {
    shareFrom = noId;
    return nullptr;
  }
  return &shareEnds[shareNext++];
}
#endif
