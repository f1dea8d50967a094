#include "platform/ocr/TesseractRecognizer.h"

#include <malloc.h>
#include <omp.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "evidence/PixelDigest.h"
#include "platform/ocr/TesseractLibrary.h"
#include "platform/ocr/TextPolarity.h"

namespace tallyvane {
namespace {

// Tesseract guesses the resolution of an image without one (and says so on every pass); screen
// text is drawn for about this many pixels per inch.
constexpr int screenResolution = 96;

void grayInto(const ScreenImage& image, std::vector<std::uint8_t>& gray, TextPolarity::Scratch& scratch) {
  const auto count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  // Every byte is written below: the last frame's gray needs no clearing.
  gray.resize(count);
  const std::uint8_t* pixel = image.pixels.data();
  std::uint8_t* out = gray.data();
  for (std::size_t at = 0; at < count; ++at, pixel += 4) {
    // B, G, R byte order.
    out[at] = static_cast<std::uint8_t>((pixel[2] * 299 + pixel[1] * 587 + pixel[0] * 114) / 1000);
  }
  // Before tiling: a tile's edge could cut a dark ground, and the part left in the next tile would
  // be judged without it.
  TextPolarity::normalize(gray, image.width, image.height, scratch);
}

std::string withoutTrailingNewlines(const char* text) {
  std::string line = text != nullptr ? text : "";
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  return line;
}

std::vector<TesseractRecognizer::Line> readTile(TessBaseAPI* engine, const std::uint8_t* pixels, int width,
                                                int height, int bytesPerLine) {
  const TesseractLibrary& tesseract = TesseractLibrary::get();
  tesseract.setImage(engine, pixels, width, height, 1, bytesPerLine);
  tesseract.setSourceResolution(engine, screenResolution);
  if (tesseract.recognize(engine, nullptr) != 0) {
    throw std::runtime_error("Text recognition failed.");
  }
  std::vector<TesseractRecognizer::Line> lines;
  const auto endIterator = [&tesseract](TessResultIterator* it) { tesseract.deleteIterator(it); };
  const std::unique_ptr<TessResultIterator, decltype(endIterator)> it(tesseract.iterator(engine),
                                                                      endIterator);
  if (it) {
    do {
      const auto freeText = [&tesseract](char* text) { tesseract.deleteText(text); };
      const std::unique_ptr<char, decltype(freeText)> text(tesseract.text(it.get(), tesseract::RIL_TEXTLINE),
                                                           freeText);
      TesseractRecognizer::Line line{withoutTrailingNewlines(text.get()), 0, 0, 0, 0};
      if (line.text.empty() ||
          !tesseract.boundingBox(tesseract.pageIterator(it.get()), tesseract::RIL_TEXTLINE, &line.left,
                                 &line.top, &line.right, &line.bottom)) {
        continue;
      }
      lines.push_back(std::move(line));
    } while (tesseract.next(it.get(), tesseract::RIL_TEXTLINE));
  }
  return lines;
}

// An engine made with the language's model, or the reason it could not be made.
TesseractRecognizer::Engine makeEngine(const TesseractRecognizer::Options& options) {
  const TesseractLibrary& tesseract = TesseractLibrary::get();
  TesseractRecognizer::Engine engine(tesseract.create());
  const char* dataPath = options.dataPath.empty() ? nullptr : options.dataPath.c_str();
  if (tesseract.init(engine.get(), dataPath, options.language.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
    throw std::runtime_error("Text recognition is not available.");
  }
  tesseract.setPageSegMode(engine.get(), tesseract::PSM_SPARSE_TEXT);
  // A line read with little confidence is read again inverted, in case it was light on dark: here
  // dark grounds were already turned light, so that second reading only costs time.
  tesseract.setVariable(engine.get(), "tessedit_do_invert", "0");
  return engine;
}

// Ends a worker's engine. Tesseract keeps the dictionaries it loaded for its engines cached for
// the process's life unless told otherwise; those an engine still alive uses stay.
void endEngine(TesseractRecognizer::Engine& engine) {
  if (engine) {
    engine.reset();
    TesseractLibrary::get().clearPersistentCache(nullptr);
  }
}

// glibc serves a block above its mmap threshold from a mapping of its own, unmapped when freed,
// but raises that threshold (up to 32 MB), and its trim threshold with it, whenever such a block
// is freed. The frames and engine tables of megabytes freed after every reading would then come
// from the threads' allocator pools, whose free tops stay resident below the raised trim threshold
// where malloc_trim does not reach: tens of megabytes kept while the window no longer changes.
// So between readings both thresholds stay at glibc's starting value, set explicitly so glibc
// never raises them, and large blocks go back when freed. While tiles are read, though, the
// engines allocate and free the same large tables line after line, and a fresh mapping each time
// cost a page fault per page and an unmapping that stops every engine thread's memory access
// (a fifth of the reading's CPU): then the pools keep and reuse them. The thresholds drop again
// when the last reading ends, and what the pools kept goes back when the engines end. Trimming
// the pools after every reading instead cost the next one its page faults again, more than a
// small window's whole reading.
constexpr int largeBlock = 128 * 1024;
constexpr int largeBlockWhileReading = 32 * 1024 * 1024;

struct AllocatorMode {
  std::mutex mutex;
  int readings = 0;
};

AllocatorMode& allocatorMode() {
  static AllocatorMode mode;
  return mode;
}

void setLargeBlock(int size) {
  mallopt(M_MMAP_THRESHOLD, size);
  mallopt(M_TRIM_THRESHOLD, size);
}

void returnLargeBlocksWhenFreed() {
  AllocatorMode& mode = allocatorMode();
  std::lock_guard lock(mode.mutex);
  if (mode.readings == 0) {
    setLargeBlock(largeBlock);
  }
}

// Lets the allocator's pools keep large blocks for reuse for as long as it lives.
class ReuseLargeBlocks {
 public:
  ReuseLargeBlocks() {
    AllocatorMode& mode = allocatorMode();
    std::lock_guard lock(mode.mutex);
    if (mode.readings++ == 0) {
      setLargeBlock(largeBlockWhileReading);
    }
  }
  ~ReuseLargeBlocks() {
    AllocatorMode& mode = allocatorMode();
    std::lock_guard lock(mode.mutex);
    if (--mode.readings == 0) {
      setLargeBlock(largeBlock);
    }
  }
  ReuseLargeBlocks(const ReuseLargeBlocks&) = delete;
  ReuseLargeBlocks& operator=(const ReuseLargeBlocks&) = delete;
};

// The cores this process may run on: a program confined to two of eight cores (taskset, a
// container's CPU set) gains nothing from engines beyond two, which would only take turns there,
// each still holding its memory.
std::size_t usableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
    if (const int count = CPU_COUNT(&cores); count > 0) {
      return static_cast<std::size_t>(count);
    }
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

const std::uint8_t* TesseractRecognizer::Tile::row(int y) const {
  return frame->gray.data() +
         static_cast<std::size_t>(place.top + y) * static_cast<std::size_t>(frame->width) +
         static_cast<std::size_t>(place.left);
}

bool TesseractRecognizer::Tile::samePixels(const Tile& other) const {
  if (place.width != other.place.width || place.height != other.place.height) {
    return false;
  }
  const auto width = static_cast<std::size_t>(place.width);
  for (int y = 0; y < place.height; ++y) {
    if (std::memcmp(row(y), other.row(y), width) != 0) {
      return false;
    }
  }
  return true;
}

TesseractRecognizer::TesseractRecognizer() : TesseractRecognizer(Options{}) {}

TesseractRecognizer::TesseractRecognizer(Options options) : options_(std::move(options)) {
  options_.engines = std::clamp<std::size_t>(options_.engines, 1, usableCores());
  options_.tilesPerEngine = std::max<std::size_t>(1, options_.tilesPerEngine);
  returnLargeBlocksWhenFreed();
}

TesseractRecognizer::~TesseractRecognizer() {
  stopWorkers();
}

void TesseractRecognizer::EngineEnd::operator()(TessBaseAPI* engine) const {
  TesseractLibrary::get().destroy(engine);
}

void TesseractRecognizer::release() {
  stopWorkers();
  dropPreparationMemory();
  std::lock_guard lock(cacheMutex_);
  cache_.clear();
  cache_.shrink_to_fit();
  cachedBoxes_.clear();
  cachedBoxes_.shrink_to_fit();
  cachedWidth_ = 0;
  cachedHeight_ = 0;
}

std::vector<TesseractRecognizer::Tile> TesseractRecognizer::prepare(const ScreenImage& image) {
  std::lock_guard lock(preparationMutex_);
  std::shared_ptr<Frame> frame = spareFrame_ ? std::move(spareFrame_) : std::make_shared<Frame>();
  frame->width = image.width;
  grayInto(image, frame->gray, polarityScratch_);
  std::vector<Tile> tiles;
  for (const TextTile& place : TextTiles::split(frame->gray, image.width, image.height,
                                                options_.engines * options_.tilesPerEngine, tileScratch_)) {
    tiles.push_back(Tile{place, frame, {}});
  }
  return tiles;
}

void TesseractRecognizer::keepForReuse(std::vector<Tile> unused) {
  if (unused.empty()) {
    return;
  }
  std::shared_ptr<const Frame> frame = unused.front().frame;
  unused.clear();
  // Tiles of the new screenshot that kept this frame's reading hold its lines, not its pixels; a
  // worker that has not yet let go of its job still holds it, and then it is simply not reused.
  if (frame.use_count() == 1) {
    std::lock_guard lock(preparationMutex_);
    spareFrame_ = std::const_pointer_cast<Frame>(std::move(frame));
  }
}

void TesseractRecognizer::dropPreparationMemory() {
  std::lock_guard lock(preparationMutex_);
  spareFrame_.reset();
  polarityScratch_ = TextPolarity::Scratch();
  tileScratch_ = TextTiles::Scratch();
}

std::size_t TesseractRecognizer::engineCount() {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(workers_.begin(), workers_.end(), [](const Worker& worker) { return !worker.ended; }));
}

void TesseractRecognizer::startWorkersLocked() {
  // Workers that ended for idleness are gone but for their last instructions.
  for (auto worker = workers_.begin(); worker != workers_.end();) {
    if (worker->ended) {
      worker->thread.join();
      worker = workers_.erase(worker);
    } else {
      ++worker;
    }
  }
  stopping_ = false;
  while (workers_.size() < options_.engines) {
    Worker& worker = workers_.emplace_back();
    worker.thread = std::thread([this, self = &worker] { workerLoop(self); });
  }
}

void TesseractRecognizer::stopWorkers() {
  std::list<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    workers.swap(workers_);
  }
  wake_.notify_all();
  for (Worker& worker : workers) {
    worker.thread.join();
  }
  // The ended threads' allocator pools hold what the engines freed.
  malloc_trim(0);
}

void TesseractRecognizer::workerLoop(Worker* self) {
  // Tesseract's OpenMP threads only add CPU time on screen text: tiles are the parallelism. Its
  // parallel loops ask for their own thread counts, so only making every parallel region
  // inactive keeps them on this thread. (Where SerialOpenMp is in place, the regions never reach
  // the runtime at all; this keeps them serial in a program that does not export it.)
  omp_set_num_threads(1);
  omp_set_max_active_levels(0);
  Engine engine;
  std::exception_ptr initFailure;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      const bool woken =
          wake_.wait_for(lock, options_.idleRelease, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) {
        if (!woken) {
          // Idle: end, and give back what the engine held; the next tile makes a new one.
          self->ended = true;
          lock.unlock();
          endEngine(engine);
          dropPreparationMemory();
          malloc_trim(0);
          return;
        }
        lock.unlock();
        endEngine(engine);
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (!engine && !initFailure) {
      try {
        engine = makeEngine(options_);
      } catch (...) {
        initFailure = std::current_exception();
      }
    }
    job(engine.get(), initFailure);
  }
}

std::future<std::vector<TesseractRecognizer::Line>> TesseractRecognizer::submitTile(const Tile& tile) {
  auto result = std::make_shared<std::promise<std::vector<Line>>>();
  std::future<std::vector<Line>> future = result->get_future();
  {
    std::lock_guard lock(mutex_);
    startWorkersLocked();
    jobs_.emplace_back(
        [result, frame = tile.frame, pixels = tile.row(0), width = tile.place.width,
         height = tile.place.height](TessBaseAPI* engine, const std::exception_ptr& initFailure) {
          if (engine == nullptr) {
            result->set_exception(initFailure);
            return;
          }
          try {
            std::vector<Line> lines = readTile(engine, pixels, width, height, frame->width);
            TesseractLibrary::get().clear(engine);
            result->set_value(std::move(lines));
          } catch (...) {
            TesseractLibrary::get().clear(engine);
            result->set_exception(std::current_exception());
          }
        });
  }
  wake_.notify_one();
  return future;
}

std::vector<RecognizedTextBox> TesseractRecognizer::recognize(const ScreenImage& image) {
  const auto expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected) {
    throw std::invalid_argument("The screenshot has no pixels to read.");
  }
  const std::uint64_t digest = PixelDigest::of(image.pixels.data(), image.pixels.size());
  {
    std::lock_guard lock(cacheMutex_);
    if (cachedWidth_ == image.width && cachedHeight_ == image.height && cachedDigest_ == digest) {
      return cachedBoxes_;
    }
  }
  std::vector<Tile> tiles = prepare(image);

  // Same pixels, same text: tiles seen in the previous screenshot keep their reading.
  std::vector<std::size_t> toRead;
  {
    std::lock_guard lock(cacheMutex_);
    for (std::size_t index = 0; index < tiles.size(); ++index) {
      Tile& tile = tiles[index];
      const auto cached = std::find_if(cache_.begin(), cache_.end(),
                                       [&tile](const Tile& old) { return old.samePixels(tile); });
      if (cached != cache_.end()) {
        tile.lines = cached->lines;
      } else {
        toRead.push_back(index);
      }
    }
  }
  // The largest first, so that no engine is left with a large tile at the end.
  std::stable_sort(toRead.begin(), toRead.end(), [&tiles](std::size_t a, std::size_t b) {
    return tiles[a].place.ink > tiles[b].place.ink;
  });

  // Queue every tile before waiting for any, so the engines read them together.
  const ReuseLargeBlocks whileReading;
  std::vector<std::future<std::vector<Line>>> readings;
  readings.reserve(toRead.size());
  for (const std::size_t index : toRead) {
    readings.push_back(submitTile(tiles[index]));
  }
  std::vector<std::vector<Line>> results(toRead.size());
  std::exception_ptr failure;
  for (std::size_t slot = 0; slot < toRead.size(); ++slot) {
    try {
      results[slot] = readings[slot].get();
    } catch (...) {
      if (!failure) {
        failure = std::current_exception();
      }
    }
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  for (std::size_t slot = 0; slot < toRead.size(); ++slot) {
    tiles[toRead[slot]].lines = std::move(results[slot]);
  }

  std::vector<RecognizedTextBox> boxes;
  const double imageWidth = image.width;
  const double imageHeight = image.height;
  for (const Tile& tile : tiles) {
    for (const Line& line : tile.lines) {
      const double middle = tile.place.top + (line.top + line.bottom) / 2.0;
      boxes.push_back({1.0 - middle / imageHeight, (tile.place.left + line.left) / imageWidth, line.text});
    }
  }
  std::vector<Tile> previous;
  {
    std::lock_guard lock(cacheMutex_);
    cachedWidth_ = image.width;
    cachedHeight_ = image.height;
    cachedDigest_ = digest;
    previous = std::exchange(cache_, std::move(tiles));
    cachedBoxes_ = boxes;
  }
  keepForReuse(std::move(previous));
  return boxes;
}

}  // namespace tallyvane
