#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "store/RecordIndex.h"
#include "store/SharedList.h"
#include "support/DayModelFixtures.h"

namespace tallyvane {
namespace {

struct Record {
  Uuid id;
  int start = 0;
  std::string value;
  bool operator==(const Record&) const = default;
};

using Records = SharedList<Record>;

bool before(const Record& a, const Record& b) {
  return std::tie(a.start, a.id) < std::tie(b.start, b.id);
}

Records::Elements made(int first, int count, const std::string& value) {
  Records::Elements records;
  for (int n = first; n < first + count; ++n) {
    records.push_back(std::make_shared<const Record>(Record{testing::uuidNumber(n), n, value}));
  }
  return records;
}

// Each list followed in turn; after each, every id of the list finds the very record the list
// holds (the later one of two with one id), and the ids of the lists before that it lacks find
// nothing.
TEST(RecordIndexTest, FollowsEachListAsAWalkInOrderWould) {
  // Twelve pieces, of which a change touches one or two.
  const Records week(made(0, 3000, "first"));
  const Records replaced = *week.merged({&week[10], &week[600]}, made(10, 1, "again"), before);
  const Records grown = *replaced.merged({}, made(3000, 2, "new"), before);
  const Records grownTwice = *grown.merged(
      {}, {std::make_shared<const Record>(Record{testing::uuidNumber(7), 3500, "one id twice"})}, before);
  // Two records with one id, the second at the end.
  Records::Elements repeated = made(0, 300, "first");
  repeated.push_back(std::make_shared<const Record>(Record{testing::uuidNumber(5), 400, "later"}));
  const Records twice(repeated);
  const Records twiceChanged = *twice.merged({&twice[20]}, made(20, 1, "again"), before);
  const Records other(made(5000, 3, "other"));
  const struct {
    const char* what;
    const Records& list;
  } steps[] = {
      {"a whole list", week},
      {"one record replaced, one removed", replaced},
      {"records added", grown},
      {"a record added with the id of another", grownTwice},
      {"a list with two records of one id", twice},
      {"that list with another record replaced", twiceChanged},
      {"a list sharing nothing", other},
      {"the first list again", week},
  };
  RecordIndex<Record> index;
  std::set<Uuid> seen;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    index.follow(step.list);
    std::map<Uuid, const Record*> walked;
    for (const Record& record : step.list) {
      seen.insert(record.id);
      walked[record.id] = &record;
    }
    for (const Uuid& id : seen) {
      const auto found = walked.find(id);
      const RecordIndex<Record>::Shared* indexed = index.find(id);
      ASSERT_EQ(indexed != nullptr ? indexed->get() : nullptr,
                found != walked.end() ? found->second : nullptr);
    }
  }
}

}  // namespace
}  // namespace tallyvane
