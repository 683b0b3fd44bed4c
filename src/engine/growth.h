// The growth of Z for one left side X: the smallest Z with X in Z and
// closure(Z * R) * R in Z for every schema R, where closures are taken
// under all of F. A dependency X -> Y follows from the projections of F
// onto the schemas exactly when Y lies inside Z.
//
// Z grows from X and from what follows from nothing (which joins Z through
// any schema). A schema is visited again only when Z gains a name inside
// it; the queue of schemas is a stack. A visit adds closure(Z * R) * R,
// using the kept closures of single names as lower bounds and bases, and
// as upper bounds of what the closure can reach; it stops the closure once
// it holds every name of R that it can still reach (Z * R and the names of
// R on some right side, inside the upper bound), or once the kept closures
// of names that it reached hold the last of them. When Z reaches a name
// whose Z is kept, that Z joins whole. A closure of one name that has run
// long is finished and handed to the caches. A wide schema visited again
// keeps its closure in a closer of its own for the rest of the growth, and
// each later visit resumes it from the names that Z gained since.
//
// The same growth can be watched by a recorder (for a derivation that
// explains a verdict): it is told of every visit that added names, and it
// may take over a name instead of the kept Z of single names, to join
// what follows from it later (recorder below).
//
// Every call stands alone: what it takes is in its arguments, and the
// members are scratch space cleared at its start, so calls need no saving
// and restoring around each other. The caches are shared between calls.
#ifndef FDPRESERVE_GROWTH_H
#define FDPRESERVE_GROWTH_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/allocation.h"
#include "base/ids.h"
#include "engine/closer.h"
#include "engine/single_names.h"
#include "engine/tuning.h"
#include "text/compiled.h"

class growth;

// What a watched growth tells and asks. Under a recorder, the kept Z of
// single names is not used, and what follows from nothing joins through
// the visits, so that every name of Z outside the start set joins it in
// a visit (or through the recorder), and the names of each visit lie in
// closure(Z * R) * R for its schema R and Z as the visits before it
// left it.
class growthRecorder {
 public:
  virtual ~growthRecorder() = default;
  // A growth begins.
  virtual void begin() = 0;
  // Z gained a: true when the recorder takes it over, and then a's
  // schemas are not queued; it joins what follows from a in joined.
  virtual bool takes(int a) = 0;
  // z()[first..] joined Z through schema (noId: the start set), possibly
  // nothing; the recorder may now join() names of its own.
  virtual void joined(int schema, std::size_t first, growth& z) = 0;
};

class growth {
 public:
  // waiting: invert(source.lefts, source.names), for the closures; it must
  // outlive the growth.
  growth(const compiled& source, const idLists& waiting, const tuning& settings,
         singleNameCaches& caches);
  // Not copyable: it refers to the caches it feeds.
  growth(const growth&) = delete;
  growth& operator=(const growth&) = delete;

  // Grows Z from the distinct ids [first, last) until it holds every id of
  // want or, when full, to the end. True when Z holds every id of want.
  // A full growth gives Z itself; a growth that is not full may stop with
  // a part of Z, which need not hold want when a kept Z that holds it
  // joins (z() is then only a part of Z).
  bool grow(const int* first, const int* last, const std::vector<int>& want, bool full);
  // The ids of Z as the last grow left it, in order of arrival; ascending
  // instead when a kept Z joined it whole (that is never when watched).
  const std::vector<int>& z() const;
  // The same ids as words of bits: bit i % 64 of word i / 64 is id i.
  const std::uint64_t* zWords() const { return zBits.data(); }
  // The number of those ids.
  std::size_t zCount() const { return zSize; }
  // True when Z is every name that can join a Z beyond its start ids
  // (those of a schema on some right side): the same set for each start
  // that holds only such names.
  bool zJoinable() const { return startJoins && zSize == joinable; }

  using recorder = growthRecorder;
  // grow, watched by r. Slower than grow; for explaining.
  bool grow(const int* first, const int* last, const std::vector<int>& want, bool full,
            recorder& r);

  // While held, a closure that a visit would keep is not kept, and
  // closureHeld() says that one was: a watched grow that stands for the
  // grows of several wants must leave the closures as each of those grows
  // found them.
  void holdClosures(bool on) { holding = on, held = false; }
  bool closureHeld() const { return held; }

  // For a recorder: adds b to Z, unless it is there, without queueing its
  // schemas.
  void join(int b);
  // For a recorder that joined the names of a set K closed under every
  // schema: queues again the schemas of the names z()[0, before) outside
  // K (inK tells), the only ones that a visit may still need for them.
  template <typename InK>
  void revisitOutside(std::size_t before, InK inK) {
    for (std::size_t i = 0; i < before; ++i)
      if (!inK(inOrder[i])) enqueueSchemasOf(inOrder[i], true);
  }

 private:
  // Who watches a growth: nobody (the test), or a recorder.
  bool holding = false, held = false;  // holdClosures
  struct unwatched {
    static constexpr bool records = false;
  };
  struct watched {
    static constexpr bool records = true;
    recorder& r;
  };
  template <typename W>
  bool run(const int* first, const int* last, const std::vector<int>& want, bool full, W& w);
  void enqueue(int r, bool again);
  void enqueueSchemasOf(int a, bool again);
  template <typename W>
  void gain(int a, W& w);
  void absorb(int row);
  void follow(int a);
  template <typename W>
  void contribute(int r, W& w);
  void closeInside(int r, int base, bool forWatched);
  // What the closure of one visit has found (closeInside): names of open
  // found and findable, its base and the kept closure to restart from
  // (noId: none), and whether it asks the kept closures of reached names.
  struct visit {
    std::size_t reached, reachable;
    int base, restartRow;
    bool covers;
  };
  bool cover(int row, visit& v);
  bool stopAt(int b, visit& v);
  bool restart(visit& v);
  // The number of ids of a kept closure on some right side, counted once,
  // for closer::begin; closer::notCounted without tuning::shortClosures.
  std::size_t baseOnRight(int row);
  // A visit of a schema whose closure is kept (see tuning::residentWidth).
  struct resident;
  template <typename W>
  void startResident(int r, W& w);
  template <typename W>
  void resume(resident& k, W& w);

  const compiled& c;
  const idLists& waitingOn;
  const tuning& t;
  singleNameCaches& caches;
  closer closing;
  std::vector<int> fromNothing;  // ids that follow from nothing and lie in a schema
  // The ids that lie in a schema and on some right side: a growth adds no
  // other id to its start ids.
  std::size_t joinable = 0;
  bool joins(int a) const { return c.schemasOf.length(at(a)) > 0 && closing.onRight(a); }
  // The names of each schema wider than a pair on some right side, then
  // the others, each ascending, within the schema's bounds in
  // c.schemas.start; a pair is ordered as it is visited. Zeroed memory:
  // where most schemas are pairs, most of its pages are never taken.
  zeroedArray<int> roles;

  // Scratch space of one call to grow.
  // Z as bits, so that a kept Z joins it a word at a time. inOrder lists
  // the names that joined one at a time, in order of arrival: all of Z
  // unless a kept Z joined it whole (joinedWhole), whose names are in the
  // bits only; then z() lists them from the bits, once asked. zSize counts
  // the names of Z.
  std::vector<std::uint64_t> zBits;
  std::size_t zSize = 0;
  bool startJoins = false;  // every start id joins (see joinable)
  bool joinedWhole = false;
  mutable bool listedFresh = false;
  mutable std::vector<int> listed;
  bool inZ(int a) const { return (zBits[at(a) / 64] >> (at(a) % 64)) & 1; }
  bool addToZ(int a) {
    std::uint64_t& word = zBits[at(a) / 64];
    const std::uint64_t bit = std::uint64_t{1} << (at(a) % 64);
    if (word & bit) return false;
    word |= bit;
    return true;
  }
  narrowStampSet needed, inSchema;
  narrowStampSet queued;  // schemas queued, or being visited
  // The schemas that hold a start id on no right side: a sorted list, or,
  // when there are more than tuning::startSchemasListed, marks (made at
  // the first need).
  std::vector<int> startIn;
  narrowStampSet startMarks;
  bool startMarked = false;
  std::vector<int> inOrder, w, open, covered, queue;
  std::vector<int> following;                 // names whose reached edges are to be followed
  bool followingOn = false;                   // follow() is walking them
  bool fromStart = false;                     // the start set is joining, unwatched
  std::vector<std::size_t> rowOnRight;        // baseOnRight, or closer::notCounted
  std::size_t missing = 0;                    // wanted ids not in Z yet
  const std::vector<int>* wanting = nullptr;  // want of this call
  bool growingFull = false;                   // full of this call
  int contributing = noId;                    // the schema being visited
  bool revisit = false;                       // it must be visited once more
  // Schemas that keep their closure: residentOf[schema] is the index in
  // residents, or noId; the first `residing` closers are in use.
  struct resident {
    resident(const closer& like, const tuning& settings, int names)
        : closing(like, settings), members(static_cast<std::size_t>(names)) {}
    closer closing;
    narrowStampSet members;  // the names of the schema
    int schema = noId;
    std::size_t fed = 0;    // ids of inOrder handed to the closure
    std::size_t taken = 0;  // ids of closing.reached() looked at
    std::size_t open = 0;   // names of the schema on some right side not in Z
  };
  // Schemas wider than residentWidth visited in this growth (visitedWide);
  // both are sized at the first need, most inputs having no such schema.
  narrowStampSet visited;
  std::vector<int> residentOf;
  bool visitedWide(int r);
  std::vector<std::unique_ptr<resident>> residents;
  std::size_t residing = 0;
};

#endif  // FDPRESERVE_GROWTH_H
