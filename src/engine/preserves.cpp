// preserves(): the three steps of decision.h with a recorder that asks for
// nothing, so that the test stops at the first loss and records nothing.
#include <vector>

#include "engine/decision.h"
#include "engine/growth.h"
#include "engine/preservation.h"
#include "engine/single_names.h"
#include "text/compiled.h"

namespace {

struct verdictOnly {
  static constexpr bool goesOn = false;
  static constexpr bool tellsSchema = false;
  static constexpr bool tellsKept = false;
  void asked(std::vector<int>&) {}
  void lost(const int*, const int*, const std::vector<int>&, singleNameCaches&, growth&) {}
  void decided(singleNameCaches&, growth&) {}
};

}  // namespace

bool preserves(const compiled& c, const tuning& settings) {
  verdictOnly r;
  return decision::decide(c, settings, r);
}
