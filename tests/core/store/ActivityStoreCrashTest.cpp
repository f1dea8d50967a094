#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "store/ActivityStore.h"
#include "support/TemporaryFolder.h"

namespace tallyvane {
namespace {

using namespace tallyvane::testing;

constexpr int slots = 16;

struct Report {
  std::uint64_t slot;
  std::uint64_t sequence;
};

// Replaces records (and now and then a screenshot and the episodes) as fast as it can, and
// reports each save through `out` once it has returned. Never returns.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& root, std::uint64_t firstSequence,
                                   const Calendar& calendar, int out) {
  try {
    ActivityStore store(root);
    for (std::uint64_t sequence = firstSequence;; ++sequence) {
      const int slot = static_cast<int>(sequence % slots);
      Observation observation = observationAt(slot, slot * 15.0, slot * 15.0 + 15);
      observation.attempts = static_cast<std::int64_t>(sequence);
      observation.text = std::string(sequence % 3000, 'x');  // files of changing size
      if (sequence % 5 == 0) {
        store.insertCapture(observation, std::string(sequence % 7000, 'j'));
      } else {
        store.save(observation);
      }
      const Report report{static_cast<std::uint64_t>(slot), sequence};
      if (::write(out, &report, sizeof report) != sizeof report) {
        ::_exit(2);
      }
      if (sequence % 8 == 0) {
        store.reconcileEpisodes(Date(slots * 15.0), false, calendar);
      }
    }
  } catch (...) {
    ::_exit(1);
  }
}

// A killed process loses nothing the kernel already has, so memory-backed files show the same
// outcome as a disk, without the disk's slow flushes.
std::filesystem::path memoryBackedFolder() {
  std::error_code error;
  return std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                          : std::filesystem::temp_directory_path();
}

// Several writers, each with its own store, are killed at random moments, round after round;
// after each kill the store must read whole and hold every save the writer saw finish.
TEST(ActivityStoreCrashTest, EveryFinishedWriteSurvivesAKillAtAnyMoment) {
  constexpr std::size_t writersAtOnce = 8;
  constexpr std::uint64_t rounds = 25;
  TemporaryFolder folder(memoryBackedFolder());
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
  // Loaded once here: every writer inherits the parsed time zone database.
  const Calendar utc = Calendar::utc();

  struct Writer {
    std::filesystem::path root;
    std::map<std::uint64_t, std::uint64_t> finished;  // slot -> latest reported sequence
    pid_t pid = -1;
    int pipe = -1;
    int delay = 0;
  };
  std::vector<Writer> writers(writersAtOnce);
  for (std::size_t w = 0; w < writersAtOnce; ++w) {
    writers[w].root = folder / ("store-" + std::to_string(w));
  }
  const auto readReport = [](Writer& writer, bool wait) {
    Report report{};
    if (::read(writer.pipe, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) {
      EXPECT_FALSE(wait) << "the writer never finished a write";
      return false;
    }
    writer.finished[report.slot] = report.sequence;
    return true;
  };

  for (std::uint64_t round = 0; round < rounds; ++round) {
    for (std::size_t w = 0; w < writersAtOnce; ++w) {
      int pipeEnds[2];
      ASSERT_EQ(::pipe(pipeEnds), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(pipeEnds[0]);
        writeUntilKilled(writers[w].root, (round << 32) + round * writersAtOnce + w, utc, pipeEnds[1]);
      }
      ::close(pipeEnds[1]);
      writers[w].pid = child;
      writers[w].pipe = pipeEnds[0];
      writers[w].delay = delayMicroseconds(random);
    }
    // Let every writer get going (start-up is slow under the sanitizers), then kill each at its
    // own random moment.
    for (Writer& writer : writers) {
      readReport(writer, true);
    }
    std::vector<Writer*> byDelay;
    for (Writer& writer : writers) {
      byDelay.push_back(&writer);
    }
    std::sort(byDelay.begin(), byDelay.end(), [](Writer* a, Writer* b) { return a->delay < b->delay; });
    const auto start = std::chrono::steady_clock::now();
    for (Writer* writer : byDelay) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(writer->delay));
      ::kill(writer->pid, SIGKILL);
    }

    for (Writer& writer : writers) {
      int status = 0;
      ASSERT_EQ(::waitpid(writer.pid, &status, 0), writer.pid);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);
      while (readReport(writer, false)) {
      }
      ::close(writer.pipe);

      ActivityStore reopened(writer.root);
      std::map<std::uint64_t, std::uint64_t> stored;
      for (const Observation& observation : reopened.observations()) {
        stored[observation.id.bytes()[15]] = static_cast<std::uint64_t>(observation.attempts);
        if (observation.screenshot) {
          EXPECT_NO_THROW(AtomicFile::readFile(writer.root / "images" / *observation.screenshot, 1 << 20));
        }
      }
      for (const auto& [slot, sequence] : writer.finished) {
        ASSERT_GE(stored[slot], sequence) << "round " << round << ", slot " << slot;
      }
      ASSERT_NO_THROW(reopened.episodes()) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace tallyvane
