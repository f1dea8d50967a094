#pragma once

#include <filesystem>

#include "foundation/UserFacingError.h"

namespace tallyvane {

// A failure of a file operation, in the terms the stores report: what went wrong (`code`), the
// operating system's errno when there was one, and the path for diagnostics (never shown).
class FileError : public UserFacingError {
 public:
  enum class Code {
    fileNoSuchFile,
    fileReadNoPermission,
    fileReadCorruptFile,
    fileReadTooLarge,
    fileReadUnknown,
    fileWriteInvalidFileName,
    fileWriteNoPermission,
    fileWriteOutOfSpace,
    fileWriteFileExists,
    fileWriteVolumeReadOnly,
    fileWriteUnknown,
  };

  explicit FileError(Code code, std::filesystem::path path = {}, int systemError = 0);

  // The error of a failed read or write call with `errno` `systemError`.
  static FileError reading(int systemError, std::filesystem::path path);
  static FileError writing(int systemError, std::filesystem::path path);

  Code code() const { return code_; }
  const std::filesystem::path& path() const { return path_; }
  int systemError() const { return systemError_; }

  static const char* sentence(Code code);

 private:
  Code code_;
  std::filesystem::path path_;
  int systemError_;
};

}  // namespace tallyvane
