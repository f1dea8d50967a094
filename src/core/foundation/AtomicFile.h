#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FileError.h"

namespace tallyvane {

// Whole-file reads and writes that never leave a half-written file behind, and the private
// folders the stores keep them in. Every failure is a FileError.
namespace AtomicFile {

// Replaces the file at `path` with `bytes`: the bytes go to a hidden temporary file in the same
// folder (mode 0600, a name that never ends in ".json" or ".jpg", so folder listings skip it),
// are flushed to disk, and the temporary file is renamed over `path`; then the folder itself is
// flushed so the rename survives a power loss. A failure removes the temporary file and leaves
// the old file as it was.
void write(const std::filesystem::path& path, std::string_view bytes);

// One file of a batch for `writeAll`: its plain name inside the batch's folder and its bytes.
struct NamedContent {
  std::string name;
  std::string bytes;
};

// Replaces several files of one folder with the guarantees of `write`, flushing the folder once
// instead of once per file: every file goes to its own hidden temporary file (mode 0600) and is
// flushed, then each is renamed over its target in order, then the folder is flushed. Nothing is
// written when a name is not a plain file name (`fileWriteInvalidFileName`). A failure removes the
// temporary files not yet renamed; files renamed before it hold their new bytes, every other file
// keeps its old content. An empty batch touches nothing.
void writeAll(const std::filesystem::path& folder, const std::vector<NamedContent>& files);

// The whole content of the regular file at `path`. A file larger than `maxSize` bytes is refused
// with `fileReadTooLarge` before anything is read; symbolic links and other non-regular files are
// refused as `fileReadCorruptFile`; a missing file is `fileNoSuchFile`.
std::string readFile(const std::filesystem::path& path, std::size_t maxSize);

// Creates `path` with any missing parents, each new folder with mode 0700, then sets mode 0700 on
// `path` again. An existing folder is no error; a symbolic link is refused
// (`fileWriteInvalidFileName`) and so is any other entry of that name (`fileWriteFileExists`).
void makePrivateFolder(const std::filesystem::path& path);

// Whether the entry at `path` is a regular file, not following a symbolic link. A missing entry
// is false; any other failure to look is thrown, never taken for absence.
bool isRegularFile(const std::filesystem::path& path);

// Removes the file at `path` (a symbolic link itself, never its target). A missing file is
// `fileNoSuchFile`.
void removeFile(const std::filesystem::path& path);

// Whether `name` is one of the temporary names `write` uses; such leftovers of an interrupted
// process are never anyone's data.
bool isTemporaryName(std::string_view name);

}  // namespace AtomicFile
}  // namespace tallyvane
