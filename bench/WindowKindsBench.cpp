// The capture's cost on windows of the kinds people read: an editor with a gutter and a sidebar
// (light and dark), a terminal, a spreadsheet with grid lines, a chat window, a document, a dialog
// and a small window, each drawn here with the text it holds known word for word. For every kind,
// in one run on one machine:
//   - the `tesseract` command line (OMP_THREAD_LIMIT=1) on the window's pixels: wall, CPU, recall;
//   - a changed tick of the capture (the window's pixels taken, scaled, read): wall, CPU, recall;
//   - an unchanged tick (the same window again): CPU, and its share of a changed tick's;
//   - for the editors and the chat, a tick after only part of the window changed (two words typed
//     on the cursor's line, a new message that moves the conversation up): wall, CPU, recall.
// On an X display (bench/window-kinds/run starts a private one) each window is shown and taken
// through the X11 capture platform, as the application takes it; without one the tick starts
// from the drawn pixels. With --minutes, the process's private memory follows: before reading,
// after a minute of reading changing windows, and after a minute of one window left unchanged,
// read at the application's pace of one tick per 15 s.
//
// With --show SECONDS it measures nothing and only shows the windows, for the application itself to
// read (bench/window-kinds/app-memory): a new kind every 15 s for SECONDS, then the last one
// unchanged until it is ended. With --serve it shows what its standard input asks for, one line
// "SEED KIND" at a time, and answers "shown" once the window holds it (bench/window-kinds/app-ticks).
//
//   bench_WindowKindsBench [--minutes] [--kind NAME] | --show SECONDS | --serve
//   TALLYVANE_BENCH_ENGINES, TALLYVANE_BENCH_TILES: the recognizer's engines and tiles per engine;
//   TALLYVANE_BENCH_FRAMES=folder: keep each kind's first measured window there as PNG.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBackingStore>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchScreenImage.h"
#include "app/capture/ScreenCapture.h"
#include "evidence/ScreenText.h"
#include "platform/ocr/TesseractRecognizer.h"
#include "platform/x11/X11CapturePlatform.h"

extern char** environ;

namespace tallyvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::array<const char*, 96> vocabulary = {
    "the",     "of",       "and",     "to",      "in",       "is",      "that",   "for",     "with",
    "from",    "return",   "const",   "auto",    "void",     "class",   "struct", "public",  "static",
    "string",  "vector",   "size",    "count",   "index",    "begin",   "end",    "first",   "last",
    "next",    "error",    "result",  "window",  "screen",   "text",    "line",   "image",   "pixel",
    "width",   "height",   "store",   "record",  "event",    "timer",   "clock",  "query",   "answer",
    "token",   "buffer",   "stream",  "thread",  "lock",     "queue",   "task",   "state",   "model",
    "view",    "label",    "title",   "name",    "path",     "folder",  "entry",  "table",   "row",
    "column",  "cell",     "field",   "form",    "check",    "test",    "case",   "build",   "make",
    "link",    "target",   "source",  "header",  "module",   "config",  "option", "default", "meeting",
    "invoice", "budget",   "project", "release", "schedule", "morning", "report", "summary", "draft",
    "review",  "deadline", "client",  "server",  "request",  "update",
};

// A window's picture and the words drawn in it.
struct Frame {
  QImage image;
  std::vector<std::string> words;
};

void addWords(std::vector<std::string>& words, const QString& text) {
  std::string word;
  for (const char c : text.toStdString()) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) {
    words.push_back(word);
  }
}

// Draws text and remembers its words.
class Canvas {
 public:
  Canvas(int width, int height, QColor background) : frame_{QImage(width, height, QImage::Format_RGB32), {}} {
    frame_.image.fill(background);
    painter_ = std::make_unique<QPainter>(&frame_.image);
  }
  QPainter& painter() { return *painter_; }
  void font(const char* family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    painter_->setFont(font);
  }
  void text(int x, int y, const QString& text, QColor colour) {
    painter_->setPen(colour);
    painter_->drawText(x, y, text);
    addWords(frame_.words, text);
  }
  void rightText(int right, int y, const QString& text, QColor colour) {
    const int width = QFontMetrics(painter_->font()).horizontalAdvance(text);
    this->text(right - width, y, text, colour);
  }
  void fill(int x, int y, int w, int h, QColor colour) { painter_->fillRect(x, y, w, h, colour); }
  void line(int x1, int y1, int x2, int y2, QColor colour) {
    painter_->setPen(colour);
    painter_->drawLine(x1, y1, x2, y2);
  }
  Frame finish() {
    painter_.reset();
    return std::move(frame_);
  }

 private:
  Frame frame_;
  std::unique_ptr<QPainter> painter_;
};

class Words {
 public:
  explicit Words(unsigned seed) : random_(seed) {}
  QString phrase(std::size_t count) {
    QString result;
    for (std::size_t index = 0; index < count; ++index) {
      if (index > 0) {
        result += ' ';
      }
      result += vocabulary[random_() % vocabulary.size()];
    }
    return result;
  }
  int number(int below) { return static_cast<int>(random_() % static_cast<unsigned>(below)); }

 private:
  std::mt19937 random_;
};

// `typed` words more on the cursor's line, as after typing them.
Frame editor(unsigned seed, bool dark, int typed = 0) {
  const QColor page = dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
  const QColor ink = dark ? QColor(0xD4, 0xD4, 0xD4) : QColor(0x24, 0x29, 0x2E);
  const QColor side = dark ? QColor(0x25, 0x25, 0x26) : QColor(0xF3, 0xF3, 0xF3);
  const QColor muted = dark ? QColor(0x85, 0x85, 0x85) : QColor(0x6E, 0x76, 0x81);
  Canvas canvas(1280, 800, page);
  Words words(seed);
  canvas.fill(0, 0, 1280, 32, dark ? QColor(0x2D, 0x2D, 0x2D) : QColor(0xEC, 0xEC, 0xEC));
  canvas.font("DejaVu Sans", 13);
  canvas.text(260, 21, "main.cpp", ink);
  canvas.text(380, 21, "notes.md", muted);
  canvas.fill(0, 32, 240, 746, side);
  canvas.line(240, 32, 240, 778, dark ? QColor(0x3C, 0x3C, 0x3C) : QColor(0xD0, 0xD0, 0xD0));
  for (int row = 0; row < 26; ++row) {
    canvas.text(18 + (row % 3) * 12, 58 + row * 24, words.phrase(1) + "_" + words.phrase(1) + ".cpp", ink);
  }
  canvas.font("DejaVu Sans Mono", 13);
  const int selected = words.number(40);
  for (int row = 0; row < 41; ++row) {
    const int y = 52 + row * 18;
    if (row == selected) {
      canvas.fill(296, y - 13, 970, 18, dark ? QColor(0x26, 0x4F, 0x78) : QColor(0xAD, 0xD6, 0xFF));
    }
    canvas.rightText(284, y, QString::number(row + 1), muted);
    QString code = words.phrase(3 + static_cast<std::size_t>(words.number(9)));
    if (row == selected && typed > 0) {
      code += " " + Words(seed + 1000).phrase(static_cast<std::size_t>(typed));
    }
    canvas.text(300 + words.number(4) * 16, y, code, ink);
  }
  canvas.fill(1266, 32, 14, 746, dark ? QColor(0x2A, 0x2A, 0x2A) : QColor(0xE8, 0xE8, 0xE8));
  canvas.fill(1268, 120, 10, 180, dark ? QColor(0x4F, 0x4F, 0x4F) : QColor(0xC1, 0xC1, 0xC1));
  canvas.fill(0, 778, 1280, 22, QColor(0x00, 0x7A, 0xCC));
  canvas.font("DejaVu Sans", 12);
  canvas.text(12, 794,
              "Ln " + QString::number(selected + 1) + " Col " + QString::number(4 + 7 * typed) + " UTF-8 " +
                  words.phrase(2),
              Qt::white);
  return canvas.finish();
}

Frame terminal(unsigned seed) {
  Canvas canvas(900, 560, QColor(0x1E, 0x1E, 0x1E));
  Words words(seed);
  canvas.font("DejaVu Sans Mono", 14);
  for (int row = 0; row < 30; ++row) {
    const int y = 20 + row * 18;
    if (row % 5 == 0) {
      canvas.text(8, y, "user@desk:~/" + words.phrase(1) + "$ make " + words.phrase(1),
                  QColor(0x8A, 0xE2, 0x34));
    } else {
      canvas.text(8, y, words.phrase(2 + static_cast<std::size_t>(words.number(8))),
                  QColor(0xE0, 0xE0, 0xE0));
    }
  }
  return canvas.finish();
}

Frame spreadsheet(unsigned seed) {
  Canvas canvas(1280, 800, Qt::white);
  Words words(seed);
  const QColor grid(0xD4, 0xD4, 0xD4);
  canvas.fill(0, 0, 1280, 24, QColor(0xF2, 0xF2, 0xF2));
  canvas.fill(0, 0, 44, 800, QColor(0xF2, 0xF2, 0xF2));
  canvas.font("DejaVu Sans", 12);
  for (int column = 0; column < 14; ++column) {
    const int x = 44 + column * 88;
    canvas.line(x, 0, x, 800, grid);
    canvas.text(x + 40, 17, QString(QChar('A' + column)), QColor(0x44, 0x44, 0x44));
  }
  for (int row = 0; row < 32; ++row) {
    const int y = 24 + row * 24;
    canvas.line(0, y, 1280, y, grid);
    canvas.rightText(38, y + 17, QString::number(row + 1), QColor(0x44, 0x44, 0x44));
    for (int column = 0; column < 14; ++column) {
      const int x = 44 + column * 88;
      if (column == 0) {
        canvas.text(x + 4, y + 17, words.phrase(1), Qt::black);
      } else if (words.number(5) != 0) {
        canvas.rightText(x + 84, y + 17, QString::number(words.number(99999)), Qt::black);
      }
    }
  }
  return canvas.finish();
}

// After `arrived` new messages the conversation has moved up by as many.
Frame chat(unsigned seed, int arrived = 0) {
  Canvas canvas(1000, 720, Qt::white);
  Words words(seed);
  canvas.fill(0, 0, 260, 720, QColor(0xF0, 0xF0, 0xF5));
  canvas.line(260, 0, 260, 720, QColor(0xD8, 0xD8, 0xDE));
  canvas.painter().setRenderHint(QPainter::Antialiasing);
  for (int row = 0; row < 11; ++row) {
    const int y = 14 + row * 62;
    canvas.painter().setBrush(QColor(0x9A, 0xA5, 0xB8));
    canvas.painter().setPen(Qt::NoPen);
    canvas.painter().drawEllipse(12, y, 36, 36);
    canvas.font("DejaVu Sans", 14, true);
    canvas.text(58, y + 15, words.phrase(2), QColor(0x1C, 0x1C, 0x1E));
    canvas.font("DejaVu Sans", 12);
    canvas.text(58, y + 34, words.phrase(3), QColor(0x6E, 0x6E, 0x73));
  }
  canvas.font("DejaVu Sans", 14);
  int y = 20;
  for (int message = 0; y < 610; ++message) {
    const bool mine = message % 3 == 1;
    const QString text = words.phrase(3 + static_cast<std::size_t>(words.number(5)));
    if (message < arrived) {
      continue;
    }
    const int width = QFontMetrics(canvas.painter().font()).horizontalAdvance(text) + 28;
    const int x = mine ? 980 - width : 280;
    canvas.painter().setPen(Qt::NoPen);
    canvas.painter().setBrush(mine ? QColor(0x0B, 0x84, 0xFF) : QColor(0xE9, 0xE9, 0xEB));
    canvas.painter().drawRoundedRect(x, y, width, 34, 16, 16);
    canvas.text(x + 14, y + 22, text, mine ? Qt::white : QColor(0x1C, 0x1C, 0x1E));
    y += 46;
  }
  canvas.painter().setBrush(Qt::NoBrush);
  canvas.painter().setPen(QColor(0xC8, 0xC8, 0xCC));
  canvas.painter().drawRoundedRect(280, 660, 700, 40, 18, 18);
  canvas.text(300, 686, "Type a message", QColor(0x8E, 0x8E, 0x93));
  return canvas.finish();
}

Frame document(unsigned seed) {
  Canvas canvas(1000, 800, QColor(0xF7, 0xF7, 0xF7));
  Words words(seed);
  canvas.fill(100, 0, 800, 800, Qt::white);
  canvas.font("DejaVu Serif", 26, true);
  canvas.text(150, 70, words.phrase(3), Qt::black);
  canvas.font("DejaVu Serif", 16);
  int y = 120;
  for (int paragraph = 0; paragraph < 5; ++paragraph) {
    for (int line = 0; line < 5 && y < 770; ++line) {
      canvas.text(150, y, words.phrase(8 + static_cast<std::size_t>(words.number(3))),
                  QColor(0x20, 0x20, 0x20));
      y += 24;
    }
    y += 18;
  }
  return canvas.finish();
}

// The small kinds change every word with the seed, their buttons' too, as another dialog would:
// a label left in place would keep its tile's reading and leave a changed tick less to read.
constexpr std::array<std::array<const char*, 3>, 5> dialogWords = {{
    {"Save", "Cancel", "Save"},
    {"Close", "Discard", "Keep"},
    {"Send", "Later", "Send"},
    {"Delete", "Back", "Delete"},
    {"Export", "Stop", "Export"},
}};

Frame dialog(unsigned seed) {
  const auto& labels = dialogWords[seed % dialogWords.size()];
  Canvas canvas(460, 200, QColor(0xEF, 0xEF, 0xEF));
  Words words(seed);
  canvas.font("DejaVu Sans", 14, true);
  canvas.text(24, 36, QString(labels[0]) + " " + words.phrase(2) + "?", Qt::black);
  canvas.font("DejaVu Sans", 13);
  canvas.text(24, 70, words.phrase(6), QColor(0x30, 0x30, 0x30));
  canvas.text(24, 92, words.phrase(5), QColor(0x30, 0x30, 0x30));
  for (const auto& [x, label] : {std::pair{200, labels[1]}, std::pair{330, labels[2]}}) {
    canvas.painter().setPen(QColor(0xA0, 0xA0, 0xA0));
    canvas.painter().setBrush(Qt::white);
    canvas.painter().drawRect(x, 140, 110, 32);
    canvas.text(x + 28, 161, label, Qt::black);
  }
  return canvas.finish();
}

constexpr std::array<std::array<const char*, 2>, 5> smallWords = {{
    {"Rename", "OK"},
    {"Move", "Apply"},
    {"Copy", "Done"},
    {"Open", "Go"},
    {"Find", "Next"},
}};

Frame small(unsigned seed) {
  const auto& labels = smallWords[seed % smallWords.size()];
  Canvas canvas(300, 140, QColor(0xEF, 0xEF, 0xEF));
  Words words(seed);
  canvas.font("DejaVu Sans", 12);
  canvas.text(14, 28, QString(labels[0]) + " " + words.phrase(1), Qt::black);
  canvas.painter().setPen(QColor(0x90, 0x90, 0x90));
  canvas.painter().setBrush(Qt::white);
  canvas.painter().drawRect(14, 44, 270, 28);
  canvas.text(22, 63, words.phrase(2), Qt::black);
  canvas.text(190, 118, labels[1], Qt::black);
  return canvas.finish();
}

struct Kind {
  const char* name;
  std::function<Frame(unsigned)> draw;
  // The same window with only part of it changed, where the kind has such a change.
  std::function<Frame(unsigned)> partlyChanged = nullptr;
};

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = {
      {"editor", [](unsigned seed) { return editor(seed, false); },
       [](unsigned seed) { return editor(seed, false, 2); }},
      {"dark editor", [](unsigned seed) { return editor(seed, true); },
       [](unsigned seed) { return editor(seed, true, 2); }},
      {"terminal", terminal},
      {"spreadsheet", spreadsheet},
      {"chat", [](unsigned seed) { return chat(seed); }, [](unsigned seed) { return chat(seed, 1); }},
      {"document", document},
      {"dialog", dialog},
      {"small window", small},
  };
  return all;
}

// ---- measuring -------------------------------------------------------------------------------

double recall(const std::vector<std::string>& known, const std::string& text) {
  std::map<std::string, int> expected;
  for (const std::string& word : known) {
    ++expected[word];
  }
  std::vector<std::string> read;
  addWords(read, QString::fromStdString(text));
  std::map<std::string, int> found;
  for (const std::string& word : read) {
    ++found[word];
  }
  int hits = 0;
  for (const auto& [word, count] : expected) {
    const auto at = found.find(word);
    hits += at == found.end() ? 0 : std::min(count, at->second);
  }
  return known.empty() ? 1.0 : static_cast<double>(hits) / static_cast<double>(known.size());
}

double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& value) {
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Private memory (clean and dirty pages no other process maps), MiB.
double privateMiB() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string line;
  double kib = 0;
  while (std::getline(rollup, line)) {
    if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) {
      kib += std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    }
  }
  return kib / 1024.0;
}

struct Sample {
  double wall = 0;
  double cpu = 0;
  double recall = 0;
};

Sample commandLine(const Frame& frame, const fs::path& scratch) {
  const fs::path page = scratch / "page.png";
  frame.image.save(QString::fromStdString(page.string()), "PNG");
  const fs::path out = scratch / "out";
  std::string program = "tesseract";
  std::string input = page.string();
  std::string output = out.string();
  char* arguments[] = {program.data(), input.data(), output.data(), nullptr};
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "OMP_THREAD_LIMIT=", 17) != 0) {
      variables.emplace_back(*variable);
    }
  }
  variables.emplace_back("OMP_THREAD_LIMIT=1");
  std::vector<char*> environment;
  for (std::string& variable : variables) {
    environment.push_back(variable.data());
  }
  environment.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
  const auto start = Clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, "tesseract", &actions, nullptr, arguments, environment.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    std::fprintf(stderr, "the tesseract program is not installed\n");
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(child, &status, 0);
  Sample sample;
  sample.wall = std::chrono::duration<double>(Clock::now() - start).count();
  sample.cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
  std::ifstream result(out.string() + ".txt");
  std::stringstream text;
  text << result.rdbuf();
  sample.recall = recall(frame.words, text.str());
  return sample;
}

// A window on the display showing a frame, undecorated in the screen's corner: the largest frames
// are as large as the test screen, and a title bar would make the window manager shorten the
// window, so the capture would miss the lines the command line reads.
class FrameWindow : public QRasterWindow {
 public:
  FrameWindow() {
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    setPosition(0, 0);
  }
  void show(const QImage& image) {
    image_ = image;
    painted_ = false;
    resize(image.width(), image.height());
    if (!isVisible()) {
      QRasterWindow::show();
    }
    update();
    for (int turn = 0; turn < 400 && !painted_; ++turn) {
      QGuiApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Give the server the moment it needs to take the new pixels from the other connection.
    for (int turn = 0; turn < 5; ++turn) {
      QGuiApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
    painted_ = true;
  }

 private:
  QImage image_;
  bool painted_ = false;
};

// One capture tick as the application runs it from the screenshot on.
class Capture {
 public:
  Capture() {
    TesseractRecognizer::Options options;
    if (const char* engines = std::getenv("TALLYVANE_BENCH_ENGINES")) {
      options.engines = static_cast<std::size_t>(std::atoi(engines));
    }
    if (const char* tiles = std::getenv("TALLYVANE_BENCH_TILES")) {
      options.tilesPerEngine = static_cast<std::size_t>(std::atoi(tiles));
    }
    recognizer_ = std::make_unique<TesseractRecognizer>(options);
    if (std::getenv("DISPLAY") != nullptr && QGuiApplication::platformName() == "xcb") {
      platform_ = std::make_unique<X11CapturePlatform>();
      window_ = std::make_unique<FrameWindow>();
    }
  }

  bool onDisplay() const { return platform_ != nullptr; }
  // The engines the recognizer runs: those asked for, at most one per core the bench may run on.
  std::size_t engines() { return recognizer_->engineCount(); }

  // Puts the frame where the next tick reads it.
  void present(const Frame& frame) {
    frame_ = &frame;
    if (window_) {
      window_->show(frame.image);
    }
  }

  std::string tick() {
    const ScreenCapture::PixelSize size =
        ScreenCapture::pixelSize(frame_->image.width(), frame_->image.height());
    ScreenImage image;
    if (platform_) {
      image = platform_->screenshot(static_cast<std::uint32_t>(window_->winId()), size.width, size.height);
    } else {
      image = bench::toScreenImage(
          frame_->image.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return ScreenText::recognize(*recognizer_, image);
  }

  Sample measuredTick() {
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const auto start = Clock::now();
    const std::string text = tick();
    Sample sample;
    sample.wall = std::chrono::duration<double>(Clock::now() - start).count();
    sample.cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    sample.recall = recall(frame_->words, text);
    return sample;
  }

 private:
  std::unique_ptr<TesseractRecognizer> recognizer_;
  std::unique_ptr<X11CapturePlatform> platform_;
  std::unique_ptr<FrameWindow> window_;
  const Frame* frame_ = nullptr;
};

struct Row {
  std::string kind;
  Sample cli;
  Sample changed;
  Sample unchanged;
  std::optional<Sample> partlyChanged;
};

Sample mean(const std::vector<Sample>& samples) {
  Sample total;
  for (const Sample& sample : samples) {
    total.wall += sample.wall;
    total.cpu += sample.cpu;
    total.recall += sample.recall;
  }
  const auto n = static_cast<double>(samples.size());
  return {total.wall / n, total.cpu / n, total.recall / n};
}

constexpr unsigned changedTicks = 3;
constexpr int unchangedTicks = 5;

Row measureKind(const Kind& kind, Capture& capture, const fs::path& scratch) {
  std::vector<Sample> cli;
  std::vector<Sample> changed;
  std::vector<Sample> unchanged;
  std::vector<Sample> partlyChanged;
  // A first frame the tick has read before, as a window that was already being read.
  Frame frame = kind.draw(100);
  capture.present(frame);
  capture.tick();
  for (unsigned seed = 1; seed <= changedTicks; ++seed) {
    frame = kind.draw(seed);
    if (const char* folder = std::getenv("TALLYVANE_BENCH_FRAMES"); folder != nullptr && seed == 1) {
      frame.image.save(
          QString::fromStdString((fs::path(folder) / (std::string(kind.name) + ".png")).string()), "PNG");
    }
    cli.push_back(commandLine(frame, scratch));
    capture.present(frame);
    changed.push_back(capture.measuredTick());
    for (int repeat = 0; repeat < unchangedTicks; ++repeat) {
      unchanged.push_back(capture.measuredTick());
    }
    // Then only part of the same window changes (a few words typed, a message come in).
    if (kind.partlyChanged) {
      const Frame part = kind.partlyChanged(seed);
      capture.present(part);
      partlyChanged.push_back(capture.measuredTick());
    }
  }
  Row row{kind.name, mean(cli), mean(changed), mean(unchanged), std::nullopt};
  if (!partlyChanged.empty()) {
    row.partlyChanged = mean(partlyChanged);
  }
  return row;
}

void printRows(const std::vector<Row>& rows, Capture& capture) {
  std::printf("\ncapture %s, %zu engines; tesseract command line with OMP_THREAD_LIMIT=1\n",
              capture.onDisplay() ? "through the X11 platform" : "from the drawn pixels", capture.engines());
  std::printf("%-13s | %8s %7s %6s | %8s %7s %6s | %8s | %8s %8s %8s\n", "kind", "cli wall", "cpu", "recall",
              "tick wall", "cpu", "recall", "same cpu", "wall x", "recall", "same/chg");
  bool wallMet = true;
  bool recallMet = true;
  bool steadyMet = true;
  for (const Row& row : rows) {
    const double wallRatio = row.changed.wall / row.cli.wall;
    const double recallGain = row.changed.recall - row.cli.recall;
    const double steadyShare = row.unchanged.cpu / row.changed.cpu;
    wallMet = wallMet && wallRatio <= 0.25;
    recallMet = recallMet && recallGain >= 0;
    steadyMet = steadyMet && steadyShare < 0.05;
    std::printf("%-13s | %8.3f %7.3f %6.3f | %9.3f %7.3f %6.3f | %8.4f | %8.2f %+8.3f %8.3f\n",
                row.kind.c_str(), row.cli.wall, row.cli.cpu, row.cli.recall, row.changed.wall,
                row.changed.cpu, row.changed.recall, row.unchanged.cpu, wallRatio, recallGain, steadyShare);
  }
  std::printf(
      "goals: changed tick wall <= 0.25x the command line's on every kind: %s; recall >= the command "
      "line's on every kind: %s; unchanged tick CPU < 5%% of a changed tick's: %s\n",
      wallMet ? "met" : "NOT met", recallMet ? "met" : "NOT met", steadyMet ? "met" : "NOT met");
  std::printf("\na tick after part of the window changed (typing in an editor, a new chat message)\n");
  std::printf("%-13s | %9s %7s %6s | %8s %8s\n", "kind", "tick wall", "cpu", "recall", "wall x", "cpu/chg");
  for (const Row& row : rows) {
    if (row.partlyChanged) {
      const Sample& part = *row.partlyChanged;
      std::printf("%-13s | %9.3f %7.3f %6.3f | %8.2f %8.3f\n", row.kind.c_str(), part.wall, part.cpu,
                  part.recall, part.wall / row.cli.wall, part.cpu / row.changed.cpu);
    }
  }
}

void measureMemory(Capture& capture, double atStart) {
  std::printf("\nprivate memory of this process (MiB): at its start %.1f, after the table above %.1f\n",
              atStart, privateMiB());
  std::fflush(stdout);
  unsigned seed = 1000;
  const auto readingEnd = Clock::now() + std::chrono::minutes(1);
  std::vector<Frame> frames;
  while (Clock::now() < readingEnd) {
    for (const Kind& kind : kinds()) {
      const Frame frame = kind.draw(++seed);
      capture.present(frame);
      capture.tick();
    }
  }
  std::printf("after a minute of reading changing windows: %.1f\n", privateMiB());
  std::fflush(stdout);
  const Frame still = kinds().front().draw(++seed);
  capture.present(still);
  capture.tick();
  for (int tick = 0; tick < 4; ++tick) {
    std::this_thread::sleep_for(std::chrono::seconds(15));
    capture.tick();
  }
  std::printf("after a minute of one unchanged window (a tick each 15 s): %.1f\n", privateMiB());
}

// Windows for another program to read: a new kind each 15 s for `changing`, then one unchanged.
int show(std::chrono::seconds changing) {
  FrameWindow window;
  window.setTitle("window kinds");
  const auto end = Clock::now() + changing;
  unsigned seed = 2000;
  do {
    for (const Kind& kind : kinds()) {
      window.show(kind.draw(++seed).image);
      std::printf("showing %s\n", kind.name);
      std::fflush(stdout);
      const auto next = Clock::now() + std::chrono::seconds(15);
      while (Clock::now() < next) {
        QGuiApplication::processEvents(QEventLoop::AllEvents, 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (Clock::now() >= end) {
        break;
      }
    }
  } while (Clock::now() < end);
  std::printf("unchanged\n");
  std::fflush(stdout);
  return QGuiApplication::exec();
}

// Windows another program asks for on standard input, one "SEED KIND" line each, in one window
// that stays in front; the program ends with its input.
int serve() {
  FrameWindow window;
  window.setTitle("window kinds");
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    std::array<char, 256> buffer{};
    const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got <= 0) {
      input.setEnabled(false);
      QGuiApplication::quit();
      return;
    }
    pending.append(buffer.data(), static_cast<std::size_t>(got));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      const std::size_t space = line.find(' ');
      const std::string name = space == std::string::npos ? std::string() : line.substr(space + 1);
      const auto kind = std::find_if(kinds().begin(), kinds().end(),
                                     [&name](const Kind& candidate) { return name == candidate.name; });
      if (kind == kinds().end()) {
        std::printf("unknown %s\n", name.c_str());
      } else {
        window.show(kind->draw(static_cast<unsigned>(std::strtoul(line.c_str(), nullptr, 10))).image);
        std::printf("shown\n");
      }
      std::fflush(stdout);
    }
  });
  return QGuiApplication::exec();
}

}  // namespace
}  // namespace tallyvane

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  QGuiApplication app(argc, argv);
  const double atStart = tallyvane::privateMiB();
  bool minutes = false;
  std::optional<std::string> only;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--minutes") {
      minutes = true;
    } else if (argument == "--kind" && index + 1 < argc) {
      only = argv[++index];
    } else if (argument == "--show" && index + 1 < argc) {
      return tallyvane::show(std::chrono::seconds(std::atoi(argv[index + 1])));
    } else if (argument == "--serve") {
      return tallyvane::serve();
    } else {
      std::fprintf(stderr, "usage: %s [--minutes] [--kind NAME] | --show SECONDS | --serve\n", argv[0]);
      return 2;
    }
  }
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("tallyvane-window-kinds-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  tallyvane::Capture capture;
  std::vector<tallyvane::Row> rows;
  for (const tallyvane::Kind& kind : tallyvane::kinds()) {
    if (only && *only != kind.name) {
      continue;
    }
    rows.push_back(tallyvane::measureKind(kind, capture, scratch));
    std::fprintf(stderr, "measured %s\n", kind.name);
  }
  tallyvane::printRows(rows, capture);
  if (minutes) {
    tallyvane::measureMemory(capture, atStart);
  }
  std::filesystem::remove_all(scratch);
  return 0;
}
