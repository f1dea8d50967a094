# Precompiled headers: the standard library, Qt and GoogleTest headers most files include are
# parsed once per header set instead of once per file. Each set is compiled by one target
# and reused by the targets built with the same flags and definitions, so a test program does not
# compile a header set of its own. GCC refuses a precompiled header built under other definitions
# that it depends on (-Winvalid-pch, an error under -Werror), so a wrong reuse fails the build
# instead of silently parsing everything again.
#
# A file still includes what it uses: the headers here only make those includes cheap. Configure
# with -DTALLYVANE_PRECOMPILED_HEADERS=OFF to check that every file builds on its own includes.
option(TALLYVANE_PRECOMPILED_HEADERS "Precompile the common standard, Qt and GoogleTest headers" ON)

set(TALLYVANE_PCH_STANDARD
  <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <exception> <filesystem> <functional>
  <map> <memory> <mutex> <optional> <set> <sstream> <stdexcept> <string> <string_view> <thread>
  <unordered_map> <utility> <vector>)
set(TALLYVANE_PCH_QT_CORE
  <QByteArray> <QCoreApplication> <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl>
  <QVariant> <QDBusConnection> <QDBusMessage>)
set(TALLYVANE_PCH_QT_WIDGETS
  <QAbstractButton> <QApplication> <QBoxLayout> <QColor> <QEvent> <QFont> <QFontMetricsF>
  <QGuiApplication> <QImage> <QLabel> <QPainter> <QPainterPath> <QPalette> <QPushButton>
  <QScrollArea> <QWidget>)
set(TALLYVANE_PCH_TEST <gtest/gtest.h>)

# The header sets by name. Header-only libraries full of templates (JSON, the HTTP server) stay
# out: loading them from a precompiled header costs every file nearly what parsing them costs the
# files that include them.
set(TALLYVANE_PCH_SET_core ${TALLYVANE_PCH_STANDARD})
set(TALLYVANE_PCH_SET_core_tests ${TALLYVANE_PCH_STANDARD} ${TALLYVANE_PCH_TEST})
set(TALLYVANE_PCH_SET_qt_core ${TALLYVANE_PCH_STANDARD} ${TALLYVANE_PCH_QT_CORE})
set(TALLYVANE_PCH_SET_qt_widgets ${TALLYVANE_PCH_STANDARD} ${TALLYVANE_PCH_QT_CORE}
  ${TALLYVANE_PCH_QT_WIDGETS})
set(TALLYVANE_PCH_SET_qt_tests ${TALLYVANE_PCH_STANDARD} ${TALLYVANE_PCH_QT_CORE}
  ${TALLYVANE_PCH_QT_WIDGETS} ${TALLYVANE_PCH_TEST})

# tallyvane_precompile(<target> <set>): <target> compiles the header set for itself and for the
# targets that reuse it.
function(tallyvane_precompile target set)
  if(NOT TALLYVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  if(NOT DEFINED TALLYVANE_PCH_SET_${set})
    message(FATAL_ERROR "tallyvane_precompile: no header set named ${set}")
  endif()
  target_precompile_headers(${target} PRIVATE ${TALLYVANE_PCH_SET_${set}})
  # Clang stamps a precompiled header with its time, which would keep ccache from ever reusing a
  # file built with it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# tallyvane_reuse_precompiled(<target> <provider>): <target> builds with <provider>'s header set.
# The definitions must agree, and Qt Test defines the folder of the program's CMakeLists.txt, so a
# program that links Qt Test reuses only a set built in its own folder.
function(tallyvane_reuse_precompiled target provider)
  if(NOT TALLYVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${provider})
endfunction()
