// The kept groups of --explain=all between their decision and their
// derivation, held in no room per dependency: each group's first
// dependency, and the details of its dependencies (outcomes.h), which
// their derivations set later, linking each to the next. Once every group
// is told, they are put in the order in which they are derived (those
// without a serving name first, then by that name, each in the order
// told); from then on only their first dependencies, 32 bits a group in
// that order, and the runs of equal serving names lie beside the
// derivations.
#ifndef FDPRESERVE_OUTCOMES_GROUPS_H
#define FDPRESERVE_OUTCOMES_GROUPS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "base/ids.h"
#include "explain/outcomes.h"
#include "text/text_places.h"

#ifdef __EMSCRIPTEN__
// The page's build, whose inputs are small and whose code is kept small,
// holds the groups as lists, in the order told, in told's lists and
// serving names, and their order beside.
class keptGroups {
 public:
  explicit keptGroups(outcomes& told) : lists(told.keptOf), servedBy(told.servedBy) {}
  void add(const int* first, const int* last, int from) {
    lists.items.insert(lists.items.end(), first, last);
    lists.close();
    servedBy.push_back(from);
  }
  void order() {
    ordered.resize(servedBy.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](std::uint32_t i, std::uint32_t j) { return servedBy[i] < servedBy[j]; });
  }
  std::size_t size() const { return servedBy.size(); }
  std::size_t dependencies() const { return lists.items.size(); }
  idSpan of(std::size_t k) const { return {lists.begin(ordered[k]), lists.end(ordered[k])}; }
  int from(std::size_t k) const { return servedBy[ordered[k]]; }

 private:
  idLists& lists;
  std::vector<int>& servedBy;
  std::vector<std::uint32_t> ordered;
};
#else
class keptGroups {
 public:
  explicit keptGroups(outcomes& told) : links(told.detail) {}
  // A group of the dependencies [first, last), not empty, served by the
  // kept Z of name from (or noId). Until their group is taken, the
  // details of these dependencies link each to the next, the last to
  // itself: they are not read before their derivation sets them.
  void add(const int* first, const int* last, int from) {
    heads.push_back(static_cast<std::uint32_t>(*first));
    for (const int* d = first; d + 1 != last; ++d) links.set(at(d[0]), at(d[1]));
    links.set(at(last[-1]), at(last[-1]));
    servedBy.push_back(from);
    count += static_cast<std::size_t>(last - first);
  }
  // Puts the groups in the order of their derivation; append and from
  // then number them in that order.
  void order() {
    std::vector<std::uint32_t> order(heads.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t i, std::uint32_t j) { return servedBy[i] < servedBy[j]; });
    for (std::size_t k = 0; k < order.size(); ++k)
      if (k == 0 || servedBy[order[k]] != servedBy[order[k - 1]])
        runs.emplace_back(static_cast<std::uint32_t>(k), servedBy[order[k]]);
    for (std::uint32_t& k : order) k = heads[k];
    heads = std::move(order);
    servedBy = std::vector<int>();
  }

  std::size_t size() const { return heads.size(); }
  // The dependencies of every group.
  std::size_t dependencies() const { return count; }
  // The dependencies of group k, in the order added, valid until the
  // next call; from then on their details are free for their derivations.
  // The links of a few groups are followed in turns, so that their
  // reads, each to anywhere among the details, overlap.
  idSpan of(std::size_t k) {
    if (k < firstTaken || k >= firstTaken + taken) take(k);
    const std::vector<int>& l = lists[k - firstTaken];
    return {l.data(), l.data() + l.size()};
  }
  // REQUIRES: order() was called.
  int from(std::size_t k) const {
    const auto after = std::upper_bound(
        runs.begin(), runs.end(), k,
        [](std::size_t i, const std::pair<std::uint32_t, int>& run) { return i < run.first; });
    return std::prev(after)->second;
  }

 private:
  detailNumbers& links;
  std::vector<std::uint32_t> heads;  // per group, its first dependency
  std::vector<int> servedBy;         // per group, until order()
  // After order(): the first group of each run of equal serving names.
  std::vector<std::pair<std::uint32_t, int> > runs;
  std::size_t count = 0;
  // Groups [firstTaken, firstTaken + taken), each in a list of its own.
  void take(std::size_t k) {
    firstTaken = k;
    taken = std::min(ahead, heads.size() - k);
    // The groups still open, each with the dependency it is at: a group
    // that ends leaves the turns, so that a long one walks alone.
    std::size_t at[ahead], group[ahead], open = taken;
    for (std::size_t i = 0; i < taken; ++i) {
      lists[i].clear();
      at[i] = heads[k + i];
      group[i] = i;
    }
    while (open > 0)
      for (std::size_t i = 0; i < open;) {
        lists[group[i]].push_back(static_cast<int>(at[i]));
        const std::size_t next = links[at[i]];
        if (next != at[i]) {
          at[i++] = next;
          continue;
        }
        --open;
        at[i] = at[open], group[i] = group[open];
      }
  }
  static constexpr std::size_t ahead = 16;
  std::vector<int> lists[ahead];
  std::size_t firstTaken = 0, taken = 0;
};
#endif

#endif  // FDPRESERVE_OUTCOMES_GROUPS_H
