// The tallyvane-activity executable. The shell that creates the application object, the
// controllers and the tray lands here; until then the program only reports its version.
#include <QCoreApplication>
#include <QTextStream>

#include "BuildConfiguration.h"

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  QTextStream(stdout) << "Tallyvane Activity "
                      << QString::fromUtf8(
                             tallyvane::BuildConfiguration::shortVersion.data(),
                             static_cast<int>(tallyvane::BuildConfiguration::shortVersion.size()))
                      << "\n";
  return 0;
}
