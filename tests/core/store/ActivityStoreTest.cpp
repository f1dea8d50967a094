#include "store/ActivityStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LifecycleTestSupport.h"
#include "StoreTestSupport.h"
#include "foundation/Files.h"
#include "support/TemporaryFolder.h"
#include "support/WithoutPermissionOverride.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;
using namespace tallyvane::testing;

std::vector<Uuid> idsOf(const ObservationList& observations) {
  std::vector<Uuid> ids;
  for (const Observation& observation : observations) {
    ids.push_back(observation.id);
  }
  return ids;
}

class ActivityStoreTest : public ::testing::Test {
 protected:
  fs::path recordOf(int n) const { return folder / "records" / (idNumber(n).string() + ".json"); }

  TemporaryFolder folder;
  ActivityStore store{folder.path()};
};

TEST(ActivityStoreFoldersTest, CreatesPrivateFoldersAndTightensThemAgain) {
  TemporaryFolder folder;
  const fs::path root = folder / "accounts" / "abc";
  ActivityStore first(root);
  for (const fs::path& path : {root, root / "records", root / "images", root / "episodes"}) {
    EXPECT_EQ(modeOf(path), 0700u) << path;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }
  ActivityStore second(root);
  for (const fs::path& path : {root, root / "records", root / "images", root / "episodes"}) {
    EXPECT_EQ(modeOf(path), 0700u) << path;
  }
}

TEST(ActivityStoreFoldersTest, RefusesLinkedOrOccupiedFolders) {
  TemporaryFolder folder;
  fs::create_directory(folder / "real");
  fs::create_directory_symlink(folder / "real", folder / "linked");
  EXPECT_EQ(fileFailureOf([&] { ActivityStore store(folder / "linked"); }),
            FileError::Code::fileWriteInvalidFileName);

  fs::create_directory(folder / "occupied");
  writePlain(folder / "occupied" / "records", "not a folder");
  EXPECT_EQ(fileFailureOf([&] { ActivityStore store(folder / "occupied"); }),
            FileError::Code::fileWriteFileExists);

  fs::create_directory(folder / "inner");
  fs::create_directory_symlink(folder / "real", folder / "inner" / "images");
  EXPECT_EQ(fileFailureOf([&] { ActivityStore store(folder / "inner"); }),
            FileError::Code::fileWriteInvalidFileName);
}

TEST(ActivityStoreFoldersTest, OpeningSweepsLeftoverTemporaryFilesFromEveryFolderItWritesTo) {
  TemporaryFolder folder;
  { ActivityStore first(folder.path()); }
  const std::vector<fs::path> leftovers = {folder / ".deleted-episodes.json-a1B2c3.tmp",
                                           folder / ".sensitive-activity-policy-a1B2c3.tmp",
                                           folder / "images" / ".A.jpg-a1B2c3.tmp"};
  for (const fs::path& path : leftovers) {
    writePlain(path, "interrupted");
  }
  writePlain(folder / "notes.tmp", "not ours to remove");
  ActivityStore second(folder.path());
  for (const fs::path& path : leftovers) {
    EXPECT_FALSE(fs::exists(path)) << path;
  }
  EXPECT_TRUE(fs::exists(folder / "notes.tmp"));
}

TEST_F(ActivityStoreTest, SavedObservationsComeBackInANewStoreLatestFirst) {
  Observation full = observationAt(1, 10, 20);
  full.classification = classificationNamed("m");
  full.priorClassifications = std::vector{classificationNamed("old")};
  full.processingRevision = 3;
  full.failure = "failed";
  full.attempts = 2;
  full.nextAttempt = Date(0.1 + 0.2);
  full.corrections = std::vector{ActivityCorrection{Date(5), TrackingDisposition::work,
                                                    ActivityCategory::design, WorkProject{"p", "P", ""}}};
  store.save(full);
  store.save(observationAt(2, 30, 30));  // a zero-length observation is stored
  store.save(observationAt(3, 20, 25));

  EXPECT_EQ(modeOf(recordOf(1)), 0600u);
  EXPECT_EQ(namesIn(folder / "records").size(), 3u);  // no temporary file left

  ActivityStore reopened(folder.path());
  const std::vector<Observation> loaded = withText(reopened);
  EXPECT_EQ(idsOf(reopened.observations()), (std::vector{idNumber(2), idNumber(3), idNumber(1)}));
  EXPECT_EQ(loaded[2], full);
}

TEST_F(ActivityStoreTest, RefusesAnObservationWithImplausibleTimes) {
  const double infinity = std::numeric_limits<double>::infinity();
  const std::pair<double, double> refused[] = {
      {20, 19.999}, {0, 86400.001}, {0, 1e300}, {-1e300, 0}, {0, infinity}, {std::nan(""), 0},
  };
  for (const auto& [start, end] : refused) {
    EXPECT_EQ(fileFailureOf([&] { store.save(observationAt(1, start, end)); }),
              FileError::Code::fileWriteInvalidFileName)
        << start << " " << end;
  }
  EXPECT_TRUE(namesIn(folder / "records").empty());
  EXPECT_TRUE(store.observations().empty());
  store.save(observationAt(1, 0, 86400));  // a whole day is the longest
  EXPECT_EQ(store.observations().size(), 1u);
}

TEST_F(ActivityStoreTest, LoadsOnceAndServesLaterCallsFromMemory) {
  EXPECT_TRUE(store.observations().empty());
  ActivityStore other(folder.path());
  other.save(observationAt(1, 0, 1));  // written behind the loaded store's back
  EXPECT_TRUE(store.observations().empty());

  store.save(observationAt(2, 0, 1));  // the store's own writes do reach its cache
  EXPECT_EQ(idsOf(store.observations()), std::vector{idNumber(2)});
}

TEST_F(ActivityStoreTest, IgnoresOtherNamesAndSetsADamagedRecordAsideUnchanged) {
  store.save(observationAt(1, 0, 1));
  const std::string good = contentOf(recordOf(1));
  writePlain(folder / "records" / "copy.JSON", "not read");
  writePlain(folder / "records" / "copy.json.bak", "not read");
  writePlain(folder / "records" / "notes.txt", "not read");
  writePlain(folder / "records" / ".A.json-abc123.tmp", "left over by a crash");

  struct Case {
    const char* what;
    std::string content;
  };
  const Case unreadable[] = {
      {"not JSON", "{"},
      {"missing key", R"({"id":"00000000-0000-0000-0000-000000000009"})"},
      {"wrong type", std::string(good).replace(good.find("\"attempts\":0"), 12, "\"attempts\":\"0\"")},
      {"too large", std::string(5 * 1024 * 1024, ' ')},
      {"absurd end", StrictJson::dumpCompact(observationAt(3, 0, 1e300).toJson())},
      {"absurd start", StrictJson::dumpCompact(observationAt(4, -1e300, 0).toJson())},
      {"end in the distant future",
       StrictJson::dumpCompact(
           observationAt(5, 0, Date::distantFuture().secondsSinceReferenceDate()).toJson())},
      {"longer than a day", StrictJson::dumpCompact(observationAt(6, 0, 790000000).toJson())},
      {"ends before it starts", StrictJson::dumpCompact(observationAt(7, 10, 5).toJson())},
  };
  std::vector<std::string> setAside;
  for (const Case& bad : unreadable) {
    ActivityStore fresh(folder.path());
    writePlain(folder / "records" / "bad.json", bad.content);
    EXPECT_EQ(idsOf(fresh.observations()), std::vector{idNumber(1)}) << bad.what;
    EXPECT_FALSE(fs::exists(folder / "records" / "bad.json")) << bad.what;
    // Each goes aside under a name of its own, never over an earlier one, and is never read again.
    setAside.push_back(setAside.empty() ? "bad.json" : "bad.json." + std::to_string(setAside.size()));
    std::vector<std::string> expected = setAside;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder / "damaged"), expected) << bad.what;
    EXPECT_EQ(contentOf(folder / "damaged" / setAside.back()), bad.content) << bad.what;
    fresh.reconcileEpisodes(Date(100), true, Calendar::utc());
    EXPECT_EQ(fresh.episodes().size(), 1u) << bad.what;
  }
  EXPECT_EQ(modeOf(folder / "damaged"), 0700u);
  EXPECT_FALSE(fs::exists(folder / "records" / ".A.json-abc123.tmp"));
}

TEST_F(ActivityStoreTest, RefusesALinkInPlaceOfTheDamagedFolder) {
  TemporaryFolder elsewhere;
  fs::create_directory_symlink(elsewhere.path(), folder / "damaged");
  writePlain(folder / "records" / "bad.json", "{");
  EXPECT_EQ(fileFailureOf([&] { store.observations(); }), FileError::Code::fileWriteInvalidFileName);
  EXPECT_TRUE(fs::exists(folder / "records" / "bad.json"));
  EXPECT_TRUE(namesIn(elsewhere.path()).empty());
}

TEST_F(ActivityStoreTest, LoadsLargeFoldersWholeSettingAsideOnlyTheDamagedFile) {
  constexpr int count = 1500;  // enough to be read by several threads
  for (int n = 0; n < count; ++n) {
    const Observation observation = observationAt(n, n, n + 1);
    writePlain(recordOf(n), StrictJson::dumpCompact(observation.toJson()));
  }
  ActivityStore reopened(folder.path());
  const std::vector<Observation> loaded = withText(reopened);
  ASSERT_EQ(loaded.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(loaded.front(), observationAt(count - 1, count - 1, count));

  writePlain(recordOf(700), "[]");
  EXPECT_EQ(ActivityStore(folder.path()).observations().size(), static_cast<std::size_t>(count - 1));
  EXPECT_EQ(namesIn(folder / "damaged"), std::vector{recordOf(700).filename().string()});
}

// What goes aside is what the store looked at and found to be no record of its own. A file it
// could not read may be intact: that load fails and leaves the file where it is, and the next load
// reads it once it can.
TEST(ActivityStoreDamageTest, SetsAsideWhatIsNoRecordButFailsTheLoadOnAFileItCannotRead) {
  const Observation kept = observationAt(1, 0, 1);
  const Observation other = observationAt(2, 1, 2);
  const ActivityEpisode episode = episodeOf(2, {slice(2, 1, 2)});
  const auto unreadable = [](std::string content) {
    return [content](const fs::path& path) {
      writePlain(path, content);
      fs::permissions(path, fs::perms::none);
    };
  };
  struct Case {
    const char* what;
    bool isEpisode;
    std::function<void(const fs::path&)> make;
    bool setAside;
  };
  const Case cases[] = {
      {"a folder", false, [](const fs::path& path) { fs::create_directory(path); }, true},
      {"a pipe", false, [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, true},
      {"a link", true, [](const fs::path& path) { fs::create_symlink("elsewhere.json", path); }, true},
      {"a record it may not read", false, unreadable(StrictJson::dumpCompact(other.toJson())), false},
      {"an episode it may not read", true, unreadable(StrictJson::dumpCompact(episode.toJson())), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder folder;
    ActivityStore(folder.path()).save(kept);
    const fs::path entry = c.isEpisode ? folder / "episodes" / (episode.id.string() + ".json")
                                       : folder / "records" / (other.id.string() + ".json");
    c.make(entry);
    const std::exception_ptr failure = withoutPermissionOverride([&] {
      SCOPED_TRACE(c.what);
      ActivityStore store(folder.path());
      const auto load = [&] { c.isEpisode ? (void)store.episodes() : (void)store.observations(); };
      if (c.setAside) {
        load();
        EXPECT_EQ(withText(store), std::vector{kept});
        EXPECT_TRUE(store.episodes().empty());
        EXPECT_FALSE(Files::entryExists(entry));
        EXPECT_TRUE(Files::entryExists(folder / "damaged" / entry.filename()));
        return;
      }
      EXPECT_EQ(fileFailureOf(load), FileError::Code::fileReadNoPermission);
      EXPECT_TRUE(fs::exists(entry));
      EXPECT_FALSE(fs::exists(folder / "damaged"));
      fs::permissions(entry, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(store.observations().size(), c.isEpisode ? 1u : 2u);
      EXPECT_EQ(store.episodes().size(), c.isEpisode ? 1u : 0u);
    });
    EXPECT_FALSE(failure);
  }
}

TEST_F(ActivityStoreTest, KeepsTheRecordUnderItsOwnNameWhenTwoFilesHoldOneIdentifier) {
  Observation original = observationAt(1, 0, 1);
  store.save(original);
  Observation stray = original;
  stray.windowTitle = "stray copy";
  writePlain(folder / "records" / "0-stray.json", StrictJson::dumpCompact(stray.toJson()));

  ActivityStore reopened(folder.path());
  EXPECT_EQ(withText(reopened), std::vector{original});
}

// Without a file under the identifier's own name, the smallest name wins whatever the listing
// order, and the text is read back from that file; the next save writes the own name, which wins
// from then on.
TEST_F(ActivityStoreTest, KeepsTheSmallestNameWhenNoFileHoldsTheIdentifiersOwnName) {
  const Observation original = observationAt(1, 0, 1);
  std::vector<Observation> copies;
  for (const std::string name : {"b-stray", "a-stray", "c-stray"}) {
    Observation copy = original;
    copy.windowTitle = name;
    copy.text = "text of " + name;
    writePlain(folder / "records" / (name + ".json"), StrictJson::dumpCompact(copy.toJson()));
    copies.push_back(copy);
  }

  ActivityStore reopened(folder.path());
  EXPECT_EQ(withText(reopened), std::vector{copies[1]});

  reopened.save(original);
  EXPECT_EQ(withText(reopened), std::vector{original});
  ActivityStore again(folder.path());
  EXPECT_EQ(withText(again), std::vector{original});
}

// The screen text is most of a week's records and only a request reads it: the resident list
// leaves it in the records, and `withScreenText` reads it back.
TEST_F(ActivityStoreTest, TheListLeavesTheScreenTextInTheRecords) {
  const Observation captured = store.insertCapture(observationAt(1, 0, 15), std::nullopt);
  EXPECT_EQ(captured.text, "some text");
  Observation blank = observationAt(2, 15, 30);
  blank.text.clear();
  store.save(blank);

  ActivityStore reopened(folder.path());
  for (ActivityStore* opened : {&store, &reopened}) {
    const ObservationList listed = opened->observations();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].text, "");
    EXPECT_TRUE(listed[1].textInRecord);
    EXPECT_TRUE(listed[1].awaitsClassification());
    EXPECT_EQ(listed[0], blank);
    EXPECT_FALSE(listed[0].awaitsClassification());

    // Each stored identifier once, in the order asked; an unknown one left out.
    EXPECT_EQ(opened->withScreenText({idNumber(9), idNumber(1), idNumber(2), idNumber(1)}),
              (std::vector{captured, blank}));
  }
}

// Whatever rewrites a record from the resident list writes the text the record held, never the
// empty text of the list.
TEST_F(ActivityStoreTest, RewritingAListedRecordKeepsItsScreenText) {
  struct Case {
    const char* what;
    std::function<void(ActivityStore&, const Observation& listed)> rewrite;
  };
  const Case cases[] = {
      {"save", [](ActivityStore& s, const Observation& listed) { s.save(listed); }},
      {"updateProcessing",
       [](ActivityStore& s, Observation listed) {
         listed.classification = classificationNamed("m");
         ASSERT_TRUE(s.updateProcessing(listed));
       }},
      {"retryFailedClassifications",
       [](ActivityStore& s, const Observation&) { s.retryFailedClassifications(); }},
      {"reclassifyReview", [](ActivityStore& s, const Observation&) { s.reclassifyReview(); }},
      {"prune dropping its screenshot", [](ActivityStore& s, const Observation&) { s.prune(Date(0), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder local;
    Observation observation = observationAt(1, 0, 15);
    observation.failure = "refused";
    observation.classification =
        c.what == std::string("reclassifyReview") ? std::optional(classificationNamed("m")) : std::nullopt;
    {
      ActivityStore writer(local.path());
      writer.save(observation);
      writer.insertCapture(observationAt(2, 20, 35), "JPEG bytes");
    }
    // A store that only ever read the records, so its list is all it holds.
    ActivityStore reader(local.path());
    for (const Observation& listed : reader.observations()) {
      c.rewrite(reader, listed);
    }
    for (const fs::path& record : {local / "records" / (idNumber(1).string() + ".json"),
                                   local / "records" / (idNumber(2).string() + ".json")}) {
      EXPECT_EQ(Observation::fromJson(StrictJson::parse(contentOf(record))).text, "some text") << record;
    }
  }
}

// A week of answers with their probabilities would be most of what the list holds: it keeps what
// decides an observation's category and project, one copy for equal answers, and leaves the rest
// in the records, which rewrites from the list keep.
TEST_F(ActivityStoreTest, TheListKeepsWhatDecidesAClassificationAndRewritesKeepTheWholeOne) {
  const auto answered = [](int n, const std::string& model) {
    Observation observation = observationAt(n, n * 15, n * 15 + 15, TrackingDisposition::work);
    observation.classification = classificationNamed(model);
    observation.classification->category =
        ChoiceAnswer("design", {{"design", 0.875}, {"development", 0.125}}, 0.875);
    observation.classification->project = ChoiceAnswer("p-1", {{"p-1", 0.9}, {"none", 0.1}}, 0.9);
    observation.classification->projectSnapshot = WorkProject{"p-1", "Billing", "invoices"};
    observation.classification->inputTokens = 1800;
    observation.priorClassifications = std::vector{classificationNamed("earlier " + model)};
    return observation;
  };
  struct Case {
    const char* what;
    std::function<void(ActivityStore&, Observation listed)> rewrite;
    // What the record holds afterwards, from what it held.
    std::function<void(Observation&)> expect;
  };
  const Case cases[] = {
      {"saved as listed", [](ActivityStore& s, const Observation& listed) { s.save(listed); },
       [](Observation&) {}},
      {"saved with its classification removed",
       [](ActivityStore& s, Observation listed) {
         listed.classification.reset();
         s.save(listed);
       },
       [](Observation& o) { o.classification.reset(); }},
      {"given another answer",
       [](ActivityStore& s, Observation listed) {
         listed.classification = classificationNamed("new");
         ASSERT_TRUE(s.updateProcessing(listed));
       },
       [](Observation& o) { o.classification = classificationNamed("new"); }},
      {"prune dropping its screenshot", [](ActivityStore& s, const Observation&) { s.prune(Date(0), 0); },
       [](Observation& o) { o.screenshot.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder local;
    const Observation first = answered(1, "m");
    Observation second = answered(2, "other model");
    {
      ActivityStore writer(local.path());
      writer.save(first);
      second = writer.insertCapture(second, "JPEG bytes");
    }
    ActivityStore reader(local.path());
    const ObservationList listed = reader.observations();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed[0].classification.shares(listed[1].classification));
    for (const Observation& o : listed) {
      EXPECT_TRUE(o.classificationInRecord);
      ASSERT_TRUE(o.classification);
      EXPECT_EQ(*o.classification, Observation::residentForm(*first.classification));
      EXPECT_FALSE(o.priorClassifications);
      EXPECT_EQ(o.effectiveCategory(), first.effectiveCategory());
      EXPECT_EQ(o.effectiveProject({}), first.effectiveProject({}));
    }
    EXPECT_EQ(reader.withScreenText({idNumber(2), idNumber(1)}), (std::vector{second, first}));

    for (const Observation& o : listed) {
      c.rewrite(reader, o);
    }
    std::vector<Observation> expected = {second, first};
    for (Observation& o : expected) {
      c.expect(o);
    }
    EXPECT_EQ(withText(reader), expected);
    ActivityStore reopened(local.path());
    EXPECT_EQ(withText(reopened), expected);
  }
}

// Answers that decide differently never share one resident form, whether they were saved or read
// back: a project renamed between two answers keeps each answer's own name.
TEST_F(ActivityStoreTest, TheListSharesAClassificationOnlyBetweenAnswersThatDecideAlike) {
  const auto answered = [](int n, const std::function<void(Classification&)>& change) {
    Observation observation = observationAt(n, n * 15, n * 15 + 15, TrackingDisposition::work);
    Classification classification = classificationNamed("m");
    classification.project = ChoiceAnswer("p-1", {{"p-1", 1.0}}, 1.0);
    classification.projectSnapshot = WorkProject{"p-1", "Billing", "invoices"};
    change(classification);
    observation.classification = classification;
    return observation;
  };
  struct Case {
    const char* what;
    std::function<void(Classification&)> change;
  };
  const Case cases[] = {
      {"another category", [](Classification& c) { c.category.choice = "design"; }},
      {"another project identifier", [](Classification& c) { c.projectSnapshot->id = "p-2"; }},
      {"the project renamed", [](Classification& c) { c.projectSnapshot->name = "Invoicing"; }},
      {"another project context", [](Classification& c) { c.projectSnapshot->context = "receipts"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder local;
    const Observation first = answered(1, [](Classification&) {});
    const Observation second = answered(2, c.change);
    ActivityStore writer(local.path());
    writer.save(first);
    writer.save(second);
    ActivityStore reader(local.path());
    for (ActivityStore* listing : {&writer, &reader}) {
      const ObservationList listed = listing->observations();
      ASSERT_EQ(listed.size(), 2u);
      EXPECT_EQ(*listed[0].classification, Observation::residentForm(*second.classification));
      EXPECT_EQ(*listed[1].classification, Observation::residentForm(*first.classification));
    }
  }
}

// A record kept from a file that is not named after its identifier is read from that file.
TEST_F(ActivityStoreTest, ReadsTheScreenTextOfARecordKeptUnderAnotherName) {
  Observation stray = observationAt(1, 0, 15);
  stray.text = "stray text";
  writePlain(folder / "records" / "0-stray.json", StrictJson::dumpCompact(stray.toJson()));
  ActivityStore reopened(folder.path());
  EXPECT_EQ(reopened.withScreenText({idNumber(1)}), std::vector{stray});
}

TEST_F(ActivityStoreTest, InsertCaptureStoresTheScreenshotUnderTheObservationsIdentifier) {
  const Observation withImage = store.insertCapture(observationAt(1, 0, 15), "JPEG bytes");
  const std::string name = idNumber(1).string() + ".jpg";
  EXPECT_EQ(withImage.screenshot, name);
  EXPECT_EQ(contentOf(folder / "images" / name), "JPEG bytes");
  EXPECT_EQ(modeOf(folder / "images" / name), 0600u);

  Observation named = observationAt(2, 15, 30);
  named.screenshot = "kept.jpg";
  EXPECT_EQ(store.insertCapture(named, std::nullopt), named);
  EXPECT_EQ(withText(store), (std::vector{named, withImage}));
}

TEST_F(ActivityStoreTest, UpdateProcessingAppliesOnlyTheOutcomeUnderTheSameRevision) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> stored;
    std::optional<std::int64_t> incoming;
    bool applied;
  };
  const Case cases[] = {
      {"absent and 0", std::nullopt, 0, true}, {"0 and absent", 0, std::nullopt, true}, {"equal", 2, 2, true},
      {"older answer", 2, 1, false},           {"newer answer", 1, 2, false},
  };
  for (const Case& c : cases) {
    Observation stored = observationAt(1, 0, 10);
    stored.processingRevision = c.stored;
    stored.screenshot = "shot.jpg";
    stored.priorClassifications = std::vector{classificationNamed("prior")};
    store.save(stored);
    const std::string before = contentOf(recordOf(1));

    Observation incoming = observationAt(1, 3, 4);  // other times and texts are not taken over
    incoming.text = "changed";
    incoming.processingRevision = c.incoming;
    incoming.classification = classificationNamed("answer");
    incoming.disposition = TrackingDisposition::work;
    incoming.failure = "note";
    incoming.attempts = 3;
    incoming.nextAttempt = Date(99);

    EXPECT_EQ(store.updateProcessing(incoming), c.applied) << c.what;
    Observation expected = stored;
    if (c.applied) {
      expected.classification = incoming.classification;
      expected.disposition = incoming.disposition;
      expected.failure = incoming.failure;
      expected.attempts = 3;
      expected.nextAttempt = Date(99);
    } else {
      EXPECT_EQ(contentOf(recordOf(1)), before) << c.what;
    }
    EXPECT_EQ(withText(store), std::vector{expected}) << c.what;
    ActivityStore reopened(folder.path());
    EXPECT_EQ(withText(reopened), std::vector{expected}) << c.what;
  }
  EXPECT_FALSE(store.updateProcessing(observationAt(7, 0, 1)));
}

TEST_F(ActivityStoreTest, RetryFailedClassificationsResetsOnlyUnclassifiedFailuresWithoutCorrections) {
  Observation failed = observationAt(1, 0, 10, TrackingDisposition::excluded);
  failed.failure = "HTTP 500";
  failed.attempts = 5;
  failed.nextAttempt = Date(500);
  Observation corrected = failed;
  corrected.id = idNumber(2);
  corrected.corrections = std::vector{ActivityCorrection{}};
  Observation classified = failed;
  classified.id = idNumber(3);
  classified.classification = classificationNamed("m");
  Observation emptyCorrections = failed;
  emptyCorrections.id = idNumber(4);
  emptyCorrections.corrections.emplace();
  for (const Observation& o : {failed, corrected, classified, emptyCorrections}) {
    store.save(o);
  }

  store.retryFailedClassifications();

  for (const Observation& o : store.observations()) {
    const bool reset = o.id == idNumber(1) || o.id == idNumber(4);
    EXPECT_EQ(o.attempts, reset ? 0 : 5);
    EXPECT_EQ(o.failure.has_value(), !reset);
    EXPECT_EQ(o.nextAttempt.has_value(), !reset);
    EXPECT_EQ(o.disposition, TrackingDisposition::excluded);
  }
}

TEST_F(ActivityStoreTest, ReclassifyReviewKeepsEarlierClassificationsOldestFirst) {
  Observation review = observationAt(1, 0, 10);
  review.classification = classificationNamed("first");
  review.failure = "partial";
  review.attempts = 2;
  Observation corrected = review;
  corrected.id = idNumber(2);
  corrected.corrections = std::vector{ActivityCorrection{}};
  Observation unclassified = observationAt(3, 0, 10);
  Observation work = review;
  work.id = idNumber(4);
  work.disposition = TrackingDisposition::work;
  for (const Observation& o : {review, corrected, unclassified, work}) {
    store.save(o);
  }

  store.reclassifyReview();
  Observation answered;
  for (const Observation& o : store.observations()) {
    if (o.id == idNumber(1)) {
      answered = o;
    }
  }
  answered.classification = classificationNamed("second");
  ASSERT_TRUE(store.updateProcessing(answered));
  store.reclassifyReview();

  ActivityStore reopened(folder.path());
  for (const Observation& o : withText(reopened)) {
    if (o.id == idNumber(1)) {
      EXPECT_FALSE(o.classification);
      EXPECT_EQ(o.priorClassifications,
                (std::vector{classificationNamed("first"), classificationNamed("second")}));
      EXPECT_EQ(o.processingRevision, 2);
      EXPECT_EQ(o.attempts, 0);
      EXPECT_FALSE(o.failure);
      EXPECT_EQ(o.disposition, TrackingDisposition::review);
    } else {
      EXPECT_EQ(o, o.id == idNumber(2) ? corrected : o.id == idNumber(3) ? unclassified : work);
    }
  }
}

TEST(ActivityStoreFileNameTest, OnlyPlainFileNamesCountAsScreenshotNames) {
  for (const char* name : {"A.jpg", ".hidden", "..jpg", "a b"}) {
    EXPECT_TRUE(ActivityStore::isPlainFileName(name)) << name;
  }
  using namespace std::string_literals;
  for (const std::string& name : {""s, "."s, ".."s, "/"s, "../A.jpg"s, "a/"s, "/etc/passwd"s, "a\0b"s}) {
    EXPECT_FALSE(ActivityStore::isPlainFileName(name)) << name;
  }
}

TEST_F(ActivityStoreTest, RemovesOnlyARegularScreenshotFileInsideImages) {
  writePlain(folder / "images" / "A.jpg", "x");
  writePlain(folder / "outside.jpg", "x");
  fs::create_directory(folder / "images" / "folder.jpg");
  fs::create_symlink(folder / "outside.jpg", folder / "images" / "link.jpg");

  const auto remove = [&](std::optional<std::string> name) {
    Observation observation = observationAt(1, 0, 1);
    observation.screenshot = std::move(name);
    store.removeScreenshot(observation);
  };
  for (const char* name : {"../outside.jpg", "..", ".", "", "/", "folder.jpg", "link.jpg", "missing.jpg"}) {
    remove(name);
  }
  remove(std::nullopt);
  EXPECT_EQ(namesIn(folder / "images"), (std::vector<std::string>{"A.jpg", "folder.jpg", "link.jpg"}));
  EXPECT_TRUE(fs::exists(folder / "outside.jpg"));

  remove("A.jpg");
  EXPECT_FALSE(fs::exists(folder / "images" / "A.jpg"));
}

TEST_F(ActivityStoreTest, ConcurrentCallersAreServedOneAtATime) {
  std::vector<std::jthread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < 25; ++i) {
        store.save(observationAt(t * 100 + i, i, i + 1));
        (void)store.observations();
      }
    });
  }
  writers.clear();
  EXPECT_EQ(store.observations().size(), 100u);
  EXPECT_EQ(ActivityStore(folder.path()).observations().size(), 100u);
}

}  // namespace
}  // namespace tallyvane
