#pragma once

#include <QUrl>
#include <string>
#include <vector>

#include "app/system/Announcer.h"
#include "app/system/LoginItem.h"
#include "app/system/UrlOpener.h"

namespace tallyvane::testing {

// A login item held in memory; `failing` makes every change throw as a refused registration does.
class FakeLoginItem final : public LoginItem {
 public:
  Status current = Status::notRegistered;
  bool failing = false;
  int registrations = 0;
  int unregistrations = 0;

  Status status() const override { return current; }
  void registerItem() override {
    ++registrations;
    if (failing)
      throw LoginItemError();
    current = Status::enabled;
  }
  void unregisterItem() override {
    ++unregistrations;
    if (failing)
      throw LoginItemError();
    current = Status::notRegistered;
  }
};

// Remembers every URL it was asked to open.
class FakeUrlOpener final : public UrlOpener {
 public:
  std::vector<QUrl> opened;
  bool fails = false;  // no browser could be started
  bool open(const QUrl& url) override {
    opened.push_back(url);
    return !fails;
  }
};

// Remembers every announcement.
class FakeAnnouncer final : public Announcer {
 public:
  std::vector<std::string> spoken;
  void announce(const std::string& text) override { spoken.push_back(text); }
};

}  // namespace tallyvane::testing
