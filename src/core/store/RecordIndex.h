#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "foundation/Uuid.h"
#include "store/SharedList.h"

namespace tallyvane {

// The records of a store's shared list by their `id`, kept from one list to the next. A tick
// changes a piece or two of a week's list and shares the rest, so following the next list looks
// only at the pieces it does not share with the last one, not at every record. Where two records
// of a list have one id, the later in the list is found, as a walk in order that keeps the last
// would find; such a list is indexed again whole at each follow. Not thread-safe.
template <class T>
class RecordIndex {
 public:
  using Shared = std::shared_ptr<const T>;

  // Indexes `list` (kept alive here); the records of the last list followed are let go.
  void follow(const SharedList<T>& list) {
    const auto& next = list.pieces();
    const auto& last = list_.pieces();
    std::unordered_set<const Elements*> kept;
    kept.reserve(next.size());
    for (const auto& piece : next) {
      kept.insert(piece.get());
    }
    std::unordered_set<const Elements*> before;
    before.reserve(last.size());
    std::size_t changed = 0;
    for (const auto& piece : last) {
      before.insert(piece.get());
      if (!kept.contains(piece.get())) {
        changed += piece->size();
      }
    }
    for (const auto& piece : next) {
      if (!before.contains(piece.get())) {
        changed += piece->size();
      }
    }
    // With most pieces new, one walk over the new list costs less than undoing the old.
    if (repeated_ || 2 * changed > list.size() || !update(last, next, kept, before)) {
      rebuild(list);
    }
    list_ = list;
  }

  // The record `id` as the list followed last shares it; nothing when it holds none.
  const Shared* find(const Uuid& id) const {
    const auto found = records_.find(id);
    return found == records_.end() ? nullptr : found->second;
  }

  std::size_t size() const { return records_.size(); }

 private:
  using Elements = typename SharedList<T>::Elements;
  using Pieces = std::vector<std::shared_ptr<const Elements>>;

  // Takes out the records of the pieces `next` dropped and puts in those of the pieces it added;
  // false when a record added has the id of one already in (the whole list is indexed again).
  bool update(const Pieces& last, const Pieces& next, const std::unordered_set<const Elements*>& kept,
              const std::unordered_set<const Elements*>& before) {
    for (const auto& piece : last) {
      if (kept.contains(piece.get())) {
        continue;
      }
      for (const Shared& record : *piece) {
        const auto found = records_.find(record->id);
        if (found != records_.end() && found->second == &record) {
          records_.erase(found);
        }
      }
    }
    for (const auto& piece : next) {
      if (before.contains(piece.get())) {
        continue;
      }
      for (const Shared& record : *piece) {
        if (!records_.try_emplace(record->id, &record).second) {
          return false;
        }
      }
    }
    return true;
  }

  void rebuild(const SharedList<T>& list) {
    records_.clear();
    records_.reserve(list.size());
    repeated_ = false;
    for (const auto& piece : list.pieces()) {
      for (const Shared& record : *piece) {
        const auto [at, added] = records_.try_emplace(record->id, &record);
        if (!added) {
          at->second = &record;
          repeated_ = true;
        }
      }
    }
  }

  // The list followed last, which holds every record indexed.
  SharedList<T> list_;
  // Each record where its piece holds it.
  std::unordered_map<Uuid, const Shared*> records_;
  // The list holds two records with one id.
  bool repeated_ = false;
};

}  // namespace tallyvane
