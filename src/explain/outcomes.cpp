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
#include "explain/outcomes_groups.h"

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
      : c(source), places(where), firstDependency(firsts), t(settings), out(told), groups(told) {}

  // A repeated dependency is told once, on its first line.
  void asked(std::vector<int>& ds) {
    ds.erase(std::remove_if(ds.begin(), ds.end(),
                            [&](int d) { return !firstDependency.isFirst(at(d)); }),
             ds.end());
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
      groups.order();
      if constexpr (!laterBuiltIn) {
        deriver derivation(c, t, out);
        deriveFrom(derivation, static_cast<std::size_t>(-1), 0, caches, z);
      } else {
        const std::shared_ptr<deriver> kept = std::make_shared<deriver>(c, t, out);
        const std::size_t ids =
            c.schemas.items.size() + c.lefts.items.size() + c.rights.items.size();
        const std::size_t k =
            deriveFrom(*kept, t.explainAheadBytes + t.explainAheadPerId * ids,
                       t.explainAheadBytes + t.explainAllAheadPerId * ids, caches, z);
        if (k < groups.size()) {
          makeLater(k);
          kept->forget();
          out.deriving = kept;
        }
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
    const std::size_t x = at(*first);
    int from = noId;
    if (c.lefts.length(x) > 1)
      for (const int* a = c.lefts.begin(x); a != c.lefts.end(x) && from == noId; ++a) {
        const int row = caches.reachedOf(*a);
        if (row >= 0 &&
            std::all_of(want.begin(), want.end(), [&](int b) { return caches.rows().has(row, b); }))
          from = *a;
      }
    groups.add(firstKept, lastKept, from);
  }

  // Derives the groups in their order while the derivations take at most
  // ahead bytes, or allAhead once those made so far say that all of them
  // would take no more; returns where it stopped.
  std::size_t deriveFrom(deriver& derivation, std::size_t ahead, std::size_t allAhead,
                         singleNameCaches& caches, growth& z) {
    std::size_t k = 0, told = 0;
    for (; k < groups.size(); ++k) {
      if (laterBuiltIn && out.packed.size() > ahead && told > 0) {
        if (ahead < allAhead && out.packed.size() / told * groups.dependencies() <= allAhead)
          ahead = allAhead;
        if (out.packed.size() > ahead) break;
      }
      idSpan group = groups.of(k);
#ifndef __EMSCRIPTEN__
      group = shared(derivation, k, group);
#endif
      told += static_cast<std::size_t>(group.last - group.first);
      // Every dependency of a group has its left side.
      const std::size_t x = at(*group.first);
      derivation.derive(c.lefts.begin(x), c.lefts.end(x), group.first, group.last, groups.from(k),
                        z, caches);
    }
    return k;
  }

#ifndef __EMSCRIPTEN__
  // Group k as derived: the groups that one name serves follow one
  // another and may share a grow of its Z (not in the page's build, which
  // keeps every Z). Their lists are copied here at the first of them, up
  // to derivationSharedRun groups, since a group's own list lasts only
  // until the next is taken and the derivations set their details.
  idSpan shared(deriver& derivation, std::size_t k, idSpan group) {
    const int from = groups.from(k);
    if (k >= runFirst && k < runFirst + run.size())
      return {run.begin(k - runFirst), run.end(k - runFirst)};
    if (!derivation.shares(from)) return group;
    run = idLists();
    runFirst = k;
    for (std::size_t j = k;
         j < groups.size() && groups.from(j) == from && j - k < t.derivationSharedRun;
         ++j, run.close()) {
      const idSpan g = j == k ? group : groups.of(j);
      run.items.insert(run.items.end(), g.first, g.last);
    }
    std::vector<std::pair<const int*, const int*> > spans;
    for (std::size_t g = 0; g < run.size(); ++g) spans.emplace_back(run.begin(g), run.end(g));
    derivation.share(from, std::move(spans));
    return {run.begin(0), run.end(0)};
  }
#endif

  // The groups from k on are derived later: they become the lists of
  // told, all the groups served by one name in one list (they share its
  // growth), ascending.
  void makeLater(std::size_t k) {
    idLists lists;
    std::vector<int> servedBy;
    for (; k < groups.size(); lists.close()) {
      const int from = groups.from(k);
      const std::size_t begin = lists.items.size();
      do {
        const idSpan group = groups.of(k);
        lists.items.insert(lists.items.end(), group.first, group.last);
      } while (++k < groups.size() && from != noId && groups.from(k) == from);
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
  keptGroups groups;
  std::vector<int> reached, keptOnes;
#ifndef __EMSCRIPTEN__
  idLists run;  // the groups of shared, from group runFirst on
  std::size_t runFirst = 0;
#endif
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
