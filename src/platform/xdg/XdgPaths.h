#pragma once

#include <filesystem>

namespace tallyvane::XdgPaths {

// $XDG_DATA_HOME and $XDG_CONFIG_HOME as the base-directory rules define them: the variable when
// it holds an absolute path, else the default under $HOME. Throws std::runtime_error when neither
// can be found.
std::filesystem::path dataHome();
std::filesystem::path configHome();

// Where the application keeps its own settings, launch-at-login entry and activity data:
// $TALLYVANE_CONFIG_HOME and $TALLYVANE_DATA_HOME when they hold absolute paths (a trial run keeps
// its data apart this way without changing what the desktop's opener and browser see), else the
// XDG folders above. The launcher entry and the callback scheme's default stay in the XDG folders.
std::filesystem::path applicationDataHome();
std::filesystem::path applicationConfigHome();
// Whether $TALLYVANE_CONFIG_HOME moves the application's settings.
bool applicationConfigMoved();

}  // namespace tallyvane::XdgPaths
