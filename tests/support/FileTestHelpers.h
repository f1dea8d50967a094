#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/FileError.h"
#include "support/ThrownError.h"

// Small file-system probes shared by the tests of the files the core writes.
namespace tallyvane::testing {

inline mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writePlain(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

template <class Call>
FileError::Code fileFailureOf(Call call) {
  if (const std::optional<FileError> error = thrownError<FileError>(call)) {
    return error->code();
  }
  ADD_FAILURE() << "no FileError";
  return FileError::Code::fileWriteUnknown;
}

}  // namespace tallyvane::testing
