#include "foundation/Files.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "foundation/AtomicFile.h"
#include "foundation/FileError.h"

namespace tallyvane::Files {

namespace fs = std::filesystem;

std::optional<std::string> readIfPresent(const fs::path& path, std::size_t maxSize) {
  try {
    return AtomicFile::readFile(path, maxSize);
  } catch (const FileError& error) {
    if (error.code() == FileError::Code::fileNoSuchFile) {
      return std::nullopt;
    }
    throw;
  }
}

std::optional<fs::file_type> entryType(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      return std::nullopt;
    }
    throw FileError::reading(errno, path);
  }
  switch (info.st_mode & S_IFMT) {
    case S_IFREG:
      return fs::file_type::regular;
    case S_IFDIR:
      return fs::file_type::directory;
    case S_IFLNK:
      return fs::file_type::symlink;
    case S_IFIFO:
      return fs::file_type::fifo;
    case S_IFSOCK:
      return fs::file_type::socket;
    case S_IFBLK:
      return fs::file_type::block;
    case S_IFCHR:
      return fs::file_type::character;
    default:
      return fs::file_type::unknown;
  }
}

bool entryExists(const fs::path& path) {
  return entryType(path).has_value();
}

bool existsFollowingLinks(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    return true;
  }
  if (errno != ENOENT) {
    throw FileError::reading(errno, path);
  }
  return false;
}

std::int64_t regularFileSize(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    throw FileError::reading(errno, path);
  }
  return S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
}

void removeIfPresent(const fs::path& path) {
  try {
    AtomicFile::removeFile(path);
  } catch (const FileError& error) {
    if (error.systemError() != ENOENT) {
      throw;
    }
  }
}

void removeEntry(const fs::path& path) {
  std::error_code error;
  fs::remove_all(path, error);
  if (error) {
    throw FileError::writing(error.value(), path);
  }
}

void removeIfTemporary(const fs::path& path) {
  struct stat info {};
  if (AtomicFile::isTemporaryName(path.filename().string()) && ::lstat(path.c_str(), &info) == 0 &&
      S_ISREG(info.st_mode)) {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
}

}  // namespace tallyvane::Files
