// The caches of the preservation test for single names, kept for one test.
//
// Two graphs over names have an edge a -> b for every dependency {a} -> Y
// with b in Y (b != a):
//  - the closure graph takes every such edge. The names of one strongly
//    connected component determine each other, so they share one closure:
//    closure({a}) is kept for a's component once a closure of a has run
//    long enough to be worth keeping.
//  - the reached graph takes the edges whose two names lie in one schema.
//    Then b is in Z({a}), so Z({b}) lies inside Z({a}), and the names of
//    one component share one Z. Z({a}) is kept for a's component, and it
//    pays only when several left sides hold a name of the component.
// Both kinds of set are rows of bits within one budget of words
// (tuning::rowWordsBudget + tuning::rowWordsPerId per id of the input);
// once it is spent nothing more is kept, and callers compute afresh.
//
// A kept closure is also an upper bound of the closure of every set of
// names that it holds, so the caches know for each name the smallest kept
// closure that holds it.
//
// Guarantees: a kept closure is closure({a}) under all of F, a kept Z is
// Z({a}); a row, once kept, never changes. The caches compute neither set
// themselves: their callers hand in what they computed.
#ifndef FDPRESERVE_SINGLE_NAMES_H
#define FDPRESERVE_SINGLE_NAMES_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/allocation.h"
#include "base/ids.h"
#include "engine/schema_index.h"
#include "engine/tuning.h"
#include "text/compiled.h"

// Per index a row number or a negative id, noId until set: each held one
// above it in zeroed memory, so that the pages of indexes never set are
// never taken (most names of a large input get no row).
class rowNumbers {
 public:
  rowNumbers() = default;
  explicit rowNumbers(std::size_t size) : aboveByOne(size) {}
  int operator[](std::size_t i) const { return aboveByOne[i] + noId; }
  void set(std::size_t i, int row) { aboveByOne[i] = row - noId; }

 private:
  zeroedArray<int> aboveByOne;
};

class singleNameCaches {
 public:
  // REQUIRES: index answers for the schemas of c. When notHeld is given,
  // it lists, ascending, every dependency that may lie in no schema: a
  // one-name dependency outside it lies in one (or is trivial), and so do
  // the pairs of its names, which the index is then not asked about. The
  // index is asked only for the graphs' edges and reset once they are
  // made: it goes back before their components are found (which may take
  // a stack as deep as the names) and before the growths.
  singleNameCaches(const compiled& c, std::optional<schemaIndex>& index, const tuning& settings,
                   const std::vector<int>* notHeld = nullptr);
  // Not copyable: the rows are large.
  singleNameCaches(const singleNameCaches&) = delete;
  singleNameCaches& operator=(const singleNameCaches&) = delete;

  const bitRows& rows() const { return kept; }

  // The row of closure({a}), or a negative id (noId: not kept yet,
  // noRowLeft: no room for it).
  int closureOf(int a) const { return closureRow[at(closureComponent[at(a)])]; }
  // Keeps closure({a}), the ids of the row base (noId: none) together with
  // those of more, unless a's component has one already or there is no
  // room.
  void keepClosure(int a, int base, const std::vector<int>& more);
  // The row of the kept closure with the fewest ids that holds a, or noId.
  // It holds closure({a}), and the closure of every set of ids that it
  // holds: an upper bound.
  int closureAround(int a) const { return aroundRow[at(a)]; }

  // The component of a in the reached graph.
  int reachedComponentOf(int a) const { return componentOfReached[at(a)]; }
  // The row of Z({a}), or a negative id (noId: not computed yet,
  // noRowLeft: being computed, or no room for it).
  int reachedOf(int a) const { return reachedRow[at(componentOfReached[at(a)])]; }
  // Marks Z({a}) as being computed, so that reachedOf(a) says noRowLeft.
  void beginReached(int a) { reachedRow.set(at(componentOfReached[at(a)]), noRowLeft); }
  // Keeps Z({a}), given as words of bits (bit i % 64 of word i / 64 is
  // id i), as many as a row has, and the number of its ids; returns its
  // row, or noRowLeft when there is no room. A Z equal to one kept before
  // shares its row: where most names reach most names, the Z of most names
  // is the same set. joinable: z is every name that can join a Z
  // (growth::zJoinable), a set shared without a look at its words.
  int keepReached(int a, const std::uint64_t* z, std::size_t size, bool joinable);
  // Whether Z({a}) of size ids is worth a row (always without
  // tuning::shortClosures): visiting the schemas of its
  // names, which listed() gives only when size is small, costs at least
  // tuning::reachedRowPerWord times a row's words (their names summed over
  // every schema that holds one). Without one, the mark of beginReached
  // stays, so that reachedOf(a) says noRowLeft and growths gain a through
  // its schemas.
  template <typename Listed>
  bool rowPays(std::size_t size, Listed listed) const {
    // The derivations of --explain=all follow the sets kept: there every
    // shared Z keeps its row, as it always did.
    if (!t.shortClosures) return true;
    const std::size_t rowWords = words > 0 ? words : 1;
    const std::size_t most =
        t.reachedRowPerWord > SIZE_MAX / rowWords ? SIZE_MAX : t.reachedRowPerWord * rowWords;
    if (size >= most) return true;
    std::size_t visits = 0;
    for (int b : listed())
      for (const int* r = schemasOf.begin(at(b)); r != schemasOf.end(at(b)); ++r)
        if ((visits += schemaLengths.length(at(*r))) >= most) return true;
    return false;
  }
  // The number of ids of a kept Z's row.
  std::size_t reachedSize(int row) const { return rowSize[at(row)]; }

  // Counts, for each component of the reached graph, the left sides of the
  // dependencies [first, last) that hold one of its names, and the edges
  // into it from their one-name left sides where it has edges of its own;
  // a dependency with the same left side as the one before it in
  // [first, last) is not counted again (equal left sides elsewhere are).
  void countHolders(const idLists& lefts, const int* first, const int* last);
  // True when Z({a}) is kept, or worth computing: at least
  // tuning::shareWhenHeldBy of the counted left sides hold a's component,
  // or at least tuning::shareWhenReachedBy counted edges enter it.
  bool worthSharing(int a) const;

  // The names b with an edge a -> b in the reached graph.
  const int* reachedFrom(int a) const { return reached.begin(at(a)); }
  const int* reachedFromEnd(int a) const { return reached.end(at(a)); }
  // True the first time it is asked about a, false after: the names whose
  // descendants in the reached graph have been looked at.
  bool explore(int a) { return explored[at(a)] == 0 && (explored[at(a)] = 1) != 0; }

 private:
  const tuning& t;
  const idLists &schemasOf, &schemaLengths;  // the compiled input's schemasOf and schemas
  // Per name, its component in the closure graph and, where they differ,
  // in the reached graph; componentOfReached is the data of one of them.
  std::vector<int> closureComponent, reachedComponent;
  const int* componentOfReached = nullptr;
  // Per component: the row of its closure, of its Z (see closureOf and
  // reachedOf), the number of counted left sides that hold it and of the
  // counted edges that enter it (countHolders). The counts stop at 65,535:
  // two bytes per name, and a threshold above that is as good as never.
  rowNumbers closureRow, reachedRow;
  std::vector<std::uint16_t> holders, reachedBy;
  idLists reached;  // the reached graph
  std::vector<std::uint8_t> explored;
  // Per id: see closureAround. Per row: its number of ids.
  rowNumbers aroundRow;
  std::vector<std::size_t> rowSize;
  bitRows kept;
  // The kept Z rows by a hash of their words, for keepReached to find an
  // equal one: an open-addressing table at most half full (base/probe.h);
  // words: a row's words.
  struct hashedRow {
    std::uint64_t hash = 0;
    int row = noId;
  };
  std::vector<hashedRow> reachedByHash = std::vector<hashedRow>(16);
  std::size_t hashedRows = 0;
  std::size_t words = 0;
  int rowOfWords(const std::uint64_t* z, std::size_t size);

  int joinableRow = noId;  // the row of every name that can join a Z, once kept
};

#endif  // FDPRESERVE_SINGLE_NAMES_H
