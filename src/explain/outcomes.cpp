// The explanation's decision is the test's own (decision.h), with a
// recorder that goes on past a loss, notes what it is told and, with all,
// derives every kept dependency once every group is decided.
#include "explain/outcomes.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/ids.h"
#include "engine/decision.h"
#include "engine/growth.h"
#include "engine/single_names.h"
#include "explain/deriver.h"

namespace {

// The page's build derives every group with the decision: its inputs are
// small, and its code is kept small.
#ifdef __EMSCRIPTEN__
constexpr bool laterBuiltIn = false;
#else
constexpr bool laterBuiltIn = true;
#endif

// The recorder of decision.h: every group is decided; with all, the
// schema of each dependency inside one, and the kept groups, whose
// derivations are made once every group is decided.
template <bool all>
class teller {
 public:
  static constexpr bool goesOn = true;
  static constexpr bool tellsSchema = all;
  static constexpr bool tellsKept = all;

  teller(const compiled& source, const textPlaces& where, const firstsOfEquals& firsts,
         const tuning& settings, outcomes& told)
      : c(source), places(where), firstDependency(firsts), t(settings), out(told) {}

  // A repeated dependency is told once, on its first line.
  void asked(std::vector<int>& ds) {
    ds.erase(std::remove_if(ds.begin(), ds.end(),
                            [&](int d) { return !firstDependency.isFirst(at(d)); }),
             ds.end());
    if constexpr (laterBuiltIn) askedCount = ds.size();
  }
  void inside(int d, int schema) {
    out.kinds[at(d)] = outcomes::inside;
    out.detail.set(at(d), at(schema));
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

  // The groups without a serving name first, then by that name, so that
  // groups served by one name share its growth; once the derivations take
  // their budget (tuning::explainAheadBytes), the groups left are derived
  // later.
  void decided(singleNameCaches& caches, growth& z) {
    if constexpr (all) {
      const std::vector<int>& from = out.servedBy;
      std::vector<std::uint32_t> order(from.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
      std::stable_sort(order.begin(), order.end(),
                       [&](std::uint32_t i, std::uint32_t j) { return from[i] < from[j]; });
      if constexpr (!laterBuiltIn) {
        deriver derivation(c, t, out);
        deriveFrom(derivation, order, static_cast<std::size_t>(-1), 0, caches, z);
      } else {
        const std::shared_ptr<deriver> kept = std::make_shared<deriver>(c, t, out);
        const std::size_t ids =
            c.schemas.items.size() + c.lefts.items.size() + c.rights.items.size();
        const std::size_t k =
            deriveFrom(*kept, order, t.explainAheadBytes + t.explainAheadPerId * ids,
                       t.explainAheadBytes + t.explainAllAheadPerId * ids, caches, z);
        if (k < order.size()) {
          makeLater(order, k);
          kept->forget();
          out.deriving = kept;
          return;
        }
      }
      // Every group is derived: nothing is left for later.
      out.keptOf = idLists();
      out.servedBy = std::vector<int>();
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
    // The kept ones are some of those asked: their list takes room for
    // all at once, once the groups are made, rather than up to twice what
    // it holds when grown by doubling (not in the page's build, whose
    // inputs are small).
    if (laterBuiltIn && out.keptOf.items.capacity() == 0) out.keptOf.items.reserve(askedCount);
    out.keptOf.items.insert(out.keptOf.items.end(), firstKept, lastKept);
    out.keptOf.close();
    const std::size_t x = at(*first);
    int from = noId;
    if (c.lefts.length(x) > 1)
      for (const int* a = c.lefts.begin(x); a != c.lefts.end(x) && from == noId; ++a) {
        const int row = caches.reachedOf(*a);
        if (row >= 0 &&
            std::all_of(want.begin(), want.end(), [&](int b) { return caches.rows().has(row, b); }))
          from = *a;
      }
    out.servedBy.push_back(from);
  }

  // Derives the groups of order while the derivations take at most
  // ahead bytes, or allAhead once those made so far say that all of them
  // would take no more; returns where it stopped.
  std::size_t deriveFrom(deriver& derivation, const std::vector<std::uint32_t>& order,
                         std::size_t ahead, std::size_t allAhead, singleNameCaches& caches,
                         growth& z) {
    std::size_t k = 0, told = 0;
    for (; k < order.size(); ++k) {
      if (laterBuiltIn && out.packed.size() > ahead && told > 0) {
        if (ahead < allAhead && out.packed.size() / told * out.keptOf.items.size() <= allAhead)
          ahead = allAhead;
        if (out.packed.size() > ahead) break;
      }
      const std::size_t i = order[k];
#ifndef __EMSCRIPTEN__
      // The groups that one name serves follow one another: they may share
      // a grow of its Z (not in the page's build, which keeps every Z).
      if (derivation.shares(out.servedBy[i]) &&
          (k == 0 || out.servedBy[order[k - 1]] != out.servedBy[i])) {
        std::vector<std::pair<const int*, const int*> > run;
        for (std::size_t j = k; j < order.size() && out.servedBy[order[j]] == out.servedBy[i]; ++j)
          run.emplace_back(out.keptOf.begin(order[j]), out.keptOf.end(order[j]));
        derivation.share(out.servedBy[i], std::move(run));
      }
#endif
      told += out.keptOf.length(i);
      // Every dependency of a group has its left side.
      const std::size_t x = at(*out.keptOf.begin(i));
      derivation.derive(c.lefts.begin(x), c.lefts.end(x), out.keptOf.begin(i), out.keptOf.end(i),
                        out.servedBy[i], z, caches);
    }
    return k;
  }

  // The groups order[k] on are derived later: the lists of told become
  // those of the later ones, all the groups served by one name in one list
  // (they share its growth), ascending.
  void makeLater(const std::vector<std::uint32_t>& order, std::size_t k) {
    idLists lists;
    std::vector<int> servedBy;
    for (; k < order.size(); lists.close()) {
      const int from = out.servedBy[order[k]];
      const std::size_t begin = lists.items.size();
      do {
        const std::size_t i = order[k];
        lists.items.insert(lists.items.end(), out.keptOf.begin(i), out.keptOf.end(i));
      } while (++k < order.size() && from != noId && out.servedBy[order[k]] == from);
      std::sort(lists.items.begin() + static_cast<std::ptrdiff_t>(begin), lists.items.end());
      for (std::size_t e = begin; e < lists.items.size(); ++e) {
        out.kinds[at(lists.items[e])] = outcomes::later;
        out.detail.set(at(lists.items[e]), servedBy.size());
      }
      servedBy.push_back(from);
    }
    out.keptOf = std::move(lists);
    out.servedBy = std::move(servedBy);
  }

  // Dependency d is lost; Z of its left side, ascending, is packed at list.
  void lose(std::size_t d, std::size_t list) {
    out.kinds[d] = outcomes::lost;
    if (out.detail.empty()) out.detail.zeros(c.lefts.size());
    out.detail.set(d, list);
  }
  static constexpr std::size_t noList = ~std::size_t{0};

  const compiled& c;
  const textPlaces& places;
  const firstsOfEquals& firstDependency;
  const tuning& t;
  outcomes& out;
  std::vector<int> reached, keptOnes;
  std::size_t askedCount = 0;
};

// Every kept dependency's derivation follows the closures kept while
// deciding (tuning::shortClosures): they are kept as they always were.
template <bool all>
bool decideAs(const compiled& c, const textPlaces& places, const firstsOfEquals& firsts,
              const tuning& settings, outcomes& out) {
  tuning t = settings;
  if (all) t.shortClosures = false;
  teller<all> r(c, places, firsts, t, out);
  return decision::decide(c, t, r);
}

}  // namespace

bool decideOutcomes(const compiled& c, const textPlaces& places,
                    const firstsOfEquals& firstDependency, bool all, const tuning& settings,
                    outcomes& out) {
  out.kinds.assign(c.lefts.size(), outcomes::trivial);
  if (all) out.detail.zeros(c.lefts.size());
#ifndef __EMSCRIPTEN__
  if (all && out.packed.size() == 0)
    out.packed.spillPast(
        settings.explainSpillBytes +
            settings.explainSpillPerId *
                (c.schemas.items.size() + c.lefts.items.size() + c.rights.items.size()),
        settings.explainSpillBlockBits, settings.explainSpillPages);
#endif
  return all ? decideAs<true>(c, places, firstDependency, settings, out)
             : decideAs<false>(c, places, firstDependency, settings, out);
}
