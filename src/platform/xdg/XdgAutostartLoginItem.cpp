#include "platform/xdg/XdgAutostartLoginItem.h"

#include <sstream>
#include <utility>

#include "foundation/AtomicFile.h"
#include "foundation/Files.h"
#include "platform/xdg/DesktopEntry.h"

namespace tallyvane {

namespace {

constexpr std::size_t maxEntryBytes = 64 * 1024;

// An entry the user turned off in the session's settings stays in place with one of these.
bool isSwitchedOff(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
      return true;
  }
  return false;
}

}  // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(std::string desktopId, std::vector<std::string> command,
                                             std::filesystem::path configHome)
    : desktopId_(std::move(desktopId)), command_(std::move(command)), configHome_(std::move(configHome)) {}

std::filesystem::path XdgAutostartLoginItem::entryPath() const {
  return configHome_ / "autostart" / (desktopId_ + ".desktop");
}

LoginItem::Status XdgAutostartLoginItem::status() const {
  const std::filesystem::path path = entryPath();
  try {
    // Asked every few seconds, mostly of an entry that is not there: no failed reading for that.
    if (!Files::entryExists(path))
      return Status::notRegistered;
    return isSwitchedOff(AtomicFile::readFile(path, maxEntryBytes)) ? Status::notRegistered : Status::enabled;
  } catch (const FileError&) {
    return Status::notRegistered;
  }
}

void XdgAutostartLoginItem::registerItem() {
  const auto exec = DesktopEntry::execLine(command_);
  if (!exec)
    throw LoginItemError();
  DesktopEntry::Entry entry;
  entry.name = "Tallyvane";
  entry.exec = *exec;
  try {
    std::filesystem::create_directories(entryPath().parent_path());
    AtomicFile::write(entryPath(), DesktopEntry::text(entry));
  } catch (const FileError&) {
    throw LoginItemError();
  } catch (const std::filesystem::filesystem_error&) {
    throw LoginItemError();
  }
}

void XdgAutostartLoginItem::unregisterItem() {
  std::error_code error;
  std::filesystem::remove(entryPath(), error);
  if (error)
    throw LoginItemError();
}

}  // namespace tallyvane
