#pragma once

#include <QObject>
#include <filesystem>
#include <functional>

class QProcess;

namespace tallyvane {

// Hands a verified package, or the folder that holds it, to the desktop's opener, xdg-open, and
// tells what the opener itself answered: it exits 0 only when a program took the file, and 3 when
// no method is available (many desktops have no graphical package installer, some no file manager). That
// answer is not knowable from having started it. xdg-open runs as a child process with the file's path as its
// one argument, never through a shell; its end arrives through the event loop, so nothing waits for it (an
// opener that runs the installer in the foreground ends only when the installer does). Main thread only.
class PackageOpener final : public QObject {
  Q_OBJECT

 public:
  // `program` is looked up on PATH when it has no slash, as the desktop's own opener is.
  explicit PackageOpener(QString program = QStringLiteral("xdg-open"), QObject* parent = nullptr);
  // An opener still running is ended (a program it started keeps running) and never answers.
  ~PackageOpener() override;

  bool isOpening() const { return process_ != nullptr; }
  // Starts the opener for `file`; `done(opened)` follows once, on a later turn of the event loop.
  // Ignored while one runs.
  void open(const std::filesystem::path& file, std::function<void(bool opened)> done);

 private:
  void finish(bool opened);

  QString program_;
  QProcess* process_ = nullptr;
  std::function<void(bool)> done_;
};

}  // namespace tallyvane
