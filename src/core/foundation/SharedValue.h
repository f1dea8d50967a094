#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tallyvane {

// An optional value held behind a shared pointer, read and written like std::optional. Absent it
// costs a pointer where an inline optional costs the whole value; copies share the value instead
// of copying it, and many holders may share one equal value. Changing the value through a
// non-const access first gives this holder a copy of its own when the value is shared, so a change
// never shows through another holder.
template <class T>
class SharedValue {
 public:
  SharedValue() = default;
  SharedValue(std::nullopt_t) {}
  // From anything the value can be made of, as std::optional allows (a text from a literal).
  template <class U>
  requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, SharedValue> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>) SharedValue(U&& value)
      : value_(std::make_shared<T>(std::forward<U>(value))) {}
  SharedValue(std::optional<T> value) {
    if (value) {
      value_ = std::make_shared<T>(std::move(*value));
    }
  }
  // Holds `shared` itself, not a copy: holders made from one pointer share its value.
  static SharedValue sharing(std::shared_ptr<T> shared) {
    SharedValue holder;
    holder.value_ = std::move(shared);
    return holder;
  }

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  T& operator*() { return *own(); }
  T* operator->() { return own(); }
  const T& value() const {
    if (!value_) {
      throw std::bad_optional_access();
    }
    return *value_;
  }

  void reset() { value_.reset(); }
  template <class... Arguments>
  T& emplace(Arguments&&... arguments) {
    value_ = std::make_shared<T>(std::forward<Arguments>(arguments)...);
    return *value_;
  }

  std::optional<T> toOptional() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }
  // Whether the two hold the very same value object, not merely equal ones.
  bool shares(const SharedValue& other) const { return value_ == other.value_; }

  friend bool operator==(const SharedValue& a, const SharedValue& b) {
    if (a.value_ == b.value_) {
      return true;
    }
    return a.value_ && b.value_ && *a.value_ == *b.value_;
  }
  friend bool operator==(const SharedValue& a, std::nullopt_t) { return !a.value_; }
  friend bool operator==(const SharedValue& a, const T& b) { return a.value_ && *a.value_ == b; }
  friend bool operator==(const SharedValue& a, const std::optional<T>& b) {
    return b ? a.value_ && *a.value_ == *b : !a.value_;
  }

 private:
  T* own() {
    if (value_ && value_.use_count() > 1) {
      value_ = std::make_shared<T>(*value_);
    }
    return value_.get();
  }

  std::shared_ptr<T> value_;
};

}  // namespace tallyvane
