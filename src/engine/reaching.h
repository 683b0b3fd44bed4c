// Whether Z of a left side holds given names (growth.h), with the Z of
// single names that the caches keep: a left side of one name reads its
// kept Z, and one of several names first takes the kept Z of its shared
// names as lower bounds.
#ifndef FDPRESERVE_REACHING_H
#define FDPRESERVE_REACHING_H

#include <vector>

#include "engine/growth.h"
#include "engine/single_names.h"

// Z({a}), grown to the end once for a's component and kept; its row, or
// noRowLeft when there is no room for it.
int reachedRow(int a, singleNameCaches& caches, growth& z);

// True when Z of the left side [first, last) (distinct ids) holds every id
// of want.
bool reaches(const int* first, const int* last, const std::vector<int>& want,
             singleNameCaches& caches, growth& z);

// True when the kept Z of one name of the left side [first, last) that
// is worth sharing (singleNameCaches::worthSharing) holds every id of
// [wantFirst, wantLast): then Z of the left side holds them too. False
// decides nothing.
bool reachedFromSharedName(const int* first, const int* last, const int* wantFirst,
                           const int* wantLast, singleNameCaches& caches, growth& z);

// Removes from ds, keeping the order of the others, every dependency of c
// whose right side lies in the kept Z of a shared name of its left side
// (reachedFromSharedName): those are kept.
void dropReachedFromSharedNames(const compiled& c, std::vector<int>& ds, singleNameCaches& caches,
                                growth& z);

#endif  // FDPRESERVE_REACHING_H
