#include "engine/schema_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interface/compile_sets.h"
#include "text/compiled.h"

namespace {

// A schema of the names nK for the given K.
set<std::string> schemaOf(const std::vector<int>& ks) {
  set<std::string> schema;
  for (int k : ks) schema.pushNew("n" + std::to_string(k));
  return schema;
}

// Every schema's record against its own list, for every sorted set of up
// to three ids: the names between a schema's, before its first and after
// its last, and a record filled to its width among them.
TEST(SchemaRecords, HoldWhatTheSchemasHold) {
  const std::vector<std::vector<int>> gapped = {{0, 2, 4, 6}, {1, 3},     {5},
                                                {0, 1, 2, 3}, {7, 9, 11}, {2, 6, 8, 12}};
  std::vector<std::vector<int>> sixteen = gapped;
  sixteen.push_back({});
  for (int k = 0; k < 16; ++k) sixteen.back().push_back(1 + 2 * k);
  static const struct {
    const char* name;
    std::vector<std::vector<int>> schemas;
    std::size_t narrowRecordNames;
    bool made;
  } cases[] = {
      {"16-bit ids, four a record", gapped, 0xffff, true},
      {"32-bit ids, four a record", gapped, 0, true},
      {"16-bit ids, a schema of sixteen names", sixteen, 0xffff, true},
      {"32-bit ids, a schema of sixteen names: too wide", sixteen, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set<set<std::string>> D;
    for (const auto& ks : c.schemas) D.push(schemaOf(ks));
    const compiled comp = compile(D, set<dependancy>());
    tuning settings;
    settings.narrowRecordNames = c.narrowRecordNames;
    schemaRecords records;
    records.fill(comp, std::vector<bool>(comp.schemas.size(), false), settings);
    ASSERT_EQ(records.made(), c.made);
    if (!records.made()) continue;
    const int names = comp.names;
    for (std::size_t r = 0; r < comp.schemas.size(); ++r)
      for (int a = 0; a < names; ++a)
        for (int b = a; b <= names; ++b)
          for (int d = b; d <= names; ++d) {
            // Sets of one, two and three ids: b or d at names stands for none.
            std::vector<int> ids = {a};
            if (b > a && b < names) ids.push_back(b);
            if (d > b && d < names) ids.push_back(d);
            const bool expected =
                std::includes(comp.schemas.begin(r), comp.schemas.end(r), ids.begin(), ids.end());
            ASSERT_EQ(records.holds(r, ids.data(), ids.data() + ids.size()), expected)
                << "schema " << r << ", ids " << a << " " << b << " " << d;
          }
  }
}

}  // namespace
