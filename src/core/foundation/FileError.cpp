#include "foundation/FileError.h"

#include <cerrno>
#include <utility>

namespace tallyvane {

namespace fs = std::filesystem;

FileError::FileError(Code code, fs::path path, int systemError)
    : UserFacingError(sentence(code)), code_(code), path_(std::move(path)), systemError_(systemError) {}

FileError FileError::reading(int systemError, fs::path path) {
  Code code = Code::fileReadUnknown;
  switch (systemError) {
    case ENOENT:
    case ENOTDIR:
      code = Code::fileNoSuchFile;
      break;
    case EACCES:
    case EPERM:
      code = Code::fileReadNoPermission;
      break;
    case EFBIG:
    case EOVERFLOW:
      code = Code::fileReadTooLarge;
      break;
    case ELOOP:
    case EISDIR:
      code = Code::fileReadCorruptFile;
      break;
    default:
      break;
  }
  return FileError(code, std::move(path), systemError);
}

FileError FileError::writing(int systemError, fs::path path) {
  Code code = Code::fileWriteUnknown;
  switch (systemError) {
    case ENOENT:
    case ENOTDIR:
      code = Code::fileNoSuchFile;
      break;
    case EACCES:
    case EPERM:
      code = Code::fileWriteNoPermission;
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      code = Code::fileWriteOutOfSpace;
      break;
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
      code = Code::fileWriteFileExists;
      break;
    case EROFS:
      code = Code::fileWriteVolumeReadOnly;
      break;
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      code = Code::fileWriteInvalidFileName;
      break;
    default:
      break;
  }
  return FileError(code, std::move(path), systemError);
}

const char* FileError::sentence(Code code) {
  switch (code) {
    case Code::fileNoSuchFile:
      return "The file doesn’t exist.";
    case Code::fileReadNoPermission:
      return "The file couldn’t be opened because you don’t have permission to view it.";
    case Code::fileReadCorruptFile:
      return "The file couldn’t be opened because it isn’t in the correct format.";
    case Code::fileReadTooLarge:
      return "The file couldn’t be opened because it is too large.";
    case Code::fileReadUnknown:
      return "The file couldn’t be opened.";
    case Code::fileWriteInvalidFileName:
      return "The file couldn’t be saved because the file name is invalid.";
    case Code::fileWriteNoPermission:
      return "The file couldn’t be saved because you don’t have permission.";
    case Code::fileWriteOutOfSpace:
      return "The file couldn’t be saved because there isn’t enough space.";
    case Code::fileWriteFileExists:
      return "The file couldn’t be saved because a file with the same name already exists.";
    case Code::fileWriteVolumeReadOnly:
      return "The file couldn’t be saved because the volume is read only.";
    case Code::fileWriteUnknown:
      return "The file couldn’t be saved.";
  }
  return "The file couldn’t be saved.";
}

}  // namespace tallyvane
