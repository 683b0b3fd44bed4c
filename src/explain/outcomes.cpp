// The explanation's decision is the test's own (decision.h), with a
// recorder that goes on past a loss, notes what it is told and, with all,
// derives every kept dependency once every group is decided.
#include "explain/outcomes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/ids.h"
#include "engine/decision.h"
#include "engine/growth.h"
#include "engine/single_names.h"
#include "explain/deriver.h"

namespace {

// The recorder of decision.h: every group is decided; with all, the
// schema of each dependency inside one, and the kept groups, whose
// derivations are made once every group is decided.
template <bool all>
class teller {
 public:
  static constexpr bool goesOn = true;
  static constexpr bool tellsSchema = all;
  static constexpr bool tellsKept = all;

  teller(const compiled& source, const textPlaces& where, const std::vector<int>& firsts,
         const tuning& settings, outcomes& told)
      : c(source), places(where), firstDependency(firsts), t(settings), out(told) {}

  // A repeated dependency is told once, on its first line.
  void asked(std::vector<int>& ds) {
    ds.erase(
        std::remove_if(ds.begin(), ds.end(), [&](int d) { return firstDependency[at(d)] != d; }),
        ds.end());
  }
  void inside(int d, int schema) {
    out.kinds[at(d)] = outcomes::inside;
    out.detail[at(d)] = at(schema);
  }
  void kept(const int* first, const int* last, const std::vector<int>& want,
            singleNameCaches& caches, growth&) {
    later(first, first, last, want, caches);
  }
  // Some dependency of the group is lost: Z to its end tells which. Its
  // bits say what Z holds; the list of Z is made and packed once for the
  // group, and every lost dependency of it refers to that one list.
  void lost(const int* first, const int* last, const std::vector<int>& want,
            singleNameCaches& caches, growth& z) {
    const std::uint64_t* const inZ = z.zWords();
    const auto has = [&](int b) { return ((inZ[at(b) / 64] >> (at(b) % 64)) & 1) != 0; };
    std::size_t list = noList;
    keptOnes.clear();
    for (const int* d = first; d != last; ++d) {
      if (std::all_of(c.rights.begin(at(*d)), c.rights.end(at(*d)), has)) {
        keptOnes.push_back(*d);
        continue;
      }
      if (list == noList) {
        reached = z.z();
        std::sort(reached.begin(), reached.end());
        list = out.packed.size();
        out.packed.putList(reached);
      }
      lose(at(*d), list);
    }
    later(first, keptOnes.data(), keptOnes.data() + keptOnes.size(), want, caches);
  }

  void decided(singleNameCaches& caches, growth& z) {
    if constexpr (all) {
      std::vector<std::size_t> order(laterFrom.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t i, std::size_t j) { return laterFrom[i] < laterFrom[j]; });
      deriver derivation(c, t, out);
      for (const std::size_t i : order) {
        const std::size_t x = at(laterGroup[i]);
        derivation.derive(c.lefts.begin(x), c.lefts.end(x), keptLater.begin(i), keptLater.end(i),
                          laterFrom[i], z, caches);
      }
    }
  }

 private:
  // The kept dependencies [firstKept, lastKept) of the group of first are
  // derived later. A single name of a larger left side whose kept Z
  // holds every right side of the group: its derivation serves, and it
  // serves every such left side in a row.
  void later(const int* first, const int* firstKept, const int* lastKept,
             const std::vector<int>& want, const singleNameCaches& caches) {
    if (!all || firstKept == lastKept) return;
    keptLater.items.insert(keptLater.items.end(), firstKept, lastKept);
    keptLater.close();
    const std::size_t x = at(*first);
    int from = noId;
    if (c.lefts.length(x) > 1)
      for (const int* a = c.lefts.begin(x); a != c.lefts.end(x) && from == noId; ++a) {
        const int row = caches.reachedOf(*a);
        if (row >= 0 &&
            std::all_of(want.begin(), want.end(), [&](int b) { return caches.rows().has(row, b); }))
          from = *a;
      }
    laterFrom.push_back(from);
    laterGroup.push_back(*first);
  }

  // Dependency d is lost; Z of its left side, ascending, is packed at list.
  void lose(std::size_t d, std::size_t list) {
    out.kinds[d] = outcomes::lost;
    if (out.detail.empty()) out.detail.assign(c.lefts.size(), 0);
    out.detail[d] = list;
  }
  static constexpr std::size_t noList = ~std::size_t{0};

  const compiled& c;
  const textPlaces& places;
  const std::vector<int>& firstDependency;
  const tuning& t;
  outcomes& out;
  std::vector<int> reached, keptOnes;
  // The groups whose derivations are made once every group is decided:
  // their kept dependencies, the name whose Z serves them (or noId), and
  // a dependency of the group, for its left side.
  idLists keptLater;
  std::vector<int> laterFrom, laterGroup;
};

// Every kept dependency's derivation follows the closures kept while
// deciding (tuning::shortClosures): they are kept as they always were.
template <bool all>
bool decideAs(const compiled& c, const textPlaces& places, const std::vector<int>& firsts,
              const tuning& settings, outcomes& out) {
  tuning t = settings;
  if (all) t.shortClosures = false;
  teller<all> r(c, places, firsts, t, out);
  return decision::decide(c, t, r);
}

}  // namespace

bool decideOutcomes(const compiled& c, const textPlaces& places,
                    const std::vector<int>& firstDependency, bool all, const tuning& settings,
                    outcomes& out) {
  out.kinds.assign(c.lefts.size(), outcomes::trivial);
  if (all) out.detail.assign(c.lefts.size(), 0);
  return all ? decideAs<true>(c, places, firstDependency, settings, out)
             : decideAs<false>(c, places, firstDependency, settings, out);
}
