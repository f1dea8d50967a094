#include "platform/ocr/TesseractRecognizer.h"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tallyvane {
namespace {

// Gray levels within this distance of a row's first pixel count as that row's background.
constexpr int blankTolerance = 8;
// Bands shorter than this are not worth an engine of their own.
constexpr int smallestBand = 48;
// Tesseract guesses the resolution of an image without one (and says so on every pass); screen
// text is drawn for about this many pixels per inch.
constexpr int screenResolution = 96;

std::vector<std::uint8_t> grayOf(const ScreenImage& image) {
  const auto count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  std::vector<std::uint8_t> gray(count);
  const std::uint8_t* pixel = image.pixels.data();
  for (std::size_t at = 0; at < count; ++at, pixel += 4) {
    // B, G, R byte order.
    gray[at] = static_cast<std::uint8_t>((pixel[2] * 299 + pixel[1] * 587 + pixel[0] * 114) / 1000);
  }
  return gray;
}

bool rowIsBlank(const std::uint8_t* row, int width) {
  const int background = row[0];
  for (int x = 1; x < width; ++x) {
    const int difference = row[x] - background;
    if (difference > blankTolerance || difference < -blankTolerance) {
      return false;
    }
  }
  return true;
}

std::string withoutTrailingNewlines(const char* text) {
  std::string line = text != nullptr ? text : "";
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  return line;
}

}  // namespace

TesseractRecognizer::TesseractRecognizer() : TesseractRecognizer(Options{}) {}

TesseractRecognizer::TesseractRecognizer(Options options) : options_(std::move(options)) {
  options_.engines = std::max<std::size_t>(1, options_.engines);
}

TesseractRecognizer::~TesseractRecognizer() {
  stopWorkers();
}

void TesseractRecognizer::release() {
  stopWorkers();
  std::lock_guard lock(cacheMutex_);
  cache_.clear();
  cache_.shrink_to_fit();
  cachedWidth_ = 0;
}

void TesseractRecognizer::startWorkersLocked() {
  if (!workers_.empty()) {
    return;
  }
  stopping_ = false;
  for (std::size_t index = 0; index < options_.engines; ++index) {
    workers_.emplace_back([this] { workerLoop(); });
  }
}

void TesseractRecognizer::stopWorkers() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    workers.swap(workers_);
  }
  wake_.notify_all();
  for (std::thread& worker : workers) {
    worker.join();
  }
}

void TesseractRecognizer::workerLoop() {
  // Tesseract's OpenMP threads only add CPU time on screen text: bands are the parallelism. Its
  // parallel loops ask for their own thread counts, so only making every parallel region
  // inactive keeps them on this thread.
  omp_set_num_threads(1);
  omp_set_max_active_levels(0);
  std::unique_ptr<tesseract::TessBaseAPI> engine;
  std::exception_ptr initFailure;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) {
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (!engine && !initFailure) {
      auto created = std::make_unique<tesseract::TessBaseAPI>();
      const char* dataPath = options_.dataPath.empty() ? nullptr : options_.dataPath.c_str();
      if (created->Init(dataPath, options_.language.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
        initFailure = std::make_exception_ptr(std::runtime_error("Text recognition is not available."));
      } else {
        created->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
        engine = std::move(created);
      }
    }
    job(engine.get(), initFailure);
  }
}

std::future<std::vector<TesseractRecognizer::Line>> TesseractRecognizer::submitBand(const Band& band,
                                                                                    int width) {
  // Light text on a dark background is read faster and as well once inverted.
  std::vector<std::uint8_t> pixels = band.gray;
  std::uint64_t sum = 0;
  for (const std::uint8_t value : pixels) {
    sum += value;
  }
  if (!pixels.empty() && sum / pixels.size() < 128) {
    for (std::uint8_t& value : pixels) {
      value = static_cast<std::uint8_t>(255 - value);
    }
  }
  auto result = std::make_shared<std::promise<std::vector<Line>>>();
  std::future<std::vector<Line>> future = result->get_future();
  {
    std::lock_guard lock(mutex_);
    startWorkersLocked();
    jobs_.emplace_back([result, pixels = std::move(pixels), width, height = band.height](
                           tesseract::TessBaseAPI* engine, const std::exception_ptr& initFailure) {
      if (engine == nullptr) {
        result->set_exception(initFailure);
        return;
      }
      try {
        engine->SetImage(pixels.data(), width, height, 1, width);
        engine->SetSourceResolution(screenResolution);
        if (engine->Recognize(nullptr) != 0) {
          throw std::runtime_error("Text recognition failed.");
        }
        std::vector<Line> lines;
        std::unique_ptr<tesseract::ResultIterator> it(engine->GetIterator());
        if (it) {
          do {
            const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            Line line{withoutTrailingNewlines(text.get()), 0, 0, 0, 0};
            if (line.text.empty() ||
                !it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom)) {
              continue;
            }
            lines.push_back(std::move(line));
          } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        engine->Clear();
        result->set_value(std::move(lines));
      } catch (...) {
        engine->Clear();
        result->set_exception(std::current_exception());
      }
    });
  }
  wake_.notify_one();
  return future;
}

std::vector<int> TesseractRecognizer::bandStarts(const std::vector<std::uint8_t>& gray, int width, int height,
                                                 std::size_t bands) {
  std::vector<int> starts{0};
  if (bands <= 1 || height < 2 * smallestBand || width <= 0) {
    return starts;
  }
  std::vector<bool> blank(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    blank[static_cast<std::size_t>(y)] =
        rowIsBlank(gray.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width);
  }
  const int share = height / static_cast<int>(bands);
  for (std::size_t index = 1; index < bands; ++index) {
    const int target = share * static_cast<int>(index);
    // The nearest blank row to the even share, within half a share either way.
    std::optional<int> cut;
    for (int distance = 0; distance <= share / 2 && !cut; ++distance) {
      for (const int y : {target - distance, target + distance}) {
        if (y > starts.back() + smallestBand && y < height - smallestBand &&
            blank[static_cast<std::size_t>(y)]) {
          cut = y;
          break;
        }
      }
    }
    if (cut) {
      // The middle of the blank run, so text on either side keeps a margin to the cut.
      int first = *cut;
      int last = *cut;
      while (first - 1 > starts.back() + smallestBand && blank[static_cast<std::size_t>(first - 1)]) {
        --first;
      }
      while (last + 1 < height - smallestBand && blank[static_cast<std::size_t>(last + 1)]) {
        ++last;
      }
      starts.push_back((first + last) / 2);
    }
  }
  return starts;
}

std::vector<RecognizedTextBox> TesseractRecognizer::recognize(const ScreenImage& image) {
  const auto expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected) {
    throw std::invalid_argument("The screenshot has no pixels to read.");
  }
  const std::vector<std::uint8_t> gray = grayOf(image);
  const auto width = static_cast<std::size_t>(image.width);
  const std::vector<int> starts = bandStarts(gray, image.width, image.height, options_.engines);

  std::vector<Band> bands;
  for (std::size_t index = 0; index < starts.size(); ++index) {
    Band band;
    band.top = starts[index];
    band.height = (index + 1 < starts.size() ? starts[index + 1] : image.height) - band.top;
    band.gray.assign(
        gray.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(band.top) * width),
        gray.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(band.top + band.height) * width));
    bands.push_back(std::move(band));
  }

  // Same pixels, same text: bands seen in the previous screenshot keep their reading.
  std::vector<std::size_t> toRead;
  {
    std::lock_guard lock(cacheMutex_);
    for (std::size_t index = 0; index < bands.size(); ++index) {
      const auto cached = std::find_if(cache_.begin(), cache_.end(), [&](const Band& old) {
        return cachedWidth_ == image.width && old.gray == bands[index].gray;
      });
      if (cached != cache_.end()) {
        bands[index].lines = cached->lines;
      } else if (std::all_of(bands[index].gray.begin(), bands[index].gray.end(),
                             [&](std::uint8_t value) { return value == bands[index].gray.front(); })) {
        // An empty band has nothing to read.
      } else {
        toRead.push_back(index);
      }
    }
  }

  // Queue every band before waiting for any, so the engines read them together.
  std::vector<std::future<std::vector<Line>>> readings;
  readings.reserve(toRead.size());
  for (const std::size_t index : toRead) {
    readings.push_back(submitBand(bands[index], image.width));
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
    bands[toRead[slot]].lines = std::move(results[slot]);
  }

  std::vector<RecognizedTextBox> boxes;
  const double imageWidth = image.width;
  const double imageHeight = image.height;
  for (const Band& band : bands) {
    for (const Line& line : band.lines) {
      const double middle = band.top + (line.top + line.bottom) / 2.0;
      boxes.push_back({1.0 - middle / imageHeight, line.left / imageWidth, line.text});
    }
  }
  {
    std::lock_guard lock(cacheMutex_);
    cachedWidth_ = image.width;
    cache_ = std::move(bands);
  }
  return boxes;
}

}  // namespace tallyvane
