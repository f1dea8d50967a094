#include "updates/UpdatePackage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "foundation/Ascii.h"
#include "foundation/AtomicFile.h"
#include "foundation/Base64.h"
#include "foundation/Cancelled.h"
#include "foundation/FileError.h"
#include "foundation/NetworkError.h"
#include "net/HttpTransportError.h"
#include "service/UrlComponents.h"
#include "updates/AppUpdateConfiguration.h"
#include "updates/PackageControl.h"
#include "updates/UpdateError.h"
#include "updates/UpdateSignature.h"

namespace tallyvane::UpdatePackage {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view temporaryPrefix = ".download-";

bool isPlainName(std::string_view text, std::size_t longest) {
  return !text.empty() && text.size() <= longest && Ascii::isAlphanumeric(text.front()) &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return Ascii::isAlphanumeric(c) || c == '.' || c == '+' || c == '~' || c == '-';
         });
}

// Removes what earlier downloads left: packages and unfinished temporaries.
void clearFolder(const fs::path& folder) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(temporaryPrefix) || name.ends_with(".deb")) {
      fs::remove(entry.path(), error);
    }
  }
}

// An open file that is removed unless it was kept.
class PartialFile {
 public:
  explicit PartialFile(const fs::path& folder) {
    std::string pattern = (folder / (std::string(temporaryPrefix) + "XXXXXX")).string();
    descriptor_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
      throw UpdateError(UpdateError::Kind::notSaved);
    }
    path_ = pattern;
    ::fchmod(descriptor_, 0600);
  }
  ~PartialFile() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
    if (!kept_) {
      ::unlink(path_.c_str());
    }
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) {
          continue;
        }
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  bool verifies(std::string_view publicKey, std::string_view signature, std::uint64_t length) const {
    if (::fsync(descriptor_) != 0) {
      throw UpdateError(UpdateError::Kind::notSaved);
    }
    if (length == 0) {
      return UpdateSignature::verify(publicKey, signature, {});
    }
    void* mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, descriptor_, 0);
    if (mapped == MAP_FAILED) {
      throw UpdateError(UpdateError::Kind::notSaved);
    }
    const bool valid = UpdateSignature::verify(publicKey, signature,
                                               std::string_view(static_cast<const char*>(mapped), length));
    ::munmap(mapped, length);
    return valid;
  }

  const fs::path& path() const { return path_; }

  void keepAs(const fs::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      throw UpdateError(UpdateError::Kind::notSaved);
    }
    kept_ = true;
  }

 private:
  fs::path path_;
  int descriptor_ = -1;
  bool kept_ = false;
};

}  // namespace

bool allowsAddress(const UpdateItem& item, bool feedIsLoopback) {
  const std::optional<UrlComponents> parts = UrlComponents::split(item.packageURL);
  if (!parts || !parts->scheme || !parts->host || parts->user || parts->password) {
    return false;
  }
  std::string scheme = *parts->scheme;
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), Ascii::toLower);
  if (scheme == "https") {
    return true;
  }
  return scheme == "http" && feedIsLoopback && AppUpdateConfiguration::isLoopbackURL(item.packageURL);
}

std::string fileName(const UpdateItem& item) {
  if (isPlainName(item.displayVersion(), 64) && isPlainName(item.architecture, 16)) {
    return "tallyvane-activity_" + item.displayVersion() + "_" + item.architecture + ".deb";
  }
  return "tallyvane-activity-update.deb";
}

fs::path fetch(const QelTransport& transport, const UpdateItem& item, std::string_view publicKey,
               bool feedIsLoopback, const fs::path& folder, const Progress& progress, std::stop_token stop) {
  if (!allowsAddress(item, feedIsLoopback)) {
    throw UpdateError(UpdateError::Kind::insecurePackage);
  }
  const std::optional<std::string> signature = Base64::decode(item.signature);
  if (!signature || signature->size() != 64 || item.signature.empty()) {
    throw UpdateError(UpdateError::Kind::badSignature);
  }
  const std::uint64_t expected = item.packageLength;
  if (expected == 0 || expected > maximumBytes) {
    throw UpdateError(UpdateError::Kind::wrongSize);
  }
  try {
    AtomicFile::makePrivateFolder(folder);
  } catch (const FileError&) {
    throw UpdateError(UpdateError::Kind::notSaved);
  }
  clearFolder(folder);

  PartialFile file(folder);
  std::uint64_t received = 0;
  bool tooLong = false;
  bool writeFailed = false;
  HttpRequest request;
  request.url = item.packageURL;
  request.timeout = 60;
  HttpResponse response;
  try {
    response = transport.receive(
        request,
        [&](std::string_view chunk) {
          if (chunk.size() > expected - received) {
            tooLong = true;
            return false;
          }
          if (!file.write(chunk)) {
            writeFailed = true;
            return false;
          }
          received += chunk.size();
          if (progress) {
            progress(received, expected);
          }
          return true;
        },
        stop);
  } catch (const NetworkError&) {
    throw UpdateError(UpdateError::Kind::downloadFailed);
  } catch (const HttpTransportError&) {
    throw UpdateError(UpdateError::Kind::downloadFailed);
  }
  if (stop.stop_requested()) {
    throw Cancelled();
  }
  if (writeFailed) {
    throw UpdateError(UpdateError::Kind::notSaved);
  }
  if (response.status != 200) {
    throw UpdateError(UpdateError::Kind::downloadFailed);
  }
  if (tooLong || received != expected) {
    throw UpdateError(UpdateError::Kind::wrongSize);
  }
  if (!file.verifies(publicKey, *signature, expected)) {
    throw UpdateError(UpdateError::Kind::badSignature);
  }
  // A genuine package of another release (an older one with known faults, say) must not pass for
  // the one offered: the signature covers bytes, not which release they are.
  const std::optional<PackageControl::Fields> control = PackageControl::read(file.path(), stop);
  if (!control) {
    throw UpdateError(UpdateError::Kind::notAPackage);
  }
  if (control->version != item.displayVersion()) {
    throw UpdateError(UpdateError::Kind::wrongVersion);
  }
  if (control->architecture != item.architecture) {
    throw UpdateError(UpdateError::Kind::wrongArchitecture);
  }
  const fs::path target = folder / fileName(item);
  file.keepAs(target);
  return target;
}

}  // namespace tallyvane::UpdatePackage
