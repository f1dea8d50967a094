#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

namespace tallyvane {

namespace fs = std::filesystem;

namespace AtomicFile {
namespace {

constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::size_t randomLength = 6;  // mkostemps' "XXXXXX"
// Keeps the temporary name well inside NAME_MAX whatever the target is called.
constexpr std::size_t maxEmbeddedName = 100;

// Closes a descriptor on every path out of a function.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int get() const { return fd_; }
  // Closes now and reports the error close() gave (some file systems report write errors here).
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

void writeBytes(int fd, std::string_view bytes, const fs::path& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw FileError::writing(errno, path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void syncFolder(const fs::path& folder) {
  const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) {
    throw FileError::writing(errno, folder);
  }
  if (::fsync(fd.get()) != 0 && errno != EINVAL) {
    throw FileError::writing(errno, folder);
  }
}

fs::path folderOf(const fs::path& path) {
  fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// Sets 0700 on an existing entry that must be a real folder, without following a link.
void securePrivateFolder(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    throw FileError::writing(errno, path);
  }
  if (S_ISLNK(info.st_mode)) {
    throw FileError(FileError::Code::fileWriteInvalidFileName, path);
  }
  if (!S_ISDIR(info.st_mode)) {
    throw FileError(FileError::Code::fileWriteFileExists, path);
  }
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    throw FileError::writing(errno, path);
  }
  if (::fchmod(fd.get(), 0700) != 0) {
    throw FileError::writing(errno, path);
  }
}

// Writes `bytes` to a new hidden temporary file beside `path` (mode 0600), flushes and closes it,
// and gives its path. A failure removes it again.
fs::path writeTemporary(const fs::path& path, std::string_view bytes) {
  const std::string name = path.filename().string();
  std::string pattern = (folderOf(path) / ("." + name.substr(0, maxEmbeddedName) + "-XXXXXX")).string();
  pattern += temporarySuffix;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  Descriptor fd(::mkostemps(buffer.data(), static_cast<int>(temporarySuffix.size()), O_CLOEXEC));
  if (fd.get() < 0) {
    throw FileError::writing(errno, path);
  }
  fs::path temporary(buffer.data());
  try {
    // mkostemps already asks for 0600; fchmod makes it so whatever the umask says.
    if (::fchmod(fd.get(), 0600) != 0) {
      throw FileError::writing(errno, path);
    }
    writeBytes(fd.get(), bytes, path);
    if (::fsync(fd.get()) != 0) {
      throw FileError::writing(errno, path);
    }
    if (const int error = fd.close(); error != 0) {
      throw FileError::writing(error, path);
    }
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  return temporary;
}

}  // namespace

void write(const fs::path& path, std::string_view bytes) {
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") {
    throw FileError(FileError::Code::fileWriteInvalidFileName, path);
  }
  const fs::path temporary = writeTemporary(path, bytes);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw FileError::writing(error, path);
  }
  syncFolder(folderOf(path));
}

void writeAll(const fs::path& folder, const std::vector<NamedContent>& files) {
  for (const NamedContent& file : files) {
    if (file.name.empty() || file.name == "." || file.name == ".." ||
        file.name.find('/') != std::string::npos || file.name.find('\0') != std::string::npos) {
      throw FileError(FileError::Code::fileWriteInvalidFileName, folder / file.name);
    }
  }
  if (files.empty()) {
    return;
  }
  std::vector<fs::path> temporaries;
  temporaries.reserve(files.size());
  std::size_t renamed = 0;
  try {
    for (const NamedContent& file : files) {
      temporaries.push_back(writeTemporary(folder / file.name, file.bytes));
    }
    // Renamed only once every file is flushed, so no target ever names bytes not yet on disk.
    for (; renamed < files.size(); ++renamed) {
      const fs::path target = folder / files[renamed].name;
      if (::rename(temporaries[renamed].c_str(), target.c_str()) != 0) {
        throw FileError::writing(errno, target);
      }
    }
  } catch (...) {
    for (std::size_t i = renamed; i < temporaries.size(); ++i) {
      ::unlink(temporaries[i].c_str());
    }
    throw;
  }
  syncFolder(folder.empty() ? fs::path(".") : folder);
}

std::string readFile(const fs::path& path, std::size_t maxSize) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    throw FileError::reading(errno, path);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    throw FileError::reading(errno, path);
  }
  if (!S_ISREG(info.st_mode)) {
    throw FileError(FileError::Code::fileReadCorruptFile, path);
  }
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxSize) {
    throw FileError(FileError::Code::fileReadTooLarge, path);
  }
  std::string content(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t filled = 0;
  while (true) {
    if (filled == content.size()) {
      // The file may have grown since fstat: read on, but never past the limit.
      if (content.size() >= maxSize + 1) {
        throw FileError(FileError::Code::fileReadTooLarge, path);
      }
      content.resize(std::min(maxSize + 1, std::max<std::size_t>(content.size() * 2, 4096)));
    }
    const ssize_t count = ::read(fd.get(), content.data() + filled, content.size() - filled);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw FileError::reading(errno, path);
    }
    if (count == 0) {
      break;
    }
    filled += static_cast<std::size_t>(count);
  }
  if (filled > maxSize) {
    throw FileError(FileError::Code::fileReadTooLarge, path);
  }
  content.resize(filled);
  return content;
}

void makePrivateFolder(const fs::path& path) {
  // Without trailing separators: "link/" would let lstat follow the link.
  fs::path target = path.lexically_normal();
  while (!target.has_filename() && target.has_relative_path()) {
    target = target.parent_path();
  }
  if (target.empty()) {
    throw FileError(FileError::Code::fileWriteInvalidFileName, path);
  }
  // Create from the outermost missing ancestor inwards, each new folder private from the start.
  std::vector<fs::path> missing;
  for (fs::path current = target; current.has_relative_path(); current = current.parent_path()) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) == 0) {
      break;
    }
    if (errno != ENOENT) {
      throw FileError::writing(errno, current);
    }
    missing.push_back(current);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      throw FileError::writing(errno, *it);
    }
  }
  securePrivateFolder(target);
}

bool isRegularFile(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      return false;
    }
    throw FileError::reading(errno, path);
  }
  return S_ISREG(info.st_mode);
}

void removeFile(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) {
    throw FileError::writing(errno, path);
  }
}

bool isTemporaryName(std::string_view name) {
  // "." + target + "-" + six random characters + ".tmp"
  constexpr std::size_t tail = 1 + randomLength + temporarySuffix.size();
  return name.size() > 1 + tail && name.front() == '.' && name.ends_with(temporarySuffix) &&
         name[name.size() - tail] == '-';
}

}  // namespace AtomicFile
}  // namespace tallyvane
