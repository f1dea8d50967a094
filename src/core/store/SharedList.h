#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace tallyvane {

// An immutable list that shares its elements with the store that produced it: handing out a week
// of records costs no copy, and later changes to the store never show in a list already handed
// out. Reads like a const std::vector<T>. Any thread may read a list; none may change one.
template <class T>
class SharedList {
 public:
  using Elements = std::vector<std::shared_ptr<const T>>;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    explicit const_iterator(typename Elements::const_iterator it) : it_(it) {}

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
    typename Elements::const_iterator it_;
  };
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using value_type = T;
  using size_type = std::size_t;

  SharedList() = default;
  explicit SharedList(std::shared_ptr<const Elements> elements) : elements_(std::move(elements)) {}
  // A list of its own (for fakes and tests).
  explicit SharedList(std::vector<T> values) {
    auto elements = std::make_shared<Elements>();
    elements->reserve(values.size());
    for (T& value : values) {
      elements->push_back(std::make_shared<const T>(std::move(value)));
    }
    elements_ = std::move(elements);
  }

  size_type size() const { return elements_ ? elements_->size() : 0; }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return const_iterator(elements().begin()); }
  const_iterator end() const { return const_iterator(elements().end()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  const T& operator[](size_type i) const { return *elements()[i]; }
  const T& at(size_type i) const { return *elements().at(i); }
  const T& front() const { return *elements().front(); }
  const T& back() const { return *elements().back(); }

  // Copies of the elements, for a caller that wants to change them.
  std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

  // Equal values. Elements the two lists share compare without looking at them, so comparing a
  // list with the store's next one costs a pointer per element, and nothing when neither changed.
  friend bool operator==(const SharedList& a, const SharedList& b) {
    if (a.elements_ == b.elements_) {
      return true;
    }
    const Elements& x = a.elements();
    const Elements& y = b.elements();
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const auto& p, const auto& q) { return p == q || *p == *q; });
  }
  friend bool operator==(const SharedList& a, const std::vector<T>& b) {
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
