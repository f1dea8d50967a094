#include "store/FileMemo.h"

#include <cerrno>
#include <utility>

#include "foundation/Files.h"

namespace tallyvane {

namespace fs = std::filesystem;

std::optional<FileMemo::Identity> FileMemo::Identity::of(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return Identity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

bool FileMemo::Identity::operator==(const Identity& other) const {
  const auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return device == other.device && inode == other.inode && size == other.size &&
         same(modified, other.modified) && same(changed, other.changed);
}

std::optional<FileMemo::Identity> FileMemo::identityOf(const fs::path& path, bool* missing) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (missing != nullptr) {
      *missing = errno == ENOENT;
    }
    return std::nullopt;
  }
  return Identity::of(info);
}

std::optional<std::string> FileMemo::readIfPresent(const fs::path& path, std::size_t maxSize) {
  bool missing = false;
  const std::optional<Identity> before = identityOf(path, &missing);
  if (missing) {
    // What the plain reading answers for a missing file, without its failed opening (a thrown and
    // caught error, for files that are mostly absent).
    entries_.erase(path);
    return std::nullopt;
  }
  if (before && before->size >= 0 && static_cast<std::size_t>(before->size) <= maxSize) {
    if (const auto found = entries_.find(path);
        found != entries_.end() && found->second.identity == *before) {
      return found->second.content;
    }
  }
  // Anything else, a missing entry too, is read as before, which also says every failure.
  entries_.erase(path);
  std::optional<std::string> content = Files::readIfPresent(path, maxSize);
  // Kept only when the file did not change while it was read.
  if (content && before && identityOf(path) == before) {
    entries_.insert_or_assign(path, Entry{*before, *content, {}});
  }
  return content;
}

}  // namespace tallyvane
