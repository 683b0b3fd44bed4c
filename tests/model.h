// The plain pass-by-pass closure and Z-growing preservation test, written
// step by step on attribute sets with nothing cached and nothing skipped.
// Slow and plainly right; it exists only to check the fast analysis against.
#ifndef FDPRESERVE_TESTS_MODEL_H
#define FDPRESERVE_TESTS_MODEL_H

#include <string>

#include "dependancy.h"
#include "set.h"

// Each pass applies, in F's order, every dependency not yet applied whose
// left side lies inside the closure as it stood when the pass began; an
// applied dependency leaves the working copy. The first pass that leaves
// the closure unchanged (positionally) ends the computation.
inline set<std::string> modelClosure(const set<dependancy>& F,
                                     const set<std::string>& X) {
  set<dependancy> work = F;
  set<std::string> before = X;
  for (;;) {
    set<std::string> after = before;
    for (int i = 0; i < work.getN();) {
      const dependancy d = work[i];
      if (d.getA() <= before) {
        after = after + d.getB();
        work.pop(d);
      } else {
        ++i;
      }
    }
    if (after == before) return after;
    before = after;
  }
}

// For each dependency X->Y, in order: Z := X; passes over the schemas, each
// schema R adding closure(Z * R) * R to Z at once, until a pass changes
// nothing; then Y must lie inside Z.
inline bool modelRetain(const set<set<std::string>>& D,
                        const set<dependancy>& F) {
  for (int i = 0; i < F.getN(); ++i) {
    const dependancy d = F[i];
    set<std::string> Z = d.getA();
    for (;;) {
      const set<std::string> snapshot = Z;
      for (int j = 0; j < D.getN(); ++j) {
        const set<std::string> R = D[j];
        Z = Z + (modelClosure(F, Z * R) * R);
      }
      if (Z == snapshot) break;
    }
    if (!(d.getB() <= Z)) return false;
  }
  return true;
}

#endif  // FDPRESERVE_TESTS_MODEL_H
