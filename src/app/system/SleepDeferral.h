#pragma once

#include <QMetaType>
#include <functional>
#include <memory>
#include <utility>

namespace tallyvane {

// Lets the observers of an imminent sleep hold it back until their work is saved. Every copy is
// one holder: an observer that needs time keeps a copy and drops it (or calls done()) when it is
// finished; the sleep may go on once no copy is left. The source that hands it out stops waiting
// after a limit of its own, so a holder that never lets go only delays the sleep a little.
class SleepDeferral {
 public:
  SleepDeferral() = default;

  // `released` runs once, on the thread that drops the last copy.
  static SleepDeferral create(std::function<void()> released) {
    SleepDeferral deferral;
    deferral.holder_ = std::make_shared<Holder>(std::move(released));
    return deferral;
  }

  void done() { holder_.reset(); }
  bool isHeld() const { return holder_ != nullptr; }

 private:
  struct Holder {
    explicit Holder(std::function<void()> f) : released(std::move(f)) {}
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() {
      if (released)
        released();
    }
    std::function<void()> released;
  };
  std::shared_ptr<Holder> holder_;
};

}  // namespace tallyvane

Q_DECLARE_METATYPE(tallyvane::SleepDeferral)
