// The settings that force each path of the analysis, and the shapes of
// input built to cross its thresholds, for the tests that run every
// setting on every shape.
#ifndef FDPRESERVE_TESTS_FORCED_PATHS_H
#define FDPRESERVE_TESTS_FORCED_PATHS_H

#include <cstddef>
#include <functional>
#include <limits>

#include "engine/tuning.h"
#include "shapes.h"

// Holds two tables for tests that run every setting on every shape: settings, each a name and a
// change to a tuning, and shapes, each a name and two makers of an input. make turns a setting
// into a whole tuning by applying its change to a default one, so a row names just the fields it
// moves. The makers of a shape take a shaper, ask it for sizes within a range where these may
// vary, and return the input it builds from them.
inline constexpr std::size_t never = std::numeric_limits<std::size_t>::max() / 4;

// One row of settings. change gets a tuning that make has just built, so a field it leaves alone
// is at its default.
struct setting {
  const char* name;
  std::function<void(tuning&)> change;
};

// The first row changes nothing, so that the defaults are run as well. The rows that tune the
// pairs also set maskSchemas to 0: otherwise an input with few schemas would go through the masks
// and the change would go untested. Whether 0 turns a thing on or off depends on the field:
// keepPerName and keepFixed at 0 keep every single-name closure, while residentSchemas at 0 keeps
// none. Look at how the field is compared before adding a row.
inline const setting settings[] = {
    {"defaults", [](tuning&) {}},
    {"pairs, no masks", [](tuning& t) { t.maskSchemas = 0; }},
    {"masks without their summary", [](tuning& t) { t.maskSummaryWords = never; }},
    {"masks with a summary of any width", [](tuning& t) { t.maskSummaryWords = 0; }},
    {"pairs, no look at nearby schemas",
     [](tuning& t) { t.maskSchemas = 0, t.tryRecentSchemas = false; }},
    {"every schema too large for pairs",
     [](tuning& t) { t.maskSchemas = 0, t.pairsPerMember = 0, t.pairsFixed = 0; }},
    {"pairs of the smallest schemas only",
     [](tuning& t) { t.maskSchemas = 0, t.pairsPerMember = 0, t.pairsFixed = 3; }},
    {"large schemas through lists",
     [](tuning& t) {
       // With nothing per member, the budget of 3 does not grow with the input. It covers the
       // three pairs among three names, but not the six among four.
       t.maskSchemas = 0, t.pairsPerMember = 0, t.pairsFixed = 3;
       // Both parts of the room for masks are 0, so the schemas that the pairs leave over have to
       // go through lists.
       t.largeMaskWordsFixed = 0, t.largeMaskWordsPerId = 0;
     }},
    {"masks over large schemas in proportion to the input only",
     [](tuning& t) {
       // No pairs at all, so that the schemas have to be served by the masks of large ones, whose
       // room the next line ties to the input.
       t.maskSchemas = 0, t.pairsPerMember = 0, t.pairsFixed = 0;
       // Without a fixed part the room is one word per id: 100 words for an input of 100 ids.
       t.largeMaskWordsFixed = 0, t.largeMaskWordsPerId = 1;
     }},
    {"pairs, look nearby whatever share of the sample it holds",
     [](tuning& t) { t.maskSchemas = 0, t.nearbyKeepPercent = 0; }},
    {"pairs, look nearby only while the last look found a schema",
     [](tuning& t) { t.maskSchemas = 0, t.nearbyMissesInARow = 0, t.nearbyRestEvery = never; }},
    {"pairs of wide schemas in the table", [](tuning& t) { t.maskSchemas = 0, t.wideSchemas = 0; }},
    {"every schema of two names or more through the masks of large ones",
     [](tuning& t) { t.maskSchemas = 0, t.wideNames = 0; }},
    {"the widest schemas through the masks of large ones, up to a few",
     [](tuning& t) { t.maskSchemas = 0, t.wideNames = 0, t.wideSchemas = 40; }},
    {"pairs, the masks of large schemas asked first",
     [](tuning& t) { t.maskSchemas = 0, t.largeFirstPercent = 0; }},
    {"pairs, the masks of large schemas asked last",
     [](tuning& t) { t.maskSchemas = 0, t.largeFirstPercent = 101; }},
    {"pairs in a table that probes",
     [](tuning& t) { t.maskSchemas = 0, t.densePairsPerId = 0, t.densePairsFixed = 0; }},
    {"pairs in a table that probes, made too small and doubled as it fills",
     [](tuning& t) {
       // Both limits of the dense table are 0, which rules out a slot for every pair and leaves
       // the table that probes. The row that sets densePairsFixed to never forces the opposite.
       t.maskSchemas = 0, t.densePairsPerId = 0, t.densePairsFixed = 0;
       // Zero percent of the estimate makes the table start too small whatever the estimate says,
       // so its doubling runs even on small inputs.
       t.pairEstimatePercent = 0;
     }},
    {"pairs in a table that probes, counted in a sketch that fills, made too large",
     [](tuning& t) {
       t.maskSchemas = 0, t.densePairsPerId = 0, t.densePairsFixed = 0;
       // The sketch is made as small as the setting allows, so that it fills, and the table is
       // then sized at four times the estimate: room for 200 pairs where 50 are expected.
       t.pairSketchBits = 0, t.pairEstimatePercent = 400;
     }},
    {"a slot for every pair of names",
     [](tuning& t) { t.maskSchemas = 0, t.densePairsFixed = never; }},
    {"pairs, small schemas through their lists",
     [](tuning& t) { t.maskSchemas = 0, t.schemaRecordBytes = 0; }},
    {"pairs, records of small schemas in 32-bit ids for any number of questions",
     [](tuning& t) { t.maskSchemas = 0, t.narrowRecordNames = 0, t.recordQuestionsPerSchema = 0; }},
    {"keep every single-name closure", [](tuning& t) { t.keepPerName = 0, t.keepFixed = 0; }},
    {"keep no closure", [](tuning& t) { t.keepPerName = 0, t.keepFixed = never; }},
    {"kept closures of reached names never asked", [](tuning& t) { t.coverWithin = 0; }},
    {"kept closures of reached names asked for any names left",
     [](tuning& t) { t.coverWithin = never; }},
    {"closures without their shortcuts", [](tuning& t) { t.shortClosures = false; }},
    {"no room for kept sets", [](tuning& t) { t.rowWordsBudget = 0, t.rowWordsPerId = 0; }},
    {"room for two kept sets",
     [](tuning& t) {
       // The budget counts words, so two of them hold two sets while a set fits in one word.
       // Keeping every closure is asked for as well, so that the room runs out.
       t.rowWordsBudget = 2, t.rowWordsPerId = 0, t.keepPerName = 0, t.keepFixed = 0;
       t.shareWhenHeldBy = 0;
     }},
    // A word per id of the input, every closure kept: the padded chains run
    // out of it part-way.
    {"room for kept sets in proportion to the input only",
     [](tuning& t) {
       t.rowWordsBudget = 0, t.rowWordsPerId = 1, t.keepPerName = 0, t.keepFixed = 0;
     }},
    {"share every reached set", [](tuning& t) { t.shareWhenHeldBy = 0; }},
    {"share no reached set",
     [](tuning& t) { t.shareWhenHeldBy = never, t.shareWhenReachedBy = never; }},
    {"share reached sets that two left sides hold only",
     [](tuning& t) { t.shareWhenReachedBy = never; }},
    {"share every reached set that another one enters",
     [](tuning& t) { t.shareWhenHeldBy = never, t.shareWhenReachedBy = 1; }},
    {"a row for every shared reached set", [](tuning& t) { t.reachedRowPerWord = 0; }},
    {"a row for no shared reached set", [](tuning& t) { t.reachedRowPerWord = never; }},
    {"a row for the reached sets whose visits cost two words, every set shared",
     [](tuning& t) { t.reachedRowPerWord = 2, t.shareWhenHeldBy = 0; }},
    {"a part of one dependency at first", [](tuning& t) { t.firstPart = 1; }},
    {"one part", [](tuning& t) { t.firstPart = never; }},
    {"every schema visited again keeps its closure",
     [](tuning& t) { t.residentWidth = 0, t.residentSchemas = never; }},
    {"one schema keeps its closure", [](tuning& t) { t.residentWidth = 0, t.residentSchemas = 1; }},
    {"no schema keeps its closure", [](tuning& t) { t.residentSchemas = 0; }},
    {"schemas of the start set marked", [](tuning& t) { t.startSchemasListed = 0; }},
    {"always watch", [](tuning& t) { t.watchPerDependency = 0, t.watchFixed = 0; }},
    {"never watch", [](tuning& t) { t.watchPerDependency = 0, t.watchFixed = never; }},
    {"derivations through the schemas' names", [](tuning& t) { t.derivationRowWords = 0; }},
    {"derivations through rows of any size",
     [](tuning& t) { t.derivationRowWordsPerName = never, t.derivationRowWords = never; }},
    {"every derivation through what each needed name asks",
     [](tuning& t) { t.derivationPremiseSteps = 0; }},
    {"every derivation through what each needed name asks, every single-name closure kept",
     [](tuning& t) { t.derivationPremiseSteps = 0, t.keepPerName = 0, t.keepFixed = 0; }},
    {"every derivation through every name of its steps' schemas",
     [](tuning& t) { t.derivationPremiseSteps = never; }},
    {"every derivation through what each needed name asks, the left side looked up in each schema",
     [](tuning& t) { t.derivationPremiseSteps = 0, t.derivationLeftSchemas = 0; }},
    {"room for a few kept derivations", [](tuning& t) { t.keptDerivationIds = 40; }},
    {"room for a few kept derivations, each group's own grow",
     [](tuning& t) { t.keptDerivationIds = 40, t.derivationSharedGroups = never; }},
    {"room for a few kept derivations, one grow even for one group",
     [](tuning& t) { t.keptDerivationIds = 40, t.derivationSharedGroups = 1; }},
    {"room for a few kept derivations, three groups at most to a grow",
     [](tuning& t) { t.keptDerivationIds = 40, t.derivationSharedRun = 3; }},
    {"every kept derivation replayed", [](tuning& t) { t.derivationBlockBytes = 0; }},
    {"one kept derivation read as a table at a time",
     [](tuning& t) { t.derivationBlockBytes = 1, t.keptDerivationIds = 1 << 12; }},
    {"every kept derivation kept as a table", [](tuning& t) { t.derivationTablePercent = never; }},
    {"no kept derivation kept as a table", [](tuning& t) { t.derivationTablePercent = 0; }},
    // The kept groups derived as the text reaches them: every one, each
    // line's alone, held up to a few derivations, or held whole.
    {"every derivation made as the text reaches it, none held",
     [](tuning& t) {
       // With all three limits at 0 nothing is derived ahead, with the decision, and the
       // derivations are left to the walk over the text.
       t.explainAheadBytes = t.explainAheadPerId = t.explainAllAheadPerId = 0;
       t.explainHeldBytes = 0;
     }},
    {"derivations made as the text reaches them, a few held",
     [](tuning& t) {
       // Unlike the row above, this one allows a few bytes ahead, so the work with the decision
       // may begin before the limit stops it.
       t.explainAheadBytes = 8, t.explainAheadPerId = t.explainAllAheadPerId = 0;
       t.explainHeldBytes = 24;
     }},
    {"derivations made as the text reaches them, every one held",
     [](tuning& t) {
       t.explainAheadBytes = t.explainAheadPerId = t.explainAllAheadPerId = 0;
       t.explainHeldBytes = never;
     }},
    {"derivations made as the text reaches them, every one held, compacted at once",
     [](tuning& t) {
       t.explainAheadBytes = t.explainAheadPerId = t.explainAllAheadPerId = 0;
       // The change to explainCompactBytes is all that sets this row apart from the one above, so
       // a failure here alone points at the compacting.
       t.explainHeldBytes = never, t.explainCompactBytes = 0;
     }},
    {"every derivation made with the decision, spilled to a file in blocks of 64 bytes",
     [](tuning& t) {
       t.explainAheadBytes = never;
       // Both parts of the limit are 0, so spilling does not wait for a large input.
       t.explainSpillBytes = t.explainSpillPerId = 0;
       // The block size is given as a power of two: 6 makes blocks of 1 << 6 = 64 bytes. At that
       // size 200 bytes already take four blocks, against the 2 of explainSpillPages.
       t.explainSpillBlockBits = 6, t.explainSpillPages = 2;
     }},
    {"the names and the schemas' lines in a temporary file while deciding",
     [](tuning& t) { t.explainAsideBytes = 0; }},
    {"every derivation made with the decision once a few say that all fit",
     [](tuning& t) {
       // The first limit stops the work after a few derivations, and the last then lets all of
       // them through: 1 << 20 is about a million per id, far above what the few suggest for the
       // whole.
       t.explainAheadBytes = 8, t.explainAheadPerId = 0, t.explainAllAheadPerId = 1 << 20;
     }},
    {"every cache on, watching, pairs",
     [](tuning& t) {
       // Puts together what rows above force one at a time, so that the caches are also checked
       // while they work side by side.
       t.maskSchemas = 0, t.keepPerName = 0, t.keepFixed = 0, t.shareWhenHeldBy = 0;
       // An upper limit, unlike the thresholds set to 0 around it: never asks the kept closures
       // for any number of names left, where 0 would not ask them.
       t.coverWithin = never;
       t.watchPerDependency = 0, t.watchFixed = 0, t.residentWidth = 0, t.residentSchemas = never;
     }},
};

// The default settings as change leaves them.
inline tuning make(const std::function<void(tuning&)>& change) {
  // Made anew in each call, so the changes of two settings do not add up.
  tuning t;
  // change must hold a function: an empty std::function throws std::bad_function_call here.
  change(t);
  return t;
}
// Lets a test pass a row of settings as it is, or a change of its own to the function above.
inline tuning make(const setting& s) { return make(s.change); }

// One row of shapes. The shaper is passed by reference and stays the caller's, so one shaper can
// make many inputs in turn.
struct shape {
  const char* name;
  // The rows give the small maker first. Both have the same type, so two makers in the wrong order
  // would still compile.
  std::function<input(shaper&)> small, medium;
};

// Small forms keep every schema within reach of the explicit projections;
// medium forms cross the default thresholds.
inline const shape shapes[] = {
    {"many schemas", [](shaper& g) { return g.manySchemas(g.between(4, 10)); },
     [](shaper& g) { return g.manySchemas(g.between(505, 520)); }},
    {"large schemas",
     [](shaper& g) { return g.largeSchemas(g.between(2, 3), g.between(4, 7), g.between(1, 4)); },
     [](shaper& g) {
       // The second and third ranges are what grow from the small form, from at most 7 and 4 to at
       // least 240 and 510; the first stays at a few. C++ fixes no order for the three calls of
       // between, so do not rely on which range is asked for first.
       return g.largeSchemas(g.between(2, 4), g.between(240, 300), g.between(510, 520));
     }},
    {"kept closures", [](shaper& g) { return g.keptClosures(4, 6); },
     [](shaper& g) { return g.keptClosures(90, 80); }},
    {"cycles", [](shaper& g) { return g.cycles(6); }, [](shaper& g) { return g.cycles(40); }},
    {"wide left sides", [](shaper& g) { return g.wideLeftSides(4, 10); },
     [](shaper& g) { return g.wideLeftSides(6, 30); }},
    {"shared left names", [](shaper& g) { return g.sharedLeftNames(3, 10); },
     [](shaper& g) { return g.sharedLeftNames(6, 24); }},
    {"padded chains",
     [](shaper& g) { return g.paddedChain(g.between(3, 7), g.between(1, 3), 1, 3); },
     [](shaper& g) { return g.paddedChain(g.between(200, 260), g.between(8, 16), 10, 20); }},
    {"wide schema", [](shaper& g) { return g.wideSchema(g.between(3, 8)); },
     [](shaper& g) { return g.wideSchema(g.between(70, 150)); }},
    {"schemas in the order of their dependencies",
     [](shaper& g) { return g.inOrder(g.between(3, 7), 8, 3); },
     // Past the bit-mask limit of schemas; few dependencies, so that the
     // textbook test stays quick.
     [](shaper& g) { return g.inOrder(g.between(530, 560), 400, 1); }},
    // Medium: past the bit-mask limit of schemas, with hub schemas too large
    // for the pair budget.
    {"schemas in any order",
     [](shaper& g) { return g.anyOrder(g.between(1, 3), 4, g.between(2, 6), 8); },
     [](shaper& g) { return g.anyOrder(g.between(3, 5), 300, 520, 3000); }},
    // Medium: more than 64 hub schemas that share names; under the settings
    // that leave only the smallest schemas to the pair budget, the masks
    // over the large ones take several words.
    {"many large schemas",
     [](shaper& g) { return g.anyOrder(g.between(3, 5), 6, g.between(1, 3), 10); },
     [](shaper& g) { return g.anyOrder(g.between(70, 80), 40, 20, 400); }},
    {"chain entered from many names",
     [](shaper& g) { return g.enteredChain(g.between(2, 4), g.between(3, 6)); },
     [](shaper& g) { return g.enteredChain(g.between(40, 60), g.between(60, 90)); }},
};

#endif  // FDPRESERVE_TESTS_FORCED_PATHS_H
