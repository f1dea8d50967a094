#pragma once

#include <vector>

#include "activity/WorkProject.h"
#include "evidence/EvaluationCase.h"

namespace tallyvane::EvaluationCases {

// Built-in samples for checking the classifier's prompt and answers against known screens. The
// application itself never reads them.

// The two sample projects the expected answers refer to: the payment client, then the design client.
const std::vector<WorkProject>& projects();
// The 26 samples.
const std::vector<EvaluationCase>& all();

}  // namespace tallyvane::EvaluationCases
