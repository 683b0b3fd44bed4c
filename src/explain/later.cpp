// The second decision and the derivations made from its growth as the
// text asks for them.
#include "explain/later.h"

#include <algorithm>

#include "base/ids.h"
#include "engine/decision.h"
#include "engine/growth.h"
#include "engine/single_names.h"
#include "explain/deriver.h"

namespace {

class heldDerivations final : public laterDerivations {
 public:
  heldDerivations(const compiled& source, const tuning& settings, outcomes& told,
                  singleNameCaches& singleNames, growth& grown)
      : c(source), t(settings), out(told), caches(singleNames), z(grown), derivation(c, t, out) {}

  std::size_t derive(std::size_t d) override {
    if (out.kinds[d] == outcomes::later) {
      const std::size_t k = out.detail[d];
      const int* const last = out.keptOf.end(k);
      const int* const first = std::lower_bound(out.keptOf.begin(k), last, static_cast<int>(d));
      const int from = out.servedBy[k];
      derivation.into(store, k, outcomes::held);
      if (from == noId) {
        derivation.derive(c.lefts.begin(d), c.lefts.end(d), first, last, noId, z, caches,
                          t.explainHeldBytes);
      } else {
        // One growth of Z({from}) serves them all, each with its left side.
        for (const int* e = first; e != last; ++e) {
          if (e != first && store.size() >= t.explainHeldBytes) break;
          const std::size_t x = at(*e);
          derivation.derive(c.lefts.begin(x), c.lefts.end(x), e, e + 1, from, z, caches);
        }
      }
      for (const int* e = first; e != last && out.kinds[at(*e)] == outcomes::held; ++e)
        ++live, lastStart = out.detail[at(*e)];
    }
    std::size_t at = out.detail[d];
    store.get(at);  // the group's number
    return at;
  }

  void written(std::size_t d) override {
    const std::size_t start = out.detail[d];
    std::size_t at = start;
    out.kinds[d] = outcomes::later;
    out.detail[d] = store.get(at);
    // Once nothing held is left, or d's was the last put, its room goes
    // back to the store.
    if (--live == 0) {
      store.truncate(0);
    } else if (start == lastStart) {
      store.truncate(start);
      lastStart = noStart;
    }
  }

  const packedIds& packed() const override { return store; }

 private:
  const compiled& c;
  const tuning& t;
  outcomes& out;
  singleNameCaches& caches;
  growth& z;
  deriver derivation;
  packedIds store;
  std::size_t live = 0;  // the held derivations not written yet
  static constexpr std::size_t noStart = static_cast<std::size_t>(-1);
  std::size_t lastStart = noStart;  // where the last one put starts
};

// The recorder of the second decision: it removes the same repeats as the
// first and, once every group is decided, hands the growth to write.
class reteller {
 public:
  static constexpr bool goesOn = true;
  static constexpr bool tellsSchema = true;
  static constexpr bool tellsKept = true;

  reteller(const compiled& source, const std::vector<int>& firsts, const tuning& settings,
           outcomes& told, const std::function<void(laterDerivations&)>& writer)
      : c(source), firstDependency(firsts), t(settings), out(told), write(writer) {}

  void asked(std::vector<int>& ds) {
    ds.erase(
        std::remove_if(ds.begin(), ds.end(), [&](int d) { return firstDependency[at(d)] != d; }),
        ds.end());
  }
  void inside(int, int) {}
  void kept(const int*, const int*, const std::vector<int>&, singleNameCaches&, growth&) {}
  void lost(const int*, const int*, const std::vector<int>&, singleNameCaches&, growth&) {}
  void decided(singleNameCaches& caches, growth& z) {
    heldDerivations later(c, t, out, caches, z);
    write(later);
  }

 private:
  const compiled& c;
  const std::vector<int>& firstDependency;
  const tuning& t;
  outcomes& out;
  const std::function<void(laterDerivations&)>& write;
};

}  // namespace

void deriveLater(const compiled& c, const std::vector<int>& firstDependency,
                 const tuning& settings, outcomes& told,
                 const std::function<void(laterDerivations&)>& write) {
  reteller r(c, firstDependency, settings, told, write);
  decision::decide(c, settings, r);
}
