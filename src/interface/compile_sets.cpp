#include "interface/compile_sets.h"

#include "text/name_table.h"

namespace {

// Appends the sorted distinct ids of names to lists.
void add(idLists& lists, const set<std::string>& names, nameTable& ids) {
  const std::size_t first = lists.items.size();
  for (const std::string& name : names) lists.items.push_back(ids.idOf(name));
  closeSorted(lists, first);
}

}  // namespace

compiled compile(const set<set<std::string>>& D, const set<dependancy>& F) {
  compiled c;
  nameTable ids(false);  // nothing reads the names back
  for (const set<std::string>& schema : D) add(c.schemas, schema, ids);
  for (const dependancy& d : F) {
    add(c.lefts, d.left(), ids);
    add(c.rights, d.right(), ids);
  }
  finishCompiled(c, ids.size());
  return c;
}
