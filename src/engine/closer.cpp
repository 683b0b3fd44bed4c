#include "engine/closer.h"

#include <algorithm>

closer::closer(const compiled& source, const idLists& waiting, const tuning& settings)
    : c(source),
      waitingOn(waiting),
      watchAbove(settings.watchPerDependency * source.lefts.size() + settings.watchFixed),
      missing(source.lefts.size(), 0),
      seen(static_cast<std::size_t>(source.names)),
      counted(source.lefts.size()) {}

void closer::watchFirstNames() {
  watchers.assign(static_cast<std::size_t>(c.names), {});
  std::vector<std::uint32_t> count(watchers.size(), 0);
  for (std::size_t d = 0; d < c.lefts.size(); ++d)
    if (c.lefts.length(d) > 0) ++count[static_cast<std::size_t>(*c.lefts.begin(d))];
  for (std::size_t a = 0; a < watchers.size(); ++a) watchers[a].reserve(count[a]);
  for (std::size_t d = 0; d < c.lefts.size(); ++d)
    if (c.lefts.length(d) > 0)
      watchers[static_cast<std::size_t>(*c.lefts.begin(d))].push_back(static_cast<int>(d));
  watching = true;
}

void closer::begin(const int* first, const int* last, const std::uint64_t* closedBase) {
  seen.clear();
  counted.clear();
  order.clear();
  next = position = pendingUnconditional = steps = 0;
  base = closedBase;
  // Watches cannot skip the base, whose ids are never queued.
  std::size_t visits = 0;
  if (base == nullptr)
    for (const int* a = first; a != last; ++a)
      visits += waitingOn.length(static_cast<std::size_t>(*a));
  watchingRun = visits > watchAbove;
  for (const int* a = first; a != last; ++a) {
    if (inBase(*a) || !seen.add(*a)) continue;
    order.push_back(*a);
  }
}
