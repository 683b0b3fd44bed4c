/*
 * Prepares attribute closures for the run loops in the header. Construction sizes the tables and
 * records which ids occur on right sides; begin then resets the per-closure state, queues the
 * start ids and chooses between counting and watching. The choice holds for the whole closure, and
 * begin has to precede run. Watch lists carry over between closures.
 */
#include "engine/closer.h"

#include <algorithm>
#include <limits>

#include "base/intrinsics.h"

closer::closer(const compiled& source, const idLists& waiting, const tuning& settings)
    : c(source),
      waitingOn(waiting),
      watchAbove(settings.watchPerDependency * source.lefts.size() + settings.watchFixed),
      seen(static_cast<std::size_t>(source.names)),
      missing(source.lefts.size()) {
  ownRights.bits.assign((static_cast<std::size_t>(source.names) + 63) / 64, 0);
  for (int b : source.rights.items)
    ownRights.bits[static_cast<std::size_t>(b) / 64] |= std::uint64_t{1}
                                                        << (static_cast<std::size_t>(b) % 64);
  // Counted from the bits, so an id on several right sides counts once.
  for (std::uint64_t word : ownRights.bits)
    ownRights.ids += static_cast<std::size_t>(bitCount(word));
}

// Copies the pointer to the right sides, not the bits, so a closer made from such a closer still
// points into the first one's ownRights.
closer::closer(const closer& like, const tuning& settings)
    : c(like.c),
      waitingOn(like.waitingOn),
      watchAbove(settings.watchPerDependency * c.lefts.size() + settings.watchFixed),
      seen(static_cast<std::size_t>(c.names)),
      missing(c.lefts.size()),
      rights(like.rights) {}

void closer::watchFirstNames() {
  watchers.assign(static_cast<std::size_t>(c.names), {});
  std::vector<std::uint32_t> count(watchers.size(), 0);
  // An empty left side has no id to watch; run applies those dependencies from c.unconditional.
  for (std::size_t d = 0; d < c.lefts.size(); ++d)
    if (c.lefts.length(d) > 0) ++count[static_cast<std::size_t>(*c.lefts.begin(d))];
  for (std::size_t a = 0; a < watchers.size(); ++a) watchers[a].reserve(count[a]);
  for (std::size_t d = 0; d < c.lefts.size(); ++d)
    if (c.lefts.length(d) > 0)
      watchers[static_cast<std::size_t>(*c.lefts.begin(d))].push_back(static_cast<int>(d));
  watching = true;
}

std::size_t closer::onRightIn(const std::uint64_t* bits) const {
  std::size_t ids = 0;
  for (std::size_t k = 0; k < rights->bits.size(); ++k)
    ids += static_cast<std::size_t>(bitCount(bits[k] & rights->bits[k]));
  return ids;
}

void closer::begin(const int* first, const int* last, const std::uint64_t* closedBase,
                   std::size_t baseOnRight) {
  seen.clear();
  missing.clear();
  order.clear();
  next = position = pendingUnconditional = steps = 0;
  base = closedBase;
  // With 5 right-side ids, 2 of them in the base, 3 are left. An uncounted base gets the maximum,
  // so the count cannot reach 0 and end the run early.
  rightsLeft = base == nullptr             ? rights->ids
               : baseOnRight == notCounted ? std::numeric_limits<std::size_t>::max()
                                           : rights->ids - baseOnRight;
  // Watches cannot skip the base, whose ids are never queued.
  std::size_t visits = 0;
  if (base == nullptr)
    for (const int* a = first; a != last; ++a)
      visits += waitingOn.length(static_cast<std::size_t>(*a));
  watchingRun = visits > watchAbove;
  const std::uint64_t* onRightSide = rights->bits.data();
  for (const int* a = first; a != last; ++a) {
    // Skipping base ids and repeats keeps rightsLeft from being lowered twice for one id.
    if (inBase(*a) || !seen.add(*a)) continue;
    order.push_back(*a);
    const std::size_t i = static_cast<std::size_t>(*a);
    rightsLeft -= (onRightSide[i / 64] >> (i % 64)) & 1;
  }
}
