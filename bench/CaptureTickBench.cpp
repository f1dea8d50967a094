// One whole capture tick on a dense editor-like 1280x800 frame of about 2,000 known words:
// screenshot scaling, text recognition, reading order, redaction, JPEG and the store insert. The
// same frame goes through the `tesseract` command-line program's default run in the same
// process, so the two are compared on one machine under one load. Reported per case: wall time,
// CPU time (all threads, or the child process), peak or engine memory and word recall; a summary
// with the ratios follows the benchmark table.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchScreenImage.h"
#include "activity/Observation.h"
#include "app/capture/ScreenCapture.h"
#include "evidence/ScreenText.h"
#include "platform/ocr/TesseractRecognizer.h"
#include "store/ActivityStore.h"

extern char** environ;

namespace tallyvane {
namespace {

namespace fs = std::filesystem;

constexpr int frameWidth = 1280;
constexpr int frameHeight = 800;
constexpr int linePitch = 15;
constexpr int charactersPerLine = 150;

constexpr std::array<const char*, 120> vocabulary = {
    "the",    "of",     "and",    "to",      "in",     "is",     "that",   "for",     "it",     "as",
    "with",   "be",     "on",     "not",     "this",   "by",     "are",    "or",      "from",   "at",
    "which",  "an",     "but",    "all",     "can",    "has",    "was",    "one",     "its",    "may",
    "any",    "other",  "such",   "use",     "work",   "code",   "file",   "data",    "type",   "value",
    "return", "const",  "auto",   "void",    "class",  "struct", "public", "private", "static", "inline",
    "string", "vector", "map",    "list",    "size",   "count",  "index",  "begin",   "end",    "first",
    "last",   "next",   "error",  "result",  "window", "screen", "text",   "line",    "image",  "pixel",
    "width",  "height", "store",  "record",  "event",  "timer",  "clock",  "query",   "answer", "token",
    "buffer", "stream", "thread", "lock",    "queue",  "task",   "state",  "model",   "view",   "label",
    "title",  "name",   "path",   "folder",  "entry",  "table",  "row",    "column",  "cell",   "field",
    "form",   "check",  "test",   "case",    "build",  "make",   "link",   "target",  "source", "header",
    "module", "config", "option", "default", "local",  "global", "remote", "server",  "client", "request",
};

struct Frame {
  QImage image;
  std::vector<std::string> words;
};

// An editor-like page: monospace lines of words, a little indentation, light background.
Frame renderFrame(unsigned seed) {
  Frame frame{QImage(frameWidth, frameHeight, QImage::Format_RGB32), {}};
  frame.image.fill(QColor(0xFA, 0xFA, 0xF7));
  QPainter painter(&frame.image);
  QFont font("DejaVu Sans Mono");
  font.setPixelSize(13);
  painter.setFont(font);
  painter.setPen(QColor(0x20, 0x20, 0x20));
  std::mt19937 random(seed);
  for (int row = 0; row * linePitch + 12 < frameHeight; ++row) {
    const int indent = static_cast<int>(random() % 4) * 2;
    std::string line(static_cast<std::size_t>(indent), ' ');
    while (true) {
      const char* word = vocabulary[random() % vocabulary.size()];
      if (line.size() + std::strlen(word) + 1 > charactersPerLine) {
        break;
      }
      line += word;
      line += ' ';
      frame.words.emplace_back(word);
    }
    painter.drawText(4, row * linePitch + 12, QString::fromStdString(line));
  }
  return frame;
}

std::map<std::string, int> wordCounts(const std::string& text) {
  std::map<std::string, int> counts;
  std::string word;
  const auto flush = [&] {
    if (!word.empty()) {
      ++counts[word];
      word.clear();
    }
  };
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      flush();
    }
  }
  flush();
  return counts;
}

double recall(const std::vector<std::string>& known, const std::string& text) {
  std::map<std::string, int> expected;
  for (const std::string& word : known) {
    ++expected[word];
  }
  const std::map<std::string, int> found = wordCounts(text);
  int hits = 0;
  for (const auto& [word, count] : expected) {
    const auto at = found.find(word);
    hits += at == found.end() ? 0 : std::min(count, at->second);
  }
  return known.empty() ? 1.0 : static_cast<double>(hits) / static_cast<double>(known.size());
}

double seconds(const timeval& value) {
  return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
}

double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double residentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
  }
  return 0;
}

struct Figures {
  double wall = 0;
  double cpu = 0;
  double recall = 0;
  double memoryMiB = 0;
};
std::map<std::string, Figures> figures;

fs::path scratch() {
  static const fs::path path = [] {
    const fs::path made = fs::temp_directory_path() / ("tallyvane-tick-bench-" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return path;
}

// The capture tick after the screenshot: scale, recognise, order, redact, encode, store.
class Tick {
 public:
  Tick() : store_(scratch() / "store") {}

  std::string run(const QImage& screenshot) {
    const ScreenCapture::PixelSize size = ScreenCapture::pixelSize(screenshot.width(), screenshot.height());
    const ScreenImage image = bench::toScreenImage(
        screenshot.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    std::string text = ScreenText::recognize(recognizer_, image);
    const std::string jpeg = ScreenCapture::encodeJpeg(image);
    const Date now(800000000 + static_cast<double>(++count_) * 15);
    store_.insertCapture(Observation::make(now, now + 15, "Editor", "org.example.Editor", "main.cpp", text,
                                           std::nullopt, TrackingDisposition::review),
                         jpeg);
    return text;
  }

  TesseractRecognizer& recognizer() { return recognizer_; }

 private:
  TesseractRecognizer recognizer_;
  ActivityStore store_;
  int count_ = 0;
};

void recordTick(benchmark::State& state, const std::string& name, bool changing) {
  Tick tick;
  const double baseline = residentMiB();
  Frame frame = renderFrame(1);
  std::string text = tick.run(frame.image);  // engines made, bands seen once
  const double engines = residentMiB() - baseline;
  double cpu = 0;
  double wall = 0;
  double recallSum = 0;
  unsigned seed = 1;
  for (auto _ : state) {
    if (changing) {
      state.PauseTiming();
      frame = renderFrame(++seed);
      state.ResumeTiming();
    }
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    text = tick.run(frame.image);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += cpuSeconds(RUSAGE_SELF) - cpuBefore;
    recallSum += recall(frame.words, text);
  }
  const auto n = static_cast<double>(state.iterations());
  figures[name] = {wall / n, cpu / n, recallSum / n, engines};
  state.counters["cpu_s"] = cpu / n;
  state.counters["recall"] = recallSum / n;
  state.counters["engines_MiB"] = engines;
  state.counters["words"] = static_cast<double>(frame.words.size());
}

void BM_CaptureTickChangedWindow(benchmark::State& state) {
  recordTick(state, "tick, changed window", true);
}
void BM_CaptureTickSteadyWindow(benchmark::State& state) {
  recordTick(state, "tick, unchanged window", false);
}

void BM_TesseractCommandLine(benchmark::State& state) {
  const Frame frame = renderFrame(2);
  const fs::path page = scratch() / "page.png";
  frame.image.save(QString::fromStdString(page.string()), "PNG");
  const fs::path out = scratch() / "out";
  double cpu = 0;
  double wall = 0;
  double recallSum = 0;
  for (auto _ : state) {
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    std::string program = "tesseract";
    std::string input = page.string();
    std::string output = out.string();
    char* arguments[] = {program.data(), input.data(), output.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawnp(&child, "tesseract", &actions, nullptr, arguments, environ) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      state.SkipWithError("the tesseract program is not installed");
      return;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(child, &status, 0);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    std::ifstream result(out.string() + ".txt");
    std::stringstream text;
    text << result.rdbuf();
    recallSum += recall(frame.words, text.str());
  }
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  const auto n = static_cast<double>(state.iterations());
  figures["tesseract command line"] = {wall / n, cpu / n, recallSum / n,
                                       static_cast<double>(children.ru_maxrss) / 1024.0};
  state.counters["cpu_s"] = cpu / n;
  state.counters["recall"] = recallSum / n;
  state.counters["peak_MiB"] = static_cast<double>(children.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_TesseractCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CaptureTickChangedWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CaptureTickSteadyWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void printSummary() {
  std::printf("\n%-24s %10s %10s %10s %12s\n", "case", "wall s", "cpu s", "recall", "memory MiB");
  for (const auto& [name, figure] : figures) {
    std::printf("%-24s %10.3f %10.3f %10.4f %12.1f\n", name.c_str(), figure.wall, figure.cpu, figure.recall,
                figure.memoryMiB);
  }
  const auto cli = figures.find("tesseract command line");
  const auto changed = figures.find("tick, changed window");
  const auto steady = figures.find("tick, unchanged window");
  if (cli != figures.end() && changed != figures.end()) {
    std::printf("changed tick wall / command line wall: %.3f (goal at most 0.25)\n",
                changed->second.wall / cli->second.wall);
    std::printf("changed tick recall - command line recall: %+.4f (goal at least 0)\n",
                changed->second.recall - cli->second.recall);
  }
  if (changed != figures.end() && steady != figures.end()) {
    std::printf("unchanged tick cpu / changed tick cpu: %.3f (goal under 0.05)\n",
                steady->second.cpu / changed->second.cpu);
  }
  std::printf("(memory: the command line's peak resident size; for ticks, the engines' resident size)\n");
}

}  // namespace
}  // namespace tallyvane

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tallyvane::printSummary();
  std::filesystem::remove_all(tallyvane::scratch());
  return 0;
}
