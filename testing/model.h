// The plain pass-by-pass closure and Z-growing preservation test, written
// step by step on attribute sets with nothing cached and nothing skipped.
// Slow and plainly right; it exists only to check the fast analysis against.
// Beside it, the brute force over explicit projections, and a textbook
// form of the test for inputs too large for the model.
#ifndef FDPRESERVE_TESTS_MODEL_H
#define FDPRESERVE_TESTS_MODEL_H

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "interface/dependancy.h"
#include "interface/set.h"

// Each pass applies, in F's order, every dependency not yet applied whose
// left side lies inside the closure as it stood when the pass began; an
// applied dependency leaves the working copy. The first pass that leaves
// the closure unchanged (positionally) ends the computation.
inline set<std::string> modelClosure(const set<dependancy>& F, const set<std::string>& X) {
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
inline bool modelRetain(const set<set<std::string>>& D, const set<dependancy>& F) {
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

// The projection of F onto every schema, built explicitly: S ->
// closure(S) * R for every subset S of R. Exponential in the size of a
// schema; for schemas of a dozen names or fewer.
inline set<dependancy> explicitProjections(const set<set<std::string>>& D,
                                           const set<dependancy>& F) {
  set<dependancy> projected;
  for (const set<std::string>& schema : D) {
    std::vector<std::string> R;
    for (const std::string& name : schema)
      if (std::find(R.begin(), R.end(), name) == R.end()) R.push_back(name);
    set<std::string> whole;
    for (const std::string& name : R) whole.pushNew(name);
    for (unsigned mask = 0; mask < (1u << R.size()); ++mask) {
      set<std::string> S;
      for (std::size_t i = 0; i < R.size(); ++i)
        if (mask & (1u << i)) S.pushNew(R[i]);
      projected.push(dependancy(S, modelClosure(F, S) * whole));
    }
  }
  return projected;
}

// Independent of the Z-growing idea: tests that each dependency of F
// follows from the union of the explicit projections.
inline bool explicitRetain(const set<set<std::string>>& D, const set<dependancy>& F) {
  const set<dependancy> projected = explicitProjections(D, F);
  for (const dependancy& d : F)
    if (!(d.getB() <= modelClosure(projected, d.getA()))) return false;
  return true;
}

// A textbook form of the same test, fast enough for inputs of some hundred
// schemas and names: names as numbers, every closure computed afresh with
// a counter of missing left-side names per dependency, Z grown in plain
// passes over all schemas until a pass adds nothing. Nothing is shared
// between closures or between dependencies.
inline bool textbookRetain(const set<set<std::string>>& D, const set<dependancy>& F) {
  std::map<std::string, int> ids;
  const auto idsOf = [&](const set<std::string>& names) {
    std::vector<int> out;
    for (const std::string& name : names) {
      const int id = ids.emplace(name, static_cast<int>(ids.size())).first->second;
      if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    }
    return out;
  };
  std::vector<std::vector<int>> schemas, lefts, rights;
  for (const set<std::string>& R : D) schemas.push_back(idsOf(R));
  for (const dependancy& d : F) {
    lefts.push_back(idsOf(d.getA()));
    rights.push_back(idsOf(d.getB()));
  }
  const std::size_t n = ids.size();
  std::vector<std::vector<std::size_t>> waiting(n);
  for (std::size_t d = 0; d < lefts.size(); ++d)
    for (int a : lefts[d]) waiting[static_cast<std::size_t>(a)].push_back(d);

  const auto closure = [&](const std::vector<int>& start) {
    std::vector<char> in(n, 0);
    std::vector<std::size_t> missing(lefts.size());
    std::vector<int> queue;
    const auto reach = [&](int a) {
      if (!in[static_cast<std::size_t>(a)]) in[static_cast<std::size_t>(a)] = 1, queue.push_back(a);
    };
    for (int a : start) reach(a);
    for (std::size_t d = 0; d < lefts.size(); ++d) {
      missing[d] = lefts[d].size();
      if (missing[d] == 0)
        for (int b : rights[d]) reach(b);
    }
    for (std::size_t next = 0; next < queue.size(); ++next)
      for (std::size_t d : waiting[static_cast<std::size_t>(queue[next])])
        if (--missing[d] == 0)
          for (int b : rights[d]) reach(b);
    return in;
  };

  for (std::size_t d = 0; d < lefts.size(); ++d) {
    std::vector<char> Z(n, 0);
    for (int a : lefts[d]) Z[static_cast<std::size_t>(a)] = 1;
    for (bool changed = true; changed;) {
      changed = false;
      for (const std::vector<int>& R : schemas) {
        std::vector<int> W;
        for (int a : R)
          if (Z[static_cast<std::size_t>(a)]) W.push_back(a);
        const std::vector<char> K = closure(W);
        for (int a : R)
          if (K[static_cast<std::size_t>(a)] && !Z[static_cast<std::size_t>(a)])
            Z[static_cast<std::size_t>(a)] = 1, changed = true;
      }
    }
    for (int b : rights[d])
      if (!Z[static_cast<std::size_t>(b)]) return false;
  }
  return true;
}

#endif  // FDPRESERVE_TESTS_MODEL_H
