#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "activity/Observation.h"

namespace tallyvane {

// An immutable list of observations that shares its elements with the store that produced it:
// handing out a week of records costs no copy, and later changes to the store never show in a
// list already handed out. Reads like a const std::vector<Observation>.
class ObservationList {
 public:
  using Elements = std::vector<std::shared_ptr<const Observation>>;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Observation;
    using difference_type = std::ptrdiff_t;
    using pointer = const Observation*;
    using reference = const Observation&;

    const_iterator() = default;
    explicit const_iterator(Elements::const_iterator it) : it_(it) {}

    reference operator*() const { return **it_; }
    pointer operator->() const { return it_->get(); }
    reference operator[](difference_type n) const { return *it_[n]; }
    const_iterator& operator++() {
      ++it_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(it_++); }
    const_iterator& operator--() {
      --it_;
      return *this;
    }
    const_iterator operator--(int) { return const_iterator(it_--); }
    const_iterator& operator+=(difference_type n) {
      it_ += n;
      return *this;
    }
    const_iterator& operator-=(difference_type n) {
      it_ -= n;
      return *this;
    }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return a.it_ - b.it_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) = default;
    friend bool operator==(const const_iterator& a, const const_iterator& b) = default;

   private:
    Elements::const_iterator it_;
  };
  using iterator = const_iterator;
  using value_type = Observation;
  using size_type = std::size_t;

  ObservationList() = default;
  explicit ObservationList(std::shared_ptr<const Elements> elements) : elements_(std::move(elements)) {}
  // A list of its own (for fakes and tests).
  explicit ObservationList(std::vector<Observation> observations) {
    auto elements = std::make_shared<Elements>();
    elements->reserve(observations.size());
    for (Observation& observation : observations) {
      elements->push_back(std::make_shared<const Observation>(std::move(observation)));
    }
    elements_ = std::move(elements);
  }

  size_type size() const { return elements_ ? elements_->size() : 0; }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return const_iterator(elements().begin()); }
  const_iterator end() const { return const_iterator(elements().end()); }
  const Observation& operator[](size_type i) const { return *elements()[i]; }
  const Observation& at(size_type i) const { return *elements().at(i); }
  const Observation& front() const { return *elements().front(); }
  const Observation& back() const { return *elements().back(); }

  // Copies of the observations, for a caller that wants to change them.
  std::vector<Observation> toVector() const { return std::vector<Observation>(begin(), end()); }

  friend bool operator==(const ObservationList& a, const std::vector<Observation>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  const Elements& elements() const {
    static const Elements none;
    return elements_ ? *elements_ : none;
  }

  std::shared_ptr<const Elements> elements_;
};

}  // namespace tallyvane
