#include "platform/xdg/XdgDesktopIntegration.h"

#include <QProcess>
#include <QStandardPaths>
#include <system_error>
#include <utility>

#include "foundation/AtomicFile.h"
#include "platform/xdg/DesktopEntry.h"
#include "platform/xdg/MimeAppsList.h"

namespace tallyvane {

namespace {

constexpr std::size_t maxMimeAppsBytes = 1024 * 1024;
constexpr int databaseTimeoutMs = 5000;

void refreshDesktopDatabase(const std::filesystem::path& folder) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
  if (program.isEmpty())
    return;  // plain xdg-open reads mimeapps.list without it
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, {QString::fromStdString(folder.string())});
  if (!process.waitForFinished(databaseTimeoutMs)) {
    process.kill();
    process.waitForFinished(databaseTimeoutMs);
  }
}

// Whether the file had to be written.
bool writeIfChanged(const std::filesystem::path& path, const std::string& text, std::size_t maxBytes) {
  try {
    if (AtomicFile::readFile(path, maxBytes) == text)
      return false;
  } catch (const FileError&) {
    // missing or unreadable: write it anew
  }
  AtomicFile::write(path, text);
  return true;
}

}  // namespace

void XdgDesktopIntegration::makeSchemeDefault() {
  std::filesystem::create_directories(configHome_);
  auto mimeApps = configHome_ / "mimeapps.list";
  // A list kept elsewhere through a symbolic link is edited where it lives.
  if (std::filesystem::is_symlink(mimeApps))
    mimeApps = std::filesystem::canonical(mimeApps);
  std::string current;
  try {
    current = AtomicFile::readFile(mimeApps, maxMimeAppsBytes);
  } catch (const FileError& error) {
    if (error.code() != FileError::Code::fileNoSuchFile)
      throw;
  }
  const auto updated =
      MimeAppsList::withDefault(current, "x-scheme-handler/" + scheme_, desktopId_ + ".desktop");
  if (updated != current)
    AtomicFile::write(mimeApps, updated);
}

void XdgDesktopIntegration::registerInstalledEntry() {
  try {
    makeSchemeDefault();
  } catch (const FileError&) {
    throw DesktopIntegrationError("Tallyvane couldn\u2019t register itself for sign-in from the browser.");
  } catch (const std::filesystem::filesystem_error&) {
    throw DesktopIntegrationError("Tallyvane couldn\u2019t register itself for sign-in from the browser.");
  }
}

std::filesystem::path XdgDesktopIntegration::installedEntry(const std::filesystem::path& executable,
                                                            const std::string& desktopId) {
  const std::filesystem::path bin = executable.parent_path();
  if (bin.filename() != "bin")
    return {};
  std::filesystem::path entry = bin.parent_path() / "share" / "applications" / (desktopId + ".desktop");
  std::error_code error;
  if (!std::filesystem::is_regular_file(entry, error))
    return {};
  return entry;
}

XdgDesktopIntegration::XdgDesktopIntegration(std::string desktopId, std::string executable,
                                             std::string callbackScheme, std::filesystem::path dataHome,
                                             std::filesystem::path configHome)
    : desktopId_(std::move(desktopId)),
      executable_(std::move(executable)),
      scheme_(std::move(callbackScheme)),
      dataHome_(std::move(dataHome)),
      configHome_(std::move(configHome)) {}

std::filesystem::path XdgDesktopIntegration::entryPath() const {
  return dataHome_ / "applications" / (desktopId_ + ".desktop");
}

std::string XdgDesktopIntegration::entryText() const {
  DesktopEntry::Entry entry;
  entry.name = "Tallyvane";
  entry.exec = executable_ + " %u";
  entry.mimeTypes = {"x-scheme-handler/" + scheme_};
  entry.actions = {{"start-new", "Start New Timer\u2026", executable_ + " --start-new"},
                   {"stop-timer", "Stop Timer", executable_ + " --stop-timer"}};
  return DesktopEntry::text(entry);
}

void XdgDesktopIntegration::install() {
  if (!DesktopEntry::isPlainExecPath(executable_)) {
    throw DesktopIntegrationError(
        "Tallyvane can\u2019t receive sign-in from the browser because its location contains spaces or "
        "special characters. Move it to a folder whose path has none.");
  }
  try {
    const auto applications = entryPath().parent_path();
    std::filesystem::create_directories(applications);
    const bool entryChanged = writeIfChanged(entryPath(), entryText(), 64 * 1024);

    makeSchemeDefault();

    // An unchanged entry is in the database already, unless someone removed the database.
    if (entryChanged || !std::filesystem::exists(applications / "mimeinfo.cache")) {
      refreshDesktopDatabase(applications);
    }
  } catch (const FileError&) {
    throw DesktopIntegrationError("Tallyvane couldn\u2019t register itself for sign-in from the browser.");
  } catch (const std::filesystem::filesystem_error&) {
    throw DesktopIntegrationError("Tallyvane couldn\u2019t register itself for sign-in from the browser.");
  }
}

}  // namespace tallyvane
