// Entry point of the application test programs: a QApplication exists for the whole run so
// widgets, fonts and images work; no event loop runs unless a test starts one. The offscreen
// platform is chosen before the application exists, so tests (and their discovery) need no
// display unless a wrapper provides one.
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
