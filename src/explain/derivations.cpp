// The derivations of growths, and those kept of single names, packed.
#include "explain/derivations.h"

#include <algorithm>
#include <limits>

namespace {

// The page's build replays every kept derivation: its inputs are small,
// and its code is kept small.
#ifdef __EMSCRIPTEN__
constexpr bool blocksBuiltIn = false;
#else
constexpr bool blocksBuiltIn = true;
#endif

}  // namespace

derivations::derivations(const compiled& c, const tuning& settings)
    : inK(static_cast<std::size_t>(c.names)),
      derivationOf(static_cast<std::size_t>(c.names), noId),
      derivationBudget(std::min(
          settings.keptDerivationIds,
          settings.rowWordsBudget +
              settings.rowWordsPerId *
                  (c.schemas.items.size() + c.lefts.items.size() + c.rights.items.size()))) {
  if (blocksBuiltIn && settings.derivationBlockBytes > 0)
    maxBlocks = std::max<std::size_t>(
        1, settings.derivationBlockBytes / (sizeof(std::uint32_t) * (at(c.names) + 1)));
}

bool derivations::grow(growth& z, const int* first, const int* last, const std::vector<int>& want,
                       bool full, bool ends) {
  wanted = ends && !full && maxBlocks > 0 && !want.empty() ? &want : nullptr;
  return z.grow(first, last, want, full, *this);
}

void derivations::begin() {
  visits.clear();
  pending.clear();
  endedIn = nullptr;
}

bool derivations::takes(int a) {
  if (derivationOf[at(a)] == noId) return false;
  pending.push_back(a);
  return true;
}

void derivations::joined(int schema, std::size_t first, growth& z) {
  if (schema != noId && z.z().size() > first) visits.push_back({schema, first});
  for (; !pending.empty(); pending.pop_back()) {
    if (wanted != nullptr && endIn(pending.back(), z)) {
      pending.clear();
      return;
    }
    replay(pending.back(), z);
  }
}

// Z reached a: when Z and Z({a}) hold every wanted id, the wanted ids
// that Z lacks join it, which ends the growth, and a's table tells their
// steps and those of the names before them.
bool derivations::endIn(int a, growth& z) {
  const block& b = blockOf(a);
  const std::uint64_t* const inZ = z.zWords();
  for (const int y : *wanted)
    if (((inZ[at(y) / 64] >> (at(y) % 64)) & 1) == 0 && b.stepOf[at(y)] == 0) return false;
  endedIn = &b;
  endedAtSize = z.z().size();
  for (const int y : *wanted) z.join(y);
  return true;
}

// a's table, read now unless it is one of the last read.
derivations::block& derivations::blockOf(int a) {
  block* slot = nullptr;
  for (const std::unique_ptr<block>& b : blocks)
    if (b->name == a) {
      b->used = ++reads;
      return *b;
    } else if (slot == nullptr || b->used < slot->used) {
      slot = b.get();
    }
  if (blocks.size() < maxBlocks) {
    blocks.push_back(std::make_unique<block>());
    slot = blocks.back().get();
    slot->stepOf.assign(derivationOf.size(), 0);
  } else {
    std::fill(slot->stepOf.begin(), slot->stepOf.end(), 0);
  }
  slot->name = a;
  slot->used = ++reads;
  slot->schemas.clear();
  std::size_t k = at(derivationOf[at(a)]);
  for (std::size_t n = derivationSteps.get(k); n > 0; --n) {
    slot->schemas.push_back(static_cast<int>(derivationSteps.get(k)));
    const std::uint32_t j = static_cast<std::uint32_t>(slot->schemas.size());
    derivationSteps.getEach(k, derivationSteps.get(k),
                            [&](std::size_t id) { slot->stepOf[id] = j; });
  }
  return *slot;
}

// Once one did not fit, none is kept: a growth of Z({a}) that would not
// be kept need not be grown whole (deriver.h).
void derivations::keep(int a, const growth& z) {
  if (spent || derivationOf[at(a)] != noId) return;
  const std::vector<int>& inOrder = z.z();
  const std::size_t size = inOrder.size() + 3 * visits.size() + 1;
  if (derivationsKept + size > derivationBudget ||
      derivationSteps.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    spent = true;
    return;
  }
  // The budget counts what a derivation holds as ids: a schema and a
  // count for each step, the ids of the steps and an end.
  derivationsKept +=
      1 + 2 * visits.size() + (visits.empty() ? 0 : inOrder.size() - visits[0].first);
  derivationOf[at(a)] = static_cast<int>(derivationSteps.size());
  derivationSteps.put(visits.size());
  for (std::size_t k = 0; k < visits.size(); ++k) {
    const std::size_t end = k + 1 < visits.size() ? visits[k + 1].first : inOrder.size();
    derivationSteps.put(at(visits[k].schema));
    derivationSteps.put(end - visits[k].first);
    for (std::size_t i = visits[k].first; i < end; ++i) derivationSteps.put(at(inOrder[i]));
  }
}

// As replay from Z = {a}: every kept step adds names, since none of them
// is a.
bool derivations::load(int a) {
  if (!has(a)) return false;
  visits.clear();
  loadedZ.assign(1, a);
  std::size_t k = at(derivationOf[at(a)]);
  for (std::size_t n = derivationSteps.get(k); n > 0; --n) {
    const int r = static_cast<int>(derivationSteps.get(k));
    visits.push_back({r, loadedZ.size()});
    derivationSteps.getEach(k, derivationSteps.get(k),
                            [&](std::size_t id) { loadedZ.push_back(static_cast<int>(id)); });
  }
  return true;
}

// Z reached a, whose derivation, of K = Z({a}), is kept: its steps join Z
// as steps of this growth, each with what Z does not hold yet. K is closed
// under every schema, so only the names of Z outside K queue their
// schemas again.
void derivations::replay(int a, growth& z) {
  const std::size_t before = z.z().size();
  inK.clear();
  inK.add(a);
  std::size_t k = at(derivationOf[at(a)]);
  for (std::size_t n = derivationSteps.get(k); n > 0; --n) {
    const int r = static_cast<int>(derivationSteps.get(k));
    const std::size_t from = z.z().size();
    derivationSteps.getEach(k, derivationSteps.get(k), [&](std::size_t id) {
      const int b = static_cast<int>(id);
      inK.add(b);
      z.join(b);
    });
    if (z.z().size() > from) visits.push_back({r, from});
  }
  z.revisitOutside(before, [&](int b) { return inK.has(b); });
}
