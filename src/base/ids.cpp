/*
 * Turns lists of ids inside out in two counted passes, and hands out zeroed bit rows until their
 * word budget is spent.
 */
#include "base/ids.h"

#include <algorithm>

idLists invert(const idLists& source, int bound) {
  idListsBuilder out(static_cast<std::size_t>(bound));
  for (int id : source.items) out.count(id);
  out.place();
  // Lists are walked in ascending order, so each inverted list comes out ascending.
  for (std::size_t l = 0; l < source.size(); ++l)
    for (const int* id = source.begin(l); id != source.end(l); ++id)
      out.fill(*id, static_cast<int>(l));
  return out.take();
}

#ifdef __EMSCRIPTEN__
int bitRows::add() {
  if ((rows + 1) * words > budget) return noRowLeft;
  bits.resize((++rows) * words, 0);
  return static_cast<int>(rows - 1);
}
#else
int bitRows::add() {
  if ((start.size() + 1) * words > budget) return noRowLeft;
  if (freeRows == 0) {
    // The first block takes a page of words.
    const std::size_t rows = blocks.empty()
                                 ? std::max<std::size_t>(1, 512 / std::max<std::size_t>(words, 1))
                                 : 2 * blockRows;
    // At least 1 after the budget check above: with 2 words a row and a budget of 1000, the blocks
    // get 256 rows, then min(512, 500 - 256) = 244.
    const std::size_t fit = words == 0 ? rows : budget / words - start.size();
    blockRows = std::min(rows, fit);
    blocks.emplace_back(blockRows * words);
    freeRows = blockRows;
  }
  const std::size_t inBlock = blockRows - freeRows--;
  start.push_back(blocks.back().data() + inBlock * words);
  return static_cast<int>(start.size() - 1);
}
#endif
