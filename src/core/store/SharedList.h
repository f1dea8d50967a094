#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tallyvane {

// An immutable list that shares its elements with the store that produced it: handing out a week
// of records costs no copy, and later changes to the store never show in a list already handed
// out. Reads like a const std::vector<T>. Any thread may read a list; none may change one.
//
// The elements are held in pieces of a few hundred, and a piece no change touched is shared by
// the lists made from one another (`merged`): the store's next list after a tick copies the piece
// or two the tick changed, not a pointer per record of the week.
template <class T>
class SharedList {
 public:
  using Elements = std::vector<std::shared_ptr<const T>>;

 private:
  struct Pieces {
    std::vector<std::shared_ptr<const Elements>> pieces;  // none empty
    // Where each piece starts in the list, then the list's size.
    std::vector<std::size_t> starts{0};
  };

 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;

    reference operator*() const { return *shared(); }
    pointer operator->() const { return shared().get(); }
    reference operator[](difference_type n) const { return *(*this + n); }
    // The element as the list shares it.
    const std::shared_ptr<const T>& shared() const { return (*list_->pieces[piece_])[offset_]; }

    const_iterator& operator++() {
      if (++offset_ == list_->pieces[piece_]->size()) {
        ++piece_;
        offset_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    const_iterator& operator--() {
      if (offset_ == 0) {
        --piece_;
        offset_ = list_->pieces[piece_]->size();
      }
      --offset_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator was = *this;
      --*this;
      return was;
    }
    const_iterator& operator+=(difference_type n) {
      return *this = at(*list_, static_cast<std::size_t>(static_cast<difference_type>(position()) + n));
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.position()) - static_cast<difference_type>(b.position());
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
      return std::pair(a.piece_, a.offset_) <=> std::pair(b.piece_, b.offset_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.piece_ == b.piece_ && a.offset_ == b.offset_;
    }

   private:
    friend class SharedList;
    const_iterator(const Pieces* list, std::size_t piece, std::size_t offset)
        : list_(list), piece_(piece), offset_(offset) {}

    // The iterator at `position` (the list's size gives its end).
    static const_iterator at(const Pieces& list, std::size_t position) {
      const auto after = std::upper_bound(list.starts.begin(), list.starts.end(), position);
      const auto piece = static_cast<std::size_t>(after - list.starts.begin()) - 1;
      return const_iterator(&list, piece, position - list.starts[piece]);
    }
    std::size_t position() const { return list_ ? list_->starts[piece_] + offset_ : 0; }

    const Pieces* list_ = nullptr;
    std::size_t piece_ = 0;
    std::size_t offset_ = 0;
  };
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using value_type = T;
  using size_type = std::size_t;

  SharedList() = default;
  // The elements in this order.
  explicit SharedList(Elements elements) {
    auto list = std::make_shared<Pieces>();
    for (auto first = elements.begin(); first != elements.end();) {
      const auto last = first + std::min<std::ptrdiff_t>(pieceSize, elements.end() - first);
      append(*list, Elements(std::make_move_iterator(first), std::make_move_iterator(last)));
      first = last;
    }
    list_ = std::move(list);
  }
  // A list of its own (for fakes and tests).
  explicit SharedList(std::vector<T> values) : SharedList(shared(std::move(values))) {}

  size_type size() const { return parts().starts.back(); }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return const_iterator(&parts(), 0, 0); }
  const_iterator end() const { return const_iterator(&parts(), parts().pieces.size(), 0); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  const T& operator[](size_type i) const { return *const_iterator::at(parts(), i); }
  const T& at(size_type i) const {
    if (i >= size()) {
      throw std::out_of_range("SharedList::at");
    }
    return (*this)[i];
  }
  const T& front() const { return *begin(); }
  const T& back() const { return *std::prev(end()); }

  // Copies of the elements, for a caller that wants to change them.
  std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

  // The pieces in order, none empty. A piece two lists share is one object in both, so what
  // follows one list to the next need look only at the pieces the next does not share.
  const std::vector<std::shared_ptr<const Elements>>& pieces() const { return parts().pieces; }

  // This list, kept in the order `less` (a strict total order), without the elements `gone` names
  // (by the address this list holds them at) and with `added`. The pieces neither touches are
  // shared with this list. Nothing when one of `gone` is not in this list.
  template <class Less>
  std::optional<SharedList> merged(std::vector<const T*> gone, Elements added, Less less) const {
    const auto byOrder = [&](const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
      return less(*a, *b);
    };
    std::sort(added.begin(), added.end(), byOrder);
    const std::vector<std::shared_ptr<const Elements>>& pieces = parts().pieces;
    if (pieces.empty()) {
      return gone.empty() ? std::optional(SharedList(std::move(added))) : std::nullopt;
    }
    // The piece a value falls in: the first whose last element does not come before it.
    const auto pieceOf = [&](const T& value) {
      const auto found = std::partition_point(pieces.begin(), pieces.end(),
                                              [&](const auto& piece) { return less(*piece->back(), value); });
      return std::min(static_cast<std::size_t>(found - pieces.begin()), pieces.size() - 1);
    };
    std::vector<std::pair<std::size_t, const T*>> goneAt;
    goneAt.reserve(gone.size());
    for (const T* element : gone) {
      goneAt.emplace_back(pieceOf(*element), element);
    }
    // By piece, then by address, so that each piece's are looked up by halving.
    std::sort(goneAt.begin(), goneAt.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : std::less<const T*>()(a.second, b.second);
    });
    std::vector<std::size_t> addedAt;
    addedAt.reserve(added.size());
    for (const std::shared_ptr<const T>& element : added) {
      addedAt.push_back(pieceOf(*element));
    }

    auto list = std::make_shared<Pieces>();
    list->pieces.reserve(pieces.size() + 1);
    list->starts.reserve(pieces.size() + 2);
    auto nextGone = goneAt.begin();
    auto nextAdded = added.begin();
    std::size_t removed = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const auto goneEnd =
          std::find_if(nextGone, goneAt.end(), [&](const auto& at) { return at.first != i; });
      // The pieces of the sorted additions never decrease.
      const auto addedEnd =
          added.begin() + (std::upper_bound(addedAt.begin(), addedAt.end(), i) - addedAt.begin());
      if (nextGone == goneEnd && nextAdded == addedEnd) {
        append(*list, pieces[i]);
        continue;
      }
      // One pass over the piece, as a merge.
      Elements piece;
      piece.reserve(pieces[i]->size() + static_cast<std::size_t>(addedEnd - nextAdded));
      for (const std::shared_ptr<const T>& element : *pieces[i]) {
        if (std::binary_search(
                nextGone, goneEnd, std::pair(i, element.get()),
                [](const auto& a, const auto& b) { return std::less<const T*>()(a.second, b.second); })) {
          ++removed;
          continue;
        }
        for (; nextAdded != addedEnd && byOrder(*nextAdded, element); ++nextAdded) {
          piece.push_back(std::move(*nextAdded));
        }
        piece.push_back(element);
      }
      piece.insert(piece.end(), std::make_move_iterator(nextAdded), std::make_move_iterator(addedEnd));
      nextGone = goneEnd;
      nextAdded = addedEnd;
      // A piece grown past twice the size is cut again, so that a change never copies much.
      for (auto first = piece.begin(); first != piece.end();) {
        const auto rest = piece.end() - first;
        const auto last = first + (rest > 2 * pieceSize ? pieceSize : rest);
        append(*list, Elements(std::make_move_iterator(first), std::make_move_iterator(last)));
        first = last;
      }
    }
    if (removed != gone.size()) {
      return std::nullopt;
    }
    SharedList result;
    result.list_ = std::move(list);
    return result;
  }

  // Equal values. Elements the two lists share compare without looking at them, so comparing a
  // list with the store's next one costs little, and nothing when neither changed.
  friend bool operator==(const SharedList& a, const SharedList& b) {
    if (a.list_ == b.list_) {
      return true;
    }
    if (a.size() != b.size()) {
      return false;
    }
    const Pieces& x = a.parts();
    const Pieces& y = b.parts();
    std::size_t same = 0;
    while (same < x.pieces.size() && same < y.pieces.size() && x.pieces[same] == y.pieces[same]) {
      ++same;
    }
    return std::equal(startOf(x, same), a.end(), startOf(y, same), b.end(),
                      [](const T& p, const T& q) { return &p == &q || p == q; });
  }
  friend bool operator==(const SharedList& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  static constexpr std::ptrdiff_t pieceSize = 256;

  static const_iterator startOf(const Pieces& list, std::size_t piece) {
    return const_iterator(&list, piece, 0);
  }
  static Elements shared(std::vector<T> values) {
    Elements elements;
    elements.reserve(values.size());
    for (T& value : values) {
      elements.push_back(std::make_shared<const T>(std::move(value)));
    }
    return elements;
  }
  static void append(Pieces& list, std::shared_ptr<const Elements> piece) {
    if (!piece->empty()) {
      list.starts.push_back(list.starts.back() + piece->size());
      list.pieces.push_back(std::move(piece));
    }
  }
  static void append(Pieces& list, Elements piece) {
    append(list, std::make_shared<const Elements>(std::move(piece)));
  }
  const Pieces& parts() const {
    static const Pieces none;
    return list_ ? *list_ : none;
  }

  std::shared_ptr<const Pieces> list_;
};

}  // namespace tallyvane
