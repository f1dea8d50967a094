#pragma once

#include <QObject>

#include <cstddef>
#include <span>
#include <vector>

#include "app/system/Setting.h"

namespace tallyvane {

class Preferences;

// The current values of some declared toggles, each read from the preferences when this object is
// built (its fallback when nothing is stored there). Every assignment notifies, equal or not; a
// toggle stored at once is written on each assignment, the others only by save(). Main thread
// only; the preferences outlive this object.
class SettingValues final : public QObject {
  Q_OBJECT

 public:
  SettingValues(Preferences& preferences, std::span<const Setting<bool>* const> toggles,
                QObject* parent = nullptr);
  ~SettingValues() override;

  // What the preferences hold for `toggle` now: its fallback when nothing is stored there.
  static bool stored(const Preferences& preferences, const Setting<bool>& toggle);

  // `toggle` is one of those given when this object was built (std::out_of_range otherwise).
  bool value(const Setting<bool>& toggle) const;
  void set(const Setting<bool>& toggle, bool on);
  // Writes every toggle that waits to be saved, in the order they were given.
  void save();

 Q_SIGNALS:
  void changed();

 private:
  struct Held {
    const Setting<bool>* setting;
    bool value;
  };
  std::size_t indexOf(const Setting<bool>& toggle) const;

  Preferences& preferences_;
  std::vector<Held> held_;
};

}  // namespace tallyvane
