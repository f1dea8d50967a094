#pragma once

#include <filesystem>

namespace tallyvane::XdgPaths {

// $XDG_DATA_HOME and $XDG_CONFIG_HOME as the base-directory rules define them: the variable when
// it holds an absolute path, else the default under $HOME. Throws std::runtime_error when neither
// can be found.
std::filesystem::path dataHome();
std::filesystem::path configHome();

}  // namespace tallyvane::XdgPaths
