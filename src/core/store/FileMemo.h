#pragma once

#include <sys/stat.h>

#include <any>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tallyvane {

// The content of small files that are read far more often than they change, kept from one
// reading to the next and read again only when the file is no longer the one read: another
// device, inode, size, modification or change time. A file replaced by a rename is a new inode;
// one rewritten in place has new times. Answers exactly as `Files::readIfPresent` does,
// failures included. Not thread-safe: its owner's lock guards it.
class FileMemo {
 public:
  std::optional<std::string> readIfPresent(const std::filesystem::path& path, std::size_t maxSize);
  // `readIfPresent`, decoded by `decode` (content -> Value), which runs again only when the content
  // was read again: the decoded value is kept beside the content. A failure to decode is thrown
  // each time, as decoding the same bytes again would.
  template <class Value, class Decode>
  std::optional<Value> decodedIfPresent(const std::filesystem::path& path, std::size_t maxSize,
                                        Decode decode) {
    std::optional<std::string> content = readIfPresent(path, maxSize);
    if (!content) {
      return std::nullopt;
    }
    const auto kept = entries_.find(path);
    if (kept == entries_.end()) {
      return decode(*content);
    }
    if (const Value* decoded = std::any_cast<Value>(&kept->second.decoded)) {
      return *decoded;
    }
    Value value = decode(*content);
    kept->second.decoded = value;
    return value;
  }
  // Drops what was read from `path`; its owner calls this before it writes the file, as a new file
  // can come back with an earlier one's inode, size and (coarse) times.
  void forget(const std::filesystem::path& path) { entries_.erase(path); }

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static std::optional<Identity> of(const struct stat& info);
    bool operator==(const Identity& other) const;
  };
  struct Entry {
    Identity identity;
    std::string content;
    // The content decoded by `decodedIfPresent`, once asked for.
    std::any decoded;
  };
  // The regular file's identity, or nothing for anything else (a missing entry included, which
  // sets `*missing` when given).
  static std::optional<Identity> identityOf(const std::filesystem::path& path, bool* missing = nullptr);

  std::map<std::filesystem::path, Entry> entries_;
};

}  // namespace tallyvane
