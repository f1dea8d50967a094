#include "app/updates/PackageOpener.h"

#include <QProcess>
#include <utility>

namespace tallyvane {

PackageOpener::PackageOpener(QString program, QObject* parent)
    : QObject(parent), program_(std::move(program)) {}

PackageOpener::~PackageOpener() {
  if (process_ == nullptr)
    return;
  process_->disconnect(this);
  process_->kill();
  process_->waitForFinished();
  delete process_;
}

void PackageOpener::open(const std::filesystem::path& file, std::function<void(bool opened)> done) {
  if (process_ != nullptr)
    return;
  done_ = std::move(done);
  process_ = new QProcess(this);
  process_->setProgram(program_);
  // An absolute path is never taken for an option.
  process_->setArguments({QString::fromStdString(std::filesystem::absolute(file).string())});
  process_->setProcessChannelMode(QProcess::ForwardedChannels);
  process_->setStandardInputFile(QProcess::nullDevice());
  connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
    finish(status == QProcess::NormalExit && exitCode == 0);
  });
  // Not found or not executable: nothing opened. The answer waits for a later turn either way.
  connect(
      process_, &QProcess::errorOccurred, this,
      [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
          finish(false);
      },
      Qt::QueuedConnection);
  process_->start();
}

void PackageOpener::finish(bool opened) {
  if (process_ == nullptr)
    return;
  process_->disconnect(this);
  process_->deleteLater();
  process_ = nullptr;
  std::function<void(bool)> done = std::move(done_);
  done_ = nullptr;
  if (done)
    done(opened);
}

}  // namespace tallyvane
