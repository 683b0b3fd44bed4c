// The visits of a wide schema that Z visits again (tuning::residentWidth):
// its closure is kept in a closer of its own for the rest of the growth,
// and each later visit resumes it from the names that Z gained since.
#include "engine/growth.h"

// A schema visited again takes a closer of its own, started from Z * R.
template <typename W>
void growth::startResident(int r, W& watch) {
  if (residing == residents.size())
    residents.push_back(std::make_unique<resident>(closing, t, c.names));
  if (residentOf.empty()) residentOf.assign(c.schemas.size(), noId);
  residentOf[at(r)] = static_cast<int>(residing);
  resident& k = *residents[residing++];
  k.schema = r;
  k.members.clear();
  w.clear();
  k.open = 0;
  for (const int* a = c.schemas.begin(at(r)); a != c.schemas.end(at(r)); ++a) {
    k.members.add(*a);
    if (inZ(*a))
      w.push_back(*a);
    else
      k.open += closing.onRight(*a);
  }
  k.closing.begin(w.data(), w.data() + w.size());
  k.fed = inOrder.size();
  k.taken = 0;
  resume(k, watch);
}

// The closure of the schema's closer goes on from the names that Z gained
// since it last ran: it is closure(Z * R) again, and what it reaches in R
// joins Z. It stops once it holds every name of R on a right side; then
// Z holds them all, and later visits find nothing open.
template <typename W>
void growth::resume(resident& k, W& watch) {
  for (; k.fed < inOrder.size(); ++k.fed) {
    const int b = inOrder[k.fed];
    if (!k.members.has(b)) continue;
    k.open -= closing.onRight(b);
    k.closing.add(b);
  }
  if (k.open == 0) return;
  // Every id of Z * R is in the closure, so what it reaches of R is new.
  std::size_t reached = 0;
  k.closing.run([&](int b) { return k.members.has(b) && ++reached == k.open; });
  const std::vector<int>& order = k.closing.reached();
  for (; k.taken < order.size(); ++k.taken)
    if (k.members.has(order[k.taken]) && !inZ(order[k.taken])) gain(order[k.taken], watch);
}

template void growth::startResident(int, unwatched&);
template void growth::startResident(int, watched&);
template void growth::resume(resident&, unwatched&);
template void growth::resume(resident&, watched&);
