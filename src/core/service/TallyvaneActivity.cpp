#include "service/TallyvaneActivity.h"

#include <optional>
#include <set>
#include <string>

#include "activity/ActivityApplicationIdentifier.h"
#include "activity/ClassificationError.h"
#include "activity/TallyvaneAPIError.h"
#include "evidence/ActivitySummaryResponse.h"
#include "evidence/QelRequest.h"
#include "evidence/QelResponse.h"
#include "evidence/ScreenText.h"
#include "foundation/StrictJson.h"

namespace tallyvane::TallyvaneActivity {
namespace {

// Path, signed-in request and body limit; nothing is sent when any of them fails.
HttpRequest activityRequest(const TallyvaneClient& client, std::string_view tail, std::string_view method,
                            const std::optional<Json>& body, std::size_t limit,
                            const TallyvaneSession& session, std::string_view workspaceID) {
  const std::string path = TallyvaneClient::workspacePath(tail, workspaceID);
  HttpRequest request = client.signedInRequest(path, method, {}, session);
  if (body) {
    request.body = StrictJson::dumpCompact(*body);
    if (request.body.size() > limit) {
      throw TallyvaneAPIError::invalidRequest();
    }
  }
  return request;
}

// Decodes and checks an answer; any failure of `read` is an invalid response.
template <class Read>
auto readAnswer(const std::string& body, Read read) {
  try {
    const Json json = StrictJson::parse(body);
    StrictJson::requireObject(json);
    return read(json);
  } catch (const JsonFormatError&) {
  } catch (const ClassificationError&) {
  } catch (const TallyvaneAPIError&) {
  }
  throw TallyvaneAPIError::invalidResponse();
}

std::string redactedAndCut(std::string_view text, std::size_t bytes) {
  return ScreenText::bounded(ScreenText::redactKnownSecrets(text), bytes);
}

}  // namespace

TallyvaneConnection connect(const TallyvaneClient& client, const TallyvaneSession& session,
                            std::string_view workspaceID, std::stop_token stop) {
  const HttpRequest request =
      activityRequest(client, "activity/context", "GET", std::nullopt, 0, session, workspaceID);
  return readAnswer(client.send(request, stop), [&](const Json& json) {
    TallyvaneConnection connection = TallyvaneConnection::fromJson(json);
    if (connection.workspace.id != workspaceID || connection.workspace.name.empty()) {
      throw TallyvaneAPIError::invalidResponse();
    }
    TallyvaneClient::validateProjects(connection.projects);
    return connection;
  });
}

TallyvaneActivityResult classify(const TallyvaneClient& client, const Observation& observation,
                                 const TallyvaneSession& session, std::string_view workspaceID,
                                 std::stop_token stop) {
  const Json evidence = {
      {"application", redactedAndCut(observation.application, applicationBudget)},
      {"windowTitle", redactedAndCut(observation.windowTitle, windowTitleBudget)},
      {"screenText", redactedAndCut(observation.text, screenTextBudget)},
  };
  if (evidence["application"].get_ref<const std::string&>().empty()) {
    throw TallyvaneAPIError::invalidRequest();
  }
  const HttpRequest request = activityRequest(client, "activity/classify", "POST", evidence,
                                              maximumRequestBytes, session, workspaceID);
  return readAnswer(client.send(request, stop), [&](const Json& json) {
    TallyvaneActivityResult result;
    result.projects = StrictJson::asArray(StrictJson::required(json, "projects"), WorkProject::fromJson);
    TallyvaneClient::validateProjects(result.projects);
    const QelResponse answer = QelResponse::fromJson(json);
    // The questions come from the observation itself and the projects of this answer, so the
    // project answer may only name "none" or a project listed alongside it.
    result.classification = answer.validated(QelRequest(observation, result.projects), client.now());
    for (const WorkProject& project : result.projects) {
      if (project.id == result.classification.project.choice) {
        result.classification.projectSnapshot = project;
        break;
      }
    }
    return result;
  });
}

ActivityEpisodeResult summarize(const TallyvaneClient& client, const ActivitySummaryRequest& summaryRequest,
                                const TallyvaneSession& session, std::string_view workspaceID,
                                std::stop_token stop) {
  const HttpRequest request = activityRequest(client, "activity/summarize", "POST", summaryRequest.toJson(),
                                              maximumRequestBytes, session, workspaceID);
  return readAnswer(client.send(request, stop), [&](const Json& json) {
    return ActivitySummaryResponse::fromJson(json).validated(summaryRequest, client.now());
  });
}

// The encoding activityRequest gives every body, so a batch measured here is the body sent.
std::string syncRequestBody(const ActivityEpisodeSyncRequest& request) {
  return StrictJson::dumpCompact(request.toJson());
}

ActivityEpisodeSyncReceipt sync(const TallyvaneClient& client, const ActivityEpisodeSyncRequest& syncRequest,
                                const TallyvaneSession& session, std::string_view workspaceID,
                                std::stop_token stop) {
  const HttpRequest request = activityRequest(client, "activity/sync", "POST", syncRequest.toJson(),
                                              maximumRequestBytes, session, workspaceID);
  return readAnswer(client.send(request, stop), [&](const Json& json) {
    const std::int64_t accepted = StrictJson::requiredInt64(json, "accepted");
    const std::int64_t deleted = StrictJson::requiredInt64(json, "deleted");
    if (accepted != static_cast<std::int64_t>(syncRequest.episodes.size()) ||
        deleted != static_cast<std::int64_t>(syncRequest.deletedEpisodeIds.size())) {
      throw TallyvaneAPIError::invalidResponse();
    }
    std::vector<std::string> requested;
    try {
      requested =
          StrictJson::asArray(StrictJson::required(json, "missingApplicationIcons"), StrictJson::asString);
    } catch (const JsonFormatError&) {
      // The icon list is a courtesy of the service: a broken one asks for nothing.
      requested.clear();
    }
    std::vector<std::string> missing;
    std::set<std::string> seen;
    for (std::string& identifier : requested) {
      if (ActivityApplicationIdentifier::isValid(identifier) && seen.insert(identifier).second) {
        missing.push_back(std::move(identifier));
      }
    }
    return ActivityEpisodeSyncReceipt(std::move(missing));
  });
}

std::int64_t uploadApplicationIcons(const TallyvaneClient& client,
                                    const std::vector<ActivityApplicationIcon>& icons,
                                    const TallyvaneSession& session, std::string_view workspaceID,
                                    std::stop_token stop) {
  if (icons.empty() || icons.size() > ActivityApplicationIcon::maximumPerRequest) {
    throw TallyvaneAPIError::invalidRequest();
  }
  Json list = Json::array();
  for (const ActivityApplicationIcon& icon : icons) {
    list.push_back(icon.toJson());
  }
  const HttpRequest request =
      activityRequest(client, "activity/app-icons", "POST", Json{{"icons", std::move(list)}},
                      maximumIconRequestBytes, session, workspaceID);
  return readAnswer(client.send(request, stop), [&](const Json& json) {
    const std::int64_t saved = StrictJson::requiredInt64(json, "saved");
    if (saved < 0 || saved > static_cast<std::int64_t>(icons.size())) {
      throw TallyvaneAPIError::invalidResponse();
    }
    return saved;
  });
}

}  // namespace tallyvane::TallyvaneActivity
