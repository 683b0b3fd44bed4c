// The thresholds and budgets of the preservation test, in one place. None
// of them changes a verdict: each only chooses between two ways of getting
// the same answer, so the tests run the analysis under settings that force
// every path. retain() always uses the defaults.
#ifndef FDPRESERVE_TUNING_H
#define FDPRESERVE_TUNING_H

#include <cstddef>

struct tuning {
  // Schema index: a bit mask of schemas per name while there are at most
  // this many schemas and the masks fit in maskWordsBudget words; above
  // that, the pairs of names that share a schema. Masks answer "one schema
  // holds all of these" in a few word operations; up to sixteen words (two
  // cache lines) per name they cost less than the pair table, whose
  // construction probes a table that misses the caches for every pair.
  std::size_t maskSchemas = 1024;
  std::size_t maskWordsBudget = std::size_t{1} << 22;  // 32 MiB
  // With masks of at least maskSummaryWords words, each name also has a
  // bit for each word of its mask that is not zero, and a question reads
  // only the words that all of its names have set: a name in a few of
  // hundreds of schemas has one or two words set, so that most questions
  // are answered from those bits, which stay in the caches where the
  // masks, up to 128 bytes a name, would not. With fewer words the bits
  // cost more than the words they spare.
  std::size_t maskSummaryWords = 4;
  // Pair index: at most pairsPerMember * (names over all schemas) +
  // pairsFixed pairs, so that its size stays linear in the input; schemas
  // whose pairs do not fit are checked one by one through their names.
  std::size_t pairsPerMember = 4;
  std::size_t pairsFixed = std::size_t{1} << 16;
  // Schemas of at least wideNames names go to the masks of the large
  // schemas below even where their pairs fit, widest first, while the
  // large schemas number at most wideSchemas (16 words of mask a name):
  // each of its pairs would cost a probe of the pair table, and each
  // question about a pair one more schema to pass over.
  std::size_t wideNames = 8;
  std::size_t wideSchemas = 1024;
  // Where the masks of the large schemas hold at least largeFirstPercent
  // of the first largeFirstSample dependencies asked about, a question
  // that any schema answers asks them before the pair table, and the pair
  // table leaves out the questions they answer; else the masks are asked
  // after the table, whose slot of a pair answers most questions at once.
  std::size_t largeFirstSample = 1024;
  std::size_t largeFirstPercent = 50;
  // The pair table has a slot for every pair of names, each at a place
  // computed from the pair, while there are at most densePairsPerId pairs
  // of names per id of the input plus densePairsFixed: no probing, where a
  // table of the pairs asked about probes one that misses the caches for
  // every pair of every small schema.
  std::size_t densePairsPerId = 1;
  std::size_t densePairsFixed = std::size_t{1} << 16;
  // A pair table that probes is made once at the size for
  // pairEstimatePercent per cent of the pairs counted in a sketch of at
  // most pairSketchBits bits before it is filled (and doubles when they
  // outgrow it): made at the size for fewer, it doubles as it fills and
  // holds its old and new slots at once.
  std::size_t pairSketchBits = std::size_t{1} << 24;
  std::size_t pairEstimatePercent = 100;
  // The small schemas of the pair table are also copied into records of
  // one width, the widest schema's rounded up to a power of two of bytes,
  // while that is at most schemaRecordBytes (two records a line of the
  // caches), with ids of 16 bits where there are at most narrowRecordNames
  // names (at most 65,535): a question then reads one record, where
  // a schema's list takes two reads that miss the caches once the lists
  // outgrow them. Wider, the lists.
  // Records are made only where the questions asked of the pair table are
  // at least recordQuestionsPerSchema times the schemas: each record is a
  // copy of a schema, which fewer questions do not pay back; and only
  // where all of them take at most recordRoomPercent of the room of the
  // lists they copy.
  std::size_t schemaRecordBytes = 32;
  std::size_t narrowRecordNames = 0xffff;
  std::size_t recordQuestionsPerSchema = 1;
  std::size_t recordRoomPercent = 200;
  // The schemas too large for the pair index have a bit mask per name
  // while the masks take at most largeMaskWordsFixed (2 MiB) plus
  // largeMaskWordsPerId words per id of the schemas: a question then costs
  // a few words per name, where the lists of large schemas per name, which
  // grow with the input, were walked for every dependency. Above that, the
  // lists.
  std::size_t largeMaskWordsFixed = std::size_t{1} << 18;
  std::size_t largeMaskWordsPerId = 1;
  // With more schemas than maskSchemas, each dependency is first checked
  // against the schema that held the one before it and the schema after
  // that one, and the pair index is made for the others only: where the
  // schemas were made from the dependencies in their order, as synthesis
  // makes them, few are left for it.
  bool tryRecentSchemas = true;
  // Once nearbyMissesInARow dependencies in a row were held by no schema
  // near the last one, only one in every nearbyRestEvery is looked at
  // nearby until one is held there again: where the schemas come in
  // another order than the dependencies, every look misses the caches and
  // finds nothing.
  std::size_t nearbyMissesInARow = 64;
  std::size_t nearbyRestEvery = 64;
  // The nearby schemas are looked at only where they hold at least
  // nearbyKeepPercent of the first nearbySample dependencies that are not
  // trivial; else the trivial ones and those inside one schema are found
  // in one walk, and the pair index knows the pairs of every dependency:
  // the look's walk of its own cost more than it passed where the schemas
  // come in no order of the dependencies.
  std::size_t nearbySample = 256;
  std::size_t nearbyKeepPercent = 25;

  // Kept sets (closures and reached sets of single names) as rows of bits,
  // within rowWordsBudget (8 MiB) plus rowWordsPerId for every id of the
  // input's schemas and dependencies 64-bit words in all. A row takes
  // names / 64 words, so a fixed budget holds ever fewer rows as inputs
  // grow, and a closure that is not kept is run again on every visit; 64
  // words per id leave room for at least 2,048 rows at any size of input
  // (every name is at least one id). Rows take memory as they are added
  // (bitRows), and a Z of a name alone takes none.
  std::size_t rowWordsBudget = std::size_t{1} << 20;
  std::size_t rowWordsPerId = 64;
  // A closure of a single name inside a schema of s names is finished and
  // kept once it has cost more than keepPerName * s + keepFixed steps: a
  // long closure is likely to be met again.
  std::size_t keepPerName = 4;
  std::size_t keepFixed = 64;
  // A closure inside a schema looks at the kept closure of each name it
  // reaches, which lies inside it, for the names of the schema it still
  // has to reach, while at most coverWithin are left: it can stop as soon
  // as those hold them all, where it would walk on through the
  // dependencies of hundreds of names to reach the last one. With more
  // names left, each look would cost more than it saves.
  std::size_t coverWithin = 16;
  // With shortClosures, closures inside schemas stop through the kept
  // closures of reached names (coverWithin), a closure from a kept
  // closure ends once it holds every id on a right side, and a growth
  // that is not full takes the names that the one-name dependencies of
  // its start set reach inside schemas, and theirs in turn, before any
  // visit. Without, they
  // run as far as they did before those shortcuts, and keep the same
  // closures on the way: --explain=all writes its derivations from the
  // visits of growths whose order follows the closures kept, and so
  // writes the same text.
  bool shortClosures = true;
  // The reached set of a single name is computed once and shared when at
  // least this many distinct left sides hold its component.
  std::size_t shareWhenHeldBy = 2;
  // It is also shared when at least this many edges of the reached graph
  // enter its component from one-name left sides of other components and
  // it has edges of its own: growths from those names then absorb it
  // instead of each walking on through what it reaches (a chain entered
  // from many names took time quadratic in its length).
  std::size_t shareWhenReachedBy = 2;
  // A shared Z({a}) gets a row only where visiting the schemas of its
  // names costs at least this many times a row's words (names / 64; the
  // cost is their names, summed over every schema that holds a name of
  // Z): a growth that gains a then visits those schemas for less than
  // absorbing the row costs (a pass over the row's words and over Z, for
  // each such name of a left side), and the row is not made. The names
  // of long left sides over many names are often such names. Without
  // shortClosures every shared Z keeps its row: the derivations of
  // --explain=all follow the sets kept.
  std::size_t reachedRowPerWord = 1;
  // The dependencies left after the first step are taken in parts, the
  // first of this many, each next one twice as large: a dependency lost
  // near the start ends the test before the reached sets of every shared
  // name are computed; on inputs that are preserved the parts cost next
  // to nothing (bench/RESULTS.md, History).
  std::size_t firstPart = 16;

  // A schema of more than residentWidth names that a growth of Z visits
  // again keeps its closure of Z * R from then on, in one of at most
  // residentSchemas closers of its own: each later visit hands it only the
  // names that Z gained since and resumes it, where a plain visit looks at
  // every name of the schema on a right side and closes all of Z * R
  // again, so that a wide schema which Z gains a name at a time would cost
  // the square of its width (the benchmark's wide family listed last).
  // Each such closer holds a counter per dependency.
  std::size_t residentWidth = 64;
  std::size_t residentSchemas = 2;
  // The schemas that hold a name of a growth's start set are looked up in a
  // sorted list while there are at most this many, and marked in an array
  // over all schemas above that (a start name in thousands of schemas).
  std::size_t startSchemasListed = 64;

  // A closure watches one left-side name per dependency instead of
  // counting when its start set would release more than
  // watchPerDependency * |F| + watchFixed index entries: where every left
  // side holds the same many names, counting would visit each dependency
  // once for each of them (closer.h).
  std::size_t watchPerDependency = 2;
  std::size_t watchFixed = 64;
  // The explanation's derivations find the steps that a kept dependency
  // needs with a row of bits per step of its growth (the names of the
  // step's schema that Z held before it), made once and shared by every
  // dependency derived from that growth, while the rows take at most
  // derivationRowWordsPerName words per name of Z and derivationRowWords
  // (1 MiB) in all; otherwise through the names of the schema of every
  // needed step, for each dependency again.
  std::size_t derivationRowWordsPerName = 8;
  std::size_t derivationRowWords = std::size_t{1} << 17;
  // In a growth of at least derivationPremiseSteps steps, a needed name
  // makes needed only what one dependency or one kept closure of a single
  // name needs for it (where there is one), not every name of its step's
  // schema that Z held: where closures reach most names, that rule makes
  // most steps needed. Shorter growths keep the rule of every name.
  std::size_t derivationPremiseSteps = 64;
  // There, a needed name asks the names of the left side only where its
  // step's schema holds one: found through a bit for each schema of the
  // left side, set while it is told, where its names stand in at most
  // derivationLeftSchemas schemas in all; else (and in the page's build)
  // looked up in each schema.
#ifndef __EMSCRIPTEN__
  std::size_t derivationLeftSchemas = 256;
#endif
  // --explain=all derives the kept groups once every group is decided,
  // while their packed derivations take at most explainAheadBytes plus
  // explainAheadPerId for every id of the input, or explainAllAheadPerId
  // instead when the size of those made so far says that all of them fit
  // in it (a few bytes a line: deriving later costs); the groups after that
  // are derived as the text reaches them, from a second decision that
  // gives the growth back, and the derivations of the nearest lines after
  // are held while they take at most explainHeldBytes (a line past that
  // derives its group again). Both bound what the text holds, whatever
  // the input's size.
  std::size_t explainAheadBytes = std::size_t{2} << 20;
  std::size_t explainAheadPerId = 2;
  std::size_t explainAllAheadPerId = 32;
  std::size_t explainHeldBytes = std::size_t{1} << 20;
  // The held derivations are copied together once the room of those
  // written takes more than they do and more than explainCompactBytes.
  std::size_t explainCompactBytes = std::size_t{1} << 20;
  // The derivations of single names that --explain=all keeps take the
  // room of the kept rows, counted in ids, and at most keptDerivationIds:
  // where Z of most names is most names, a kept derivation is replayed
  // whole wherever a growth reaches its name, and past a few thousand of
  // them replaying costs more than growing again.
  std::size_t keptDerivationIds = std::size_t{1} << 21;
  // A derivation that reaches a name whose kept derivation, with Z, holds
  // all that it wants ends there, that derivation's steps read from a
  // table of its names' steps instead of being replayed into Z; the tables
  // of the kept derivations last read take at most derivationBlockBytes,
  // or one table (0: every kept derivation is replayed).
  std::size_t derivationBlockBytes = std::size_t{1} << 18;
  // A kept derivation is kept as such a table, read at once, when the
  // table takes at most derivationTablePercent of its packed bytes, so
  // that tables hold no more than the packed ones would.
  std::size_t derivationTablePercent = 100;
  // Where Z of a name that serves several groups of kept dependencies is
  // not kept, a run of at least derivationSharedGroups such groups, one
  // after another, is derived from one grow of it, each group up to where
  // its own grow would end (the same steps); shorter runs grow it again for
  // each group. Not in the page's build, which keeps every Z it can.
#ifndef __EMSCRIPTEN__
  std::size_t derivationSharedGroups = 2;
  // At most this many groups share one grow: their lists are copied while
  // they are derived, so a long run is cut into runs of this many.
  std::size_t derivationSharedRun = 1024;
  // Once the packed details of --explain=all take more than
  // explainSpillBytes plus explainSpillPerId for every id of the input
  // (where they take little beside the input, reading them back costs
  // more than the room is worth), their whole blocks of 2^explainSpillBlockBits bytes
  // go to a temporary file, and so does each block once it is full, read
  // back through explainSpillPages pages of 256 bytes (where no file can
  // be made or written, they stay in memory). Not in the page's build,
  // whose inputs are small.
  std::size_t explainSpillBytes = std::size_t{16} << 20;
  std::size_t explainSpillPerId = 2;
  unsigned explainSpillBlockBits = 20;
  std::size_t explainSpillPages = std::size_t{1} << 14;
  // While deciding, the explanation's copy of the names, the lines and the
  // lists as written go to a temporary file once the names and their
  // lengths take explainAsideBytes (with fewer names the decision's peak
  // stays below the compile's and the file only costs; where none can be
  // made or written, they stay in memory). Not in the page's build.
  std::size_t explainAsideBytes = std::size_t{1} << 20;
#endif
};

#endif  // FDPRESERVE_TUNING_H
