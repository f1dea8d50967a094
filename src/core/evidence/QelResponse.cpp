#include "evidence/QelResponse.h"

#include <set>

#include "activity/ClassificationError.h"

namespace tallyvane {

QelResponse QelResponse::fromJson(const Json& json) {
  StrictJson::requireObject(json);
  QelResponse response;
  response.model = StrictJson::requiredString(json, "model");
  const Json& answers = StrictJson::requireObject(StrictJson::required(json, "answers"));
  for (const auto& [key, answer] : answers.items()) {
    response.answers.emplace(key, ChoiceAnswer::fromJson(answer));
  }
  const Json& usage = StrictJson::requireObject(StrictJson::required(json, "usage"));
  response.usage.inputTokens = StrictJson::requiredInt64(usage, "input_tokens");
  response.usage.outputTokens = StrictJson::requiredInt64(usage, "output_tokens");
  return response;
}

Classification QelResponse::validated(const QelRequest& request, Date now) const {
  const auto refuse = [] { throw ClassificationError::invalidResponse(); };
  if (model.empty() || usage.inputTokens < 0 || usage.outputTokens < 0) {
    refuse();
  }
  const auto answerFor = [&](const std::string& key) -> const ChoiceAnswer& {
    const auto found = answers.find(key);
    if (found == answers.end()) {
      throw ClassificationError::invalidResponse();
    }
    return found->second;
  };
  for (const char* key : {"category", "context", "project", "sensitive"}) {
    answerFor(key);
  }
  for (const auto& [key, question] : request.questions) {
    std::set<std::string> options;
    for (const auto& [option, description] : question.criteria) {
      options.insert(option);
    }
    answerFor(key).validate(options);
  }
  Classification classification;
  classification.model = model;
  classification.category = answers.at("category");
  classification.context = answers.at("context");
  classification.project = answers.at("project");
  classification.sensitive = answers.at("sensitive");
  classification.inputTokens = usage.inputTokens;
  classification.classifiedAt = now;
  return classification;
}

}  // namespace tallyvane
