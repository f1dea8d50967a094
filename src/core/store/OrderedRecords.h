#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Uuid.h"
#include "store/SharedList.h"

namespace tallyvane {

// A store's records in one order, handed out as a shared list. A tick changes one record or two of
// a week: the next list moves only those (`SharedList::merged`), where sorting every record again,
// or copying a pointer per record, cost most of a refresh. The order must be total, so that the
// list is exactly the one a sort gives. Not thread-safe: its owner's lock guards it.
template <class T>
class OrderedRecords {
 public:
  using Cache = std::unordered_map<Uuid, std::shared_ptr<const T>>;

  // The record `id` was replaced or removed; `previous` is the one the cache held (nothing when new).
  void changed(const Uuid& id, std::shared_ptr<const T> previous) {
    if (!list_) {
      return;
    }
    // Many changes at once (a reclassification of the week) are sorted again instead.
    constexpr std::size_t mostMoved = 4096;
    if (changes_.size() >= mostMoved) {
      reset();
      return;
    }
    // The first change of a record since the list was made names the pointer the list holds.
    changes_.try_emplace(id, std::move(previous));
  }
  // The cache was read again: the next list is sorted afresh.
  void reset() {
    list_.reset();
    changes_.clear();
  }

  // The records of `cache` in the order `less`; `sort` sorts a list of them in that order when the
  // whole list is made.
  template <class Less, class Sort>
  SharedList<T> list(const Cache& cache, Less less, Sort sort) {
    if (list_ && !changes_.empty()) {
      std::vector<const T*> gone;
      typename SharedList<T>::Elements moved;
      for (const auto& [id, previous] : changes_) {
        if (previous) {
          gone.push_back(previous.get());
        }
        if (const auto found = cache.find(id); found != cache.end()) {
          moved.push_back(found->second);
        }
      }
      changes_.clear();
      list_ = list_->merged(std::move(gone), std::move(moved), less);
    }
    if (!list_) {
      typename SharedList<T>::Elements all;
      all.reserve(cache.size());
      for (const auto& [id, record] : cache) {
        all.push_back(record);
      }
      sort(all);
      list_.emplace(std::move(all));
      changes_.clear();
    }
    return *list_;
  }

 private:
  std::optional<SharedList<T>> list_;
  // The records changed since `list_` was made, each with the pointer that list holds.
  std::unordered_map<Uuid, std::shared_ptr<const T>> changes_;
};

}  // namespace tallyvane
