#pragma once

#include <map>
#include <string>
#include <vector>

#include "activity/Observation.h"
#include "activity/WorkProject.h"
#include "foundation/StrictJson.h"

namespace tallyvane {

// The classification request: one observation's evidence and the four multiple-choice questions
// the model answers about it.
struct QelRequest {
  struct State {
    std::string application;
    std::string windowTitle;  // redacted, at most 500 bytes
    std::string screenText;   // redacted, at most 12,000 bytes

    bool operator==(const State&) const = default;
  };

  struct Question {
    std::string type = "choice";
    std::string instructions;
    std::map<std::string, std::string> criteria;  // option key -> its definition

    bool operator==(const Question&) const = default;
  };

  static constexpr const char* modelName = "mortise-ai/qel";
  static constexpr std::size_t windowTitleBudget = 500;
  static constexpr std::size_t screenTextBudget = 12'000;

  std::string model = modelName;
  State state;
  std::map<std::string, Question> questions;

  bool operator==(const QelRequest&) const = default;

  // Builds the request from the observation's evidence and the workspace's projects. Never fails.
  QelRequest(const Observation& observation, const std::vector<WorkProject>& projects);

  Json toJson() const;
  // 64 lower-case hexadecimal characters identifying the request's whole content.
  std::string fingerprint() const;
};

}  // namespace tallyvane
