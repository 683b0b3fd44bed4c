// The second decision and the derivations made from its growth as the
// text asks for them.
#include "explain/later.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "base/ids.h"
#include "engine/decision.h"
#include "engine/growth.h"
#include "engine/single_names.h"
#include "explain/deriver.h"

namespace {

// Past the first, derivations are held while the held ones not written
// yet take fewer than tuning::explainHeldBytes. Written ones leave gaps
// in the store; once the gaps take more than what is held (and more than
// tuning::explainCompactBytes), the held ones are copied into a new store,
// so that the store stays within twice the larger of the two and the
// copying within what is put.
class heldDerivations final : public laterDerivations {
 public:
  heldDerivations(const compiled& source, const tuning& settings, outcomes& told,
                  singleNameCaches& singleNames, growth& grown)
      : c(source),
        t(settings),
        out(told),
        caches(singleNames),
        z(grown),
        kept(told.deriving ? told.deriving : std::make_shared<deriver>(c, t, out)),
        derivation(*kept) {}
  // However the writing ends (a sink may throw part-way), no dependency
  // is left held in the store that goes with this object: each is later
  // again, and the next write derives it anew.
  ~heldDerivations() {
    if (!making) return;
    for (std::size_t d = 0; d < out.kinds.size(); ++d)
      if (out.kinds[d] == outcomes::held) {
        std::size_t place = out.detail[d];
        out.kinds[d] = outcomes::later;
        out.detail.set(d, store.get(place));
      }
  }
  heldDerivations(const heldDerivations&) = delete;
  heldDerivations& operator=(const heldDerivations&) = delete;

  std::size_t derive(std::size_t d) override {
    if (out.kinds[d] == outcomes::later) make(d);
    std::size_t at = out.detail[d];
    store.get(at);  // the number of its list
    return at;
  }

  void written(std::size_t d) override {
    const std::size_t start = out.detail[d];
    std::size_t at = start;
    out.kinds[d] = outcomes::later;
    out.detail.set(d, store.get(at));
    liveBytes -= skip(at) - start;
    // Once nothing held is left, or d's was the last put, its room goes
    // back to the store.
    if (--live == 0) {
      store.truncate(0);
      held.clear();
    } else if (start == lastStart) {
      store.truncate(start);
      lastStart = noStart;
    }
  }

  const packedIds& packed() const override { return store; }

 private:
  // Derives d and the dependencies of its list after it, as many as are
  // held.
  void make(std::size_t d) {
    const std::size_t gaps = store.size() - liveBytes;
    if (gaps > liveBytes && gaps > t.explainCompactBytes) compact();
    const std::size_t k = out.detail[d];
    const int* const first =
        std::lower_bound(out.keptOf.begin(k), out.keptOf.end(k), static_cast<int>(d));
    // Only as far ahead as the derivations of every list would fit, at
    // the size that they have taken so far: the nearest lines are held.
    const std::size_t ahead = t.explainHeldBytes / (bytesPut / std::max<std::size_t>(1, put) + 1);
    const int* const last = std::lower_bound(
        first + 1, out.keptOf.end(k), static_cast<int>(std::min<std::size_t>(d + ahead, noLine)));
    const int from = out.servedBy[k];
    const std::size_t before = store.size();
    const std::size_t limit =
        before + (liveBytes < t.explainHeldBytes ? t.explainHeldBytes - liveBytes : 0);
    making = true;
    derivation.into(store, k, outcomes::held);
    if (from == noId) {
      derivation.derive(c.lefts.begin(d), c.lefts.end(d), first, last, noId, z, caches, limit);
    } else {
      // One growth of Z({from}) serves them all, each with its left side.
#ifndef __EMSCRIPTEN__
      if (derivation.shares(from)) {
        std::vector<std::pair<const int*, const int*> > each;
        for (const int* e = first; e != last; ++e) each.emplace_back(e, e + 1);
        derivation.share(from, std::move(each));
      }
#endif
      for (const int* e = first; e != last; ++e) {
        if (e != first && store.size() >= limit) break;
        const std::size_t x = at(*e);
        derivation.derive(c.lefts.begin(x), c.lefts.end(x), e, e + 1, from, z, caches);
      }
    }
    for (const int* e = first; e != last && out.kinds[at(*e)] == outcomes::held; ++e) {
      ++live, ++put, lastStart = out.detail[at(*e)];
      held.push_back(*e);
    }
    liveBytes += store.size() - before;
    bytesPut += store.size() - before;
  }

  // Past the entry whose derivation starts at at: its steps, each a schema
  // and places up to one marked last.
  std::size_t skip(std::size_t at) const {
    for (std::size_t steps = store.get(at); steps > 0; --steps) {
      store.get(at);
      while ((store.get(at) & 1) == 0) {
      }
    }
    return at;
  }

  void compact() {
    packedIds copy;
    std::size_t n = 0;
    for (const int e : held) {
      if (out.kinds[at(e)] != outcomes::held) continue;
      held[n++] = e;
      std::size_t from = out.detail[at(e)];
      out.detail.set(at(e), copy.size());
      copy.put(store.get(from));
      for (const std::size_t end = skip(from); from < end;) copy.put(store.get(from));
    }
    held.resize(n);
    store = std::move(copy);
    lastStart = noStart;
  }

  const compiled& c;
  const tuning& t;
  outcomes& out;
  singleNameCaches& caches;
  growth& z;
  std::shared_ptr<deriver> kept;
  deriver& derivation;
  packedIds store;
  std::vector<int> held;              // the held dependencies, in the order put, some written since
  std::size_t live = 0;               // the held derivations not written yet
  std::size_t liveBytes = 0;          // and their bytes in store
  std::size_t put = 0, bytesPut = 0;  // derivations made, and their bytes
  static constexpr std::size_t noLine = std::numeric_limits<int>::max();
  static constexpr std::size_t noStart = static_cast<std::size_t>(-1);
  std::size_t lastStart = noStart;  // where the last one put starts
  bool making = false;              // make was called
};

// The recorder of the second decision: it removes the same repeats as the
// first and, once every group is decided, hands the growth to write.
class reteller {
 public:
  static constexpr bool goesOn = true;
  static constexpr bool tellsSchema = true;
  static constexpr bool tellsKept = true;

  reteller(const compiled& source, const firstsOfEquals& firsts, const tuning& settings,
           outcomes& told, const std::function<void(laterDerivations&)>& writer)
      : c(source), firstDependency(firsts), t(settings), out(told), write(writer) {}

  void asked(std::vector<int>& ds) {
    ds.erase(std::remove_if(ds.begin(), ds.end(),
                            [&](int d) { return !firstDependency.isFirst(at(d)); }),
             ds.end());
  }
  void inside(int, int) {}
  void kept(const int*, const int*, const std::vector<int>&, singleNameCaches&, growth&) {}
  void lost(const int*, const int*, const std::vector<int>&, singleNameCaches&, growth&) {}
  void decided(singleNameCaches& caches, growth& z) {
    // z ends with this decision, however the writing ends: a later write
    // decides again.
    struct forgets {
      outcomes& told;
      ~forgets() {
        if (told.deriving) told.deriving->forget();
      }
    } growthEnds{out};
    heldDerivations later(c, t, out, caches, z);
    write(later);
  }

 private:
  const compiled& c;
  const firstsOfEquals& firstDependency;
  const tuning& t;
  outcomes& out;
  const std::function<void(laterDerivations&)>& write;
};

}  // namespace

void deriveLater(const compiled& c, const firstsOfEquals& firstDependency, const tuning& settings,
                 outcomes& told, const std::function<void(laterDerivations&)>& write) {
  // Decided as the first time, so that the same closures are kept.
  tuning t = settings;
  t.shortClosures = false;
  reteller r(c, firstDependency, t, told, write);
  decision::decide(c, t, r);
}
