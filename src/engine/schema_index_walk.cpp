// Where only whether some schema holds each dependency is asked, the
// schema index answers them all at once: each question waits in the slot
// of its first pair of names, with its other names, and one walk over the
// pairs of the small schemas checks the questions of each declared pair
// against the schema at hand, whose list is in the caches. No schemas are
// kept per pair, and no question reads a slot, a record or a list that
// misses the caches.
#include <algorithm>

#include "base/intrinsics.h"
#include "engine/schema_index.h"

bool schemaIndex::walkForQuestions(const std::vector<int>* asked, const std::vector<bool>& large,
                                   std::size_t declared, bool maskedFirst, const tuning& settings) {
  const std::size_t questions = asked != nullptr ? asked->size() : c.lefts.size();
  heldBits.assign((c.lefts.size() + 63) / 64, 0);
  const auto held = [&](std::size_t d) { return ((heldBits[d / 64] >> (d % 64)) & 1) != 0; };
  const auto hold = [&](std::size_t d) { heldBits[d / 64] |= std::uint64_t{1} << (d % 64); };
  const pairFilter filter = filterOfDeclared(declared);
  // The slot of each question's first pair, in the order asked (none: two
  // names or fewer, or held by the masks of the large schemas asked
  // first), and each slot's count of the words of its questions: a
  // question takes its number, the count of its other names, and those.
  // The slots miss the caches: each is fetched a few questions before it
  // is counted, and before its question is placed.
  constexpr std::uint32_t none = ~std::uint32_t{0};
  constexpr std::size_t ahead = 32;
  std::vector<std::uint32_t> firstSlot(questions, none);
  std::vector<int> both;
  struct counted {
    std::uint32_t slot, words;
  } recent[ahead];
  std::size_t seen = 0;
  const auto dependency = [&](std::size_t k) { return asked != nullptr ? at((*asked)[k]) : k; };
  for (std::size_t k = 0; k < questions; ++k) {
    const std::size_t d = dependency(k);
    unionOf(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d), both);
    if (both.size() < 2) continue;
    if (maskedFirst &&
        largeOnes.firstHolding(both.data(), both.data() + both.size(), noId) != noId) {
      hold(d);
      continue;
    }
    const std::size_t i = declaredSlot(filter, both[0], both[1]);
    if (i == table.size()) return false;
    firstSlot[k] = static_cast<std::uint32_t>(i);
    prefetchForWrite(&table[i]);
    counted& next = recent[seen++ % ahead];
    if (seen > ahead) table[next.slot].count += next.words;
    next = {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(both.size())};
  }
  for (std::size_t k = seen > ahead ? seen - ahead : 0; k < seen; ++k)
    table[recent[k % ahead].slot].count += recent[k % ahead].words;
  std::uint32_t offset = 0;
  for (slot& s : table) {
    s.start = offset;
    offset += s.count;
  }
  std::vector<int> waiting(offset);
  for (std::size_t k = 0; k < questions; ++k) {
    if (k + ahead < questions && firstSlot[k + ahead] != none)
      prefetchForRead(&table[firstSlot[k + ahead]]);
    if (k + ahead / 2 < questions && firstSlot[k + ahead / 2] != none)
      prefetchForWrite(waiting.data() + table[firstSlot[k + ahead / 2]].start);
    if (firstSlot[k] == none) continue;
    const std::size_t d = dependency(k);
    unionOf(c.lefts.begin(d), c.lefts.end(d), c.rights.begin(d), c.rights.end(d), both);
    slot& s = table[firstSlot[k]];
    int* w = &waiting[s.start];
    w[0] = static_cast<int>(d);
    w[1] = static_cast<int>(both.size() - 2);
    std::copy(both.begin() + 2, both.end(), w + 2);
    s.start += static_cast<std::uint32_t>(both.size());
  }
  std::vector<std::uint32_t>().swap(firstSlot);
  for (slot& s : table) s.start -= s.count;

  // The walk. A check of a question not yet held against a schema counts
  // against a budget linear in the input: where many schemas hold the
  // first pair of many questions that none of them holds, the checks would
  // grow with their product, and the slots of the least shared pairs
  // answer instead (placePairs).
  const std::size_t ids = c.schemas.items.size() + c.lefts.items.size() + c.rights.items.size();
  std::size_t budget = settings.walkChecksPerId * ids + settings.walkChecksFixed;
  pairHeld.assign((table.size() + 63) / 64, 0);
  struct hit {
    std::uint32_t slot, schema;
  };
  const auto check = [&](const hit& h) {
    pairHeld[h.slot / 64] |= std::uint64_t{1} << (h.slot % 64);
    const int* w = waiting.data() + table[h.slot].start;
    const int* end = w + table[h.slot].count;
    for (; w != end; w += 2 + w[1]) {
      if (held(at(w[0]))) continue;
      if (budget == 0) return false;
      --budget;
      if (schemaHoldsAll(c.schemas, h.schema, w + 2, w + 2 + w[1])) hold(at(w[0]));
    }
    return true;
  };
  // Each hit's slot is fetched when it is found, its waiting questions a
  // few hits later, and it is checked a few hits after that.
  hit ring[ahead];
  std::size_t found = 0;
  for (std::size_t r = 0; r < c.schemas.size(); ++r) {
    if (large[r]) continue;
    const int* names = c.schemas.begin(r);
    const int* last = c.schemas.end(r);
    for (const int* a = names; a != last; ++a)
      for (const int* b = a + 1; b != last; ++b) {
        const std::size_t i = declaredSlot(filter, *a, *b);
        if (i == table.size()) continue;  // not declared
        prefetchForRead(&table[i]);
        if (found >= ahead / 2)
          prefetchForRead(waiting.data() + table[ring[(found - ahead / 2) % ahead].slot].start);
        hit& next = ring[found++ % ahead];
        if (found > ahead && !check(next)) return false;
        next = {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(r)};
      }
  }
  for (std::size_t k = found > ahead ? found - ahead : 0; k < found; ++k)
    if (!check(ring[k % ahead])) return false;
  walkDone = true;
  return true;
}
