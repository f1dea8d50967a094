#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "activity/ActivityEpisode.h"
#include "activity/Observation.h"
#include "foundation/AtomicFile.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// Readable failure messages: the stored JSON form.
inline void PrintTo(const Observation& observation, std::ostream* out) {
  *out << observation.toJson().dump();
}
inline void PrintTo(const ActivityEpisode& episode, std::ostream* out) {
  *out << episode.toJson().dump();
}

}  // namespace tallyvane

namespace tallyvane::testing {

inline Uuid idNumber(int n) {
  Uuid::Bytes bytes{};
  bytes[14] = static_cast<std::uint8_t>(n >> 8);
  bytes[15] = static_cast<std::uint8_t>(n);
  return Uuid(bytes);
}

inline Observation observationAt(int n, double start, double end,
                                 TrackingDisposition disposition = TrackingDisposition::review) {
  Observation observation =
      Observation::make(Date(start), Date(end), "Editor", "org.example.editor", "Notes " + std::to_string(n),
                        "some text", std::nullopt, disposition, [n] { return idNumber(n); });
  return observation;
}

inline Classification classificationNamed(const std::string& model) {
  Classification classification;
  classification.model = model;
  classification.category = ChoiceAnswer("development", {{"development", 1.0}}, 1.0);
  classification.context = ChoiceAnswer("work", {{"work", 1.0}}, 1.0);
  classification.project = ChoiceAnswer("none", {{"none", 1.0}}, 1.0);
  classification.classifiedAt = Date(100);
  return classification;
}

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
  try {
    call();
  } catch (const FileError& error) {
    return error.code();
  }
  ADD_FAILURE() << "no FileError";
  return FileError::Code::fileWriteUnknown;
}

}  // namespace tallyvane::testing
