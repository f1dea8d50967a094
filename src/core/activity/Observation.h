#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activity/ActivityCorrection.h"
#include "activity/Classification.h"
#include "activity/TrackingDisposition.h"
#include "activity/WorkProject.h"
#include "foundation/Calendar.h"
#include "foundation/Date.h"
#include "foundation/SharedValue.h"
#include "foundation/StrictJson.h"
#include "foundation/Uuid.h"

namespace tallyvane {

// One interval of foreground activity with its evidence and classification bookkeeping.
struct Observation {
  Uuid id;
  Date start;
  Date end;
  std::string application;
  std::string bundleIdentifier;
  std::string windowTitle;
  std::string text;
  // The rarely set fields below are held behind a pointer too: a week of resident observations
  // would otherwise spend most of its memory on the inline room of values it does not have.
  SharedValue<std::string> screenshot;
  TrackingDisposition disposition = TrackingDisposition::review;
  // Held behind a pointer: most of a resident observation's size would otherwise be the inline
  // room of an answer it may not have, and equal resident answers are shared.
  SharedValue<Classification> classification;
  SharedValue<std::vector<Classification>> priorClassifications;
  std::optional<std::int64_t> processingRevision;
  SharedValue<std::string> failure;
  std::int64_t attempts = 0;
  std::optional<Date> nextAttempt;
  SharedValue<std::vector<ActivityCorrection>> corrections;
  // Set on the store's resident copies of a record with screen text: the text stays in the record
  // (`text` is empty here) until a request reads it (`ActivityStore::withScreenText`). Never
  // written to a record.
  bool textInRecord = false;
  // Set on the store's resident copies of a record with a classification or earlier ones: such a
  // copy's `classification` holds only what the day views and the sync decide by (see
  // `residentForm`) and leaves `priorClassifications` out; the record holds both whole, and
  // `ActivityStore::withScreenText` reads them back. Never written to a record.
  bool classificationInRecord = false;

  // No capture observes for more than a few tens of seconds; a day is far beyond any real one.
  static constexpr double maximumDuration = 86400;

  bool operator==(const Observation&) const = default;

  // A new observation with a fresh identifier and no classification bookkeeping.
  static Observation make(Date start, Date end, std::string application, std::string bundleIdentifier,
                          std::string windowTitle, std::string text, std::optional<std::string> screenshot,
                          TrackingDisposition disposition, const UuidGenerator& newID = Uuid::random);

  // Seconds from start to end, 0 when the end lies before the start.
  double duration() const;
  // Finite times, the end not before the start and at most `maximumDuration` after it. Nothing
  // else is stored, and time-based work never has to cut an absurd span into pieces.
  bool hasPlausibleTimes() const;
  // Seconds of the observation inside the calendar day that holds `day`.
  double duration(Date day, const Calendar& calendar) const;
  // The observation clipped to `day` (nothing: not clipped); never negative. An observation
  // before the day becomes an empty interval at the day's start, one after the day an empty
  // interval at its own start.
  DateInterval bounds(const std::optional<DateInterval>& day) const;

  // Screen text in `text` or left in the record.
  bool hasText() const { return textInRecord || !text.empty(); }

  // Decisions: the last correction wins over the classification.
  bool awaitsClassification() const;
  TrackingDisposition effectiveDisposition() const;
  std::string effectiveCategory() const;
  std::optional<std::string> effectiveProjectID() const;
  std::optional<WorkProject> effectiveProject(const std::vector<WorkProject>& projects) const;

  // What a resident copy keeps of a classification: the category and project choices and the
  // project snapshot, which decide the effective category and project. Probabilities, the model
  // and the rest stay in the record.
  static Classification residentForm(const Classification& classification);

  Json toJson() const;
  static Observation fromJson(const Json& json);
};

}  // namespace tallyvane
