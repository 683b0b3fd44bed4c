// The derivations of growths, and those kept of single names, packed.
#include "explain/derivations.h"

#include <algorithm>
#include <limits>

derivations::derivations(const compiled& c, const tuning& settings)
    : inK(static_cast<std::size_t>(c.names)),
      derivationOf(static_cast<std::size_t>(c.names), noId),
      derivationBudget(std::min(
          settings.keptDerivationIds,
          settings.rowWordsBudget +
              settings.rowWordsPerId *
                  (c.schemas.items.size() + c.lefts.items.size() + c.rights.items.size()))) {
  beginTables(c, settings);
}

bool derivations::grow(growth& z, const int* first, const int* last, const std::vector<int>& want,
                       bool full, bool ends) {
  growTables(want, ends && !full);
  const bool holds = z.grow(first, last, want, full, *this);
#ifndef __EMSCRIPTEN__
  wanted = nullptr;  // want need not outlive the call
#endif
  return holds;
}

void derivations::begin() {
  visits.clear();
  pending.clear();
}

bool derivations::takes(int a) {
  if (!has(a)) return false;
  pending.push_back(a);
  return true;
}

void derivations::joined(int schema, std::size_t first, growth& z) {
#ifndef __EMSCRIPTEN__
  // The visit would have kept a closure: the wants still open end here,
  // not exact, without it.
  if (eachWants != nullptr && z.closureHeld()) {
    pending.clear();
    if (!eachOpen.empty()) {
      for (const std::size_t i : eachOpen) (*eachEnds)[i].exact = false;
      eachOpen.clear();
      endAll(z);
    }
    return;
  }
#endif
  if (schema != noId && z.z().size() > first) visits.push_back({schema, first});
  for (; !pending.empty(); pending.pop_back()) {
#ifndef __EMSCRIPTEN__
    if (eachWants != nullptr ? endEach(pending.back(), z) : endsIn(pending.back(), z)) {
      pending.clear();
      return;
    }
#endif
    replay(pending.back(), z);
  }
#ifndef __EMSCRIPTEN__
  if (eachWants != nullptr) endHeld(z);
#endif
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
  if constexpr (tablesBuiltIn)
    if (keepAsTable(a, inOrder)) return;
  derivationOf[at(a)] = static_cast<int>(derivationSteps.size());
  derivationSteps.put(visits.size());
  for (std::size_t k = 0; k < visits.size(); ++k) {
    const std::size_t end = k + 1 < visits.size() ? visits[k + 1].first : inOrder.size();
    derivationSteps.put(at(visits[k].schema));
    derivationSteps.put(end - visits[k].first);
    for (std::size_t i = visits[k].first; i < end; ++i) derivationSteps.put(at(inOrder[i]));
  }
}

// The tables, which the page's build leaves out (tablesBuiltIn).
#ifndef __EMSCRIPTEN__
void derivations::beginTables(const compiled& c, const tuning& settings) {
  tableOf.assign(static_cast<std::size_t>(c.names), noId);
  tablesFit = c.schemas.size() < maxTableSteps;
  tablePercent = static_cast<double>(settings.derivationTablePercent);
  if (tablesFit && settings.derivationBlockBytes > 0)
    maxBlocks = std::max<std::size_t>(
        1, settings.derivationBlockBytes / (sizeof(std::uint16_t) * (at(c.names) + 1)));
}

// Whether the growth ends in a, when it may end.
bool derivations::endsIn(int a, growth& z) { return wanted != nullptr && endIn(a, z); }

// Z reached a: when Z and Z({a}) hold every wanted id, the wanted ids
// that Z lacks join it, which ends the growth, and a's table tells their
// steps and those of the names before them.
bool derivations::endIn(int a, growth& z) {
  const block* const table = blockOf(a);
  if (table == nullptr) return false;
  const block& b = *table;
  const std::uint64_t* const inZ = z.zWords();
  for (const int y : *wanted)
    if (((inZ[at(y) / 64] >> (at(y) % 64)) & 1) == 0 && b.stepOf[at(y)] == 0) return false;
  endedIn = &b;
  endedAtSize = z.z().size();
  for (const int y : *wanted) z.join(y);
  return true;
}

// a's table: kept as one, or read now unless it is one of the last read;
// nullptr when its steps are too many to be told in a table.
const derivations::block* derivations::blockOf(int a) {
  if (isTable(a)) return tables[at(tableOf[at(a)])].get();
  block* slot = nullptr;
  for (const std::unique_ptr<block>& b : blocks)
    if (b->name == a) {
      b->used = ++reads;
      return b.get();
    } else if (slot == nullptr || b->used < slot->used) {
      slot = b.get();
    }
  std::size_t k = at(derivationOf[at(a)]);
  const std::size_t steps = derivationSteps.get(k);
  if (steps >= maxTableSteps) return nullptr;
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
  for (std::size_t n = steps; n > 0; --n) {
    slot->schemas.push_back(static_cast<std::uint16_t>(derivationSteps.get(k)));
    const std::uint16_t j = static_cast<std::uint16_t>(slot->schemas.size());
    derivationSteps.getEach(k, derivationSteps.get(k),
                            [&](std::size_t id) { slot->stepOf[id] = j; });
  }
  return slot;
}

// Calls each(schema, first, last) for the steps of a's derivation, kept
// as a table, in order, [first, last) the names of the step, ascending.
template <typename Each>
void derivations::eachTableStep(int a, Each each) {
  const block& t = *tables[at(tableOf[at(a)])];
  const std::size_t steps = t.schemas.size();
  // stepStart[j - 1] counts the names of step j, then is where they
  // start, then where they end.
  stepStart.assign(steps, 0);
  for (const std::uint16_t j : t.stepOf)
    if (j != 0) ++stepStart[j - 1u];
  std::size_t names = 0;
  for (std::size_t& start : stepStart) {
    const std::size_t n = start;
    start = names;
    names += n;
  }
  stepIds.resize(names);
  for (std::size_t id = 0; id < t.stepOf.size(); ++id)
    if (t.stepOf[id] != 0) stepIds[stepStart[t.stepOf[id] - 1u]++] = static_cast<int>(id);
  for (std::size_t j = 0; j < steps; ++j)
    each(static_cast<int>(t.schemas[j]), stepIds.data() + (j > 0 ? stepStart[j - 1] : 0),
         stepIds.data() + stepStart[j]);
}

// The steps of the last grow as a table, when it takes no more bytes than
// they take packed and tables are built in: its names are then found at
// once wherever a growth ends in it.
bool derivations::keepAsTable(int a, const std::vector<int>& inOrder) {
  if (!tablesFit || visits.size() >= maxTableSteps) return false;
  const auto bytes = [](std::size_t n) {
    std::size_t b = 1;
    for (; n >= 0x80; n >>= 7) ++b;
    return b;
  };
  std::size_t packed = bytes(visits.size());
  for (std::size_t k = 0; k < visits.size(); ++k) {
    const std::size_t end = k + 1 < visits.size() ? visits[k + 1].first : inOrder.size();
    packed += bytes(at(visits[k].schema)) + bytes(end - visits[k].first);
    for (std::size_t i = visits[k].first; i < end; ++i) packed += bytes(at(inOrder[i]));
  }
  const std::size_t table = sizeof(std::uint16_t) * (derivationOf.size() + visits.size());
  if (100.0 * static_cast<double>(table) > tablePercent * static_cast<double>(packed)) return false;
  std::unique_ptr<block> t = std::make_unique<block>();
  t->name = a;
  t->stepOf.assign(derivationOf.size(), 0);
  for (std::size_t k = 0; k < visits.size(); ++k) {
    t->schemas.push_back(static_cast<std::uint16_t>(visits[k].schema));
    const std::size_t end = k + 1 < visits.size() ? visits[k + 1].first : inOrder.size();
    for (std::size_t i = visits[k].first; i < end; ++i)
      t->stepOf[at(inOrder[i])] = static_cast<std::uint16_t>(k + 1);
  }
  tableOf[at(a)] = static_cast<int>(tables.size());
  tables.push_back(std::move(t));
  return true;
}
#endif

// As replay from Z = {a}: every kept step adds names, since none of them
// is a.
bool derivations::load(int a) {
  if (!has(a)) return false;
  visits.clear();
  loadedZ.assign(1, a);
  if constexpr (tablesBuiltIn)
    if (isTable(a)) {
      eachTableStep(a, [&](int r, const int* first, const int* last) {
        visits.push_back({r, loadedZ.size()});
        loadedZ.insert(loadedZ.end(), first, last);
      });
      return true;
    }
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
  if constexpr (tablesBuiltIn)
    if (isTable(a)) {
      eachTableStep(a, [&](int r, const int* first, const int* last) {
        const std::size_t from = z.z().size();
        for (const int* b = first; b != last; ++b) {
          inK.add(*b);
          z.join(*b);
        }
        if (z.z().size() > from) visits.push_back({r, from});
      });
      return z.revisitOutside(before, [&](int b) { return inK.has(b); });
    }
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
