#include "platform/ocr/TextPolarity.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <utility>

namespace tallyvane::TextPolarity {
namespace {

constexpr std::uint8_t darkBelow = 128;

// A run of pixels of one colour (dark or light) in one row, [left, right).
struct Run {
  int left = 0;
  int right = 0;
  bool dark = false;
  bool holdsSquare = false;  // a fillSide square of its colour ends inside it
  std::uint64_t graySum = 0;
};

struct Forest {
  std::vector<std::size_t>& parent;

  std::size_t find(std::size_t at) {
    while (parent[at] != at) {
      parent[at] = parent[parent[at]];
      at = parent[at];
    }
    return at;
  }
  void unite(std::size_t a, std::size_t b) {
    a = find(a);
    b = find(b);
    if (a != b) {
      parent[std::max(a, b)] = std::min(a, b);
    }
  }
};

// A connected area of one colour (8-neighbours), with what decides its colour on the page.
struct Area {
  int left = 0;
  int top = 0;
  int right = 0;  // past the last column
  int bottom = 0;
  bool dark = false;
  bool ground = false;
  std::uint64_t graySum = 0;
  std::uint64_t pixels = 0;
  std::size_t encloser = npos;
  // The dark ground whose colours this area takes on the page, if any.
  std::size_t lightenedBy = npos;

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  std::uint64_t box() const {
    return static_cast<std::uint64_t>(right - left) * static_cast<std::uint64_t>(bottom - top);
  }
  bool encloses(const Area& other) const {
    return left <= other.left && top <= other.top && right >= other.right && bottom >= other.bottom &&
           box() > other.box();
  }
};

// Cuts the rows into runs, noting for each run whether a solid square of its colour ends in it.
void cutIntoRuns(const std::vector<std::uint8_t>& gray, int width, int height, std::vector<Run>& runs,
                 std::vector<std::size_t>& rowStart) {
  // Per column, the rows up to this one that keep its colour, counted up to `fillSide`. A square of
  // one colour ends at a pixel where `fillSide` columns side by side, all of its run, count that
  // many.
  std::vector<std::uint16_t> tall(static_cast<std::size_t>(width), 0);
  const std::uint8_t* pixel = gray.data();
  const std::uint8_t* previous = nullptr;
  for (int y = 0; y < height; ++y) {
    rowStart.push_back(runs.size());
    int x = 0;
    while (x < width) {
      const bool dark = pixel[x] < darkBelow;
      Run run{x, x, dark, false, 0};
      int wide = 0;
      for (; x < width && (pixel[x] < darkBelow) == dark; ++x) {
        std::uint16_t& rows = tall[static_cast<std::size_t>(x)];
        rows = previous != nullptr && (previous[x] < darkBelow) == dark
                   ? std::min<std::uint16_t>(static_cast<std::uint16_t>(rows + 1), fillSide)
                   : std::uint16_t{1};
        wide = rows >= fillSide ? wide + 1 : 0;
        run.holdsSquare = run.holdsSquare || wide >= fillSide;
        run.graySum += pixel[x];
      }
      run.right = x;
      runs.push_back(run);
    }
    previous = pixel;
    pixel += width;
  }
  rowStart.push_back(runs.size());
}

// The number of runs `cutIntoRuns` makes of the rows.
std::size_t runCount(const std::vector<std::uint8_t>& gray, int width, int height) {
  std::size_t count = 0;
  const std::uint8_t* pixel = gray.data();
  for (int y = 0; y < height; ++y, pixel += width) {
    bool dark = pixel[0] < darkBelow;
    ++count;
    for (int x = 1; x < width; ++x) {
      const bool here = pixel[x] < darkBelow;
      count += here != dark ? 1 : 0;
      dark = here;
    }
  }
  return count;
}

// Calls `same(a, b)` for runs of one colour that touch, corners included, and `other(a, b)` for
// runs of the two colours that share an edge.
template <class Same, class Other>
void forEachTouch(const std::vector<Run>& runs, const std::vector<std::size_t>& rowStart, int height,
                  const Same& same, const Other& other) {
  for (int y = 0; y < height; ++y) {
    const std::size_t begin = rowStart[static_cast<std::size_t>(y)];
    const std::size_t end = rowStart[static_cast<std::size_t>(y) + 1];
    for (std::size_t at = begin + 1; at < end; ++at) {
      other(at - 1, at);
    }
    if (y == 0) {
      continue;
    }
    // The runs of the row above, from the first that reaches this run's left neighbour.
    std::size_t up = rowStart[static_cast<std::size_t>(y) - 1];
    for (std::size_t at = begin; at < end; ++at) {
      const Run& run = runs[at];
      while (runs[up].right < run.left) {
        ++up;
      }
      for (std::size_t over = up; over < begin && runs[over].left <= run.right; ++over) {
        if (runs[over].dark == run.dark) {
          same(over, at);
        } else if (runs[over].left < run.right && runs[over].right > run.left) {
          other(over, at);
        }
      }
    }
  }
}

// Whether a solid dark square of `fillSide` pixels lies anywhere in the frame, which is what any
// dark ground holds. Most windows hold none, and this single pass over their pixels spares them
// the runs and areas, which cost several.
bool holdsDarkSquare(const std::vector<std::uint8_t>& gray, int width, int height) {
  // Per column, the rows just above and including this one in which a dark run of at least
  // `fillSide` pixels reaches it.
  std::vector<int> stacked(static_cast<std::size_t>(width), 0);
  const std::uint8_t* pixel = gray.data();
  for (int y = 0; y < height; ++y, pixel += width) {
    int run = 0;
    for (int x = 0; x < width; ++x) {
      run = pixel[x] < darkBelow ? run + 1 : 0;
      int& rows = stacked[static_cast<std::size_t>(x)];
      rows = run >= fillSide ? rows + 1 : 0;
      if (rows >= fillSide) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

struct Scratch::Buffers {
  std::vector<Run> runs;
  std::vector<std::size_t> rowStart;
  std::vector<std::size_t> parent;
  std::vector<std::size_t> areaOfRoot;
  std::vector<std::size_t> areaOfRun;
  std::vector<Area> areas;
  std::vector<std::size_t> order;
};

Scratch::Scratch() = default;
Scratch::~Scratch() = default;
Scratch::Scratch(Scratch&&) noexcept = default;
Scratch& Scratch::operator=(Scratch&&) noexcept = default;

Scratch::Buffers& Scratch::buffers() {
  if (!buffers_) {
    buffers_ = std::make_unique<Buffers>();
  }
  return *buffers_;
}

void normalize(std::vector<std::uint8_t>& gray, int width, int height) {
  Scratch scratch;
  normalize(gray, width, height, scratch);
}

void normalize(std::vector<std::uint8_t>& gray, int width, int height, Scratch& scratch) {
  if (width <= 0 || height <= 0 ||
      gray.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return;
  }
  if (!holdsDarkSquare(gray, width, height)) {
    return;
  }
  Scratch::Buffers& held = scratch.buffers();
  // Sized up front: grown step by step, a busy frame's runs (megabytes) were copied into a fresh
  // block, and paid its page faults, several times over on every tick that reads anything.
  std::vector<Run>& runs = held.runs;
  runs.clear();
  runs.reserve(runCount(gray, width, height));
  std::vector<std::size_t>& rowStart = held.rowStart;
  rowStart.clear();
  rowStart.reserve(static_cast<std::size_t>(height) + 1);
  cutIntoRuns(gray, width, height, runs, rowStart);

  Forest forest{held.parent};
  forest.parent.resize(runs.size());
  std::iota(forest.parent.begin(), forest.parent.end(), std::size_t{0});
  forEachTouch(
      runs, rowStart, height, [&forest](std::size_t a, std::size_t b) { forest.unite(a, b); },
      [](std::size_t, std::size_t) {});

  std::vector<std::size_t>& areaOfRoot = held.areaOfRoot;
  areaOfRoot.assign(runs.size(), Area::npos);
  std::vector<std::size_t>& areaOfRun = held.areaOfRun;
  areaOfRun.resize(runs.size());
  std::vector<Area>& areas = held.areas;
  areas.clear();
  for (int y = 0; y < height; ++y) {
    for (std::size_t at = rowStart[static_cast<std::size_t>(y)];
         at < rowStart[static_cast<std::size_t>(y) + 1]; ++at) {
      const Run& run = runs[at];
      std::size_t& index = areaOfRoot[forest.find(at)];
      if (index == Area::npos) {
        index = areas.size();
        areas.push_back(Area{run.left, y, run.right, y + 1, run.dark});
      }
      Area& area = areas[index];
      area.left = std::min(area.left, run.left);
      area.right = std::max(area.right, run.right);
      area.bottom = y + 1;
      area.ground = area.ground || run.holdsSquare;
      area.graySum += run.graySum;
      area.pixels += static_cast<std::uint64_t>(run.right - run.left);
      areaOfRun[at] = index;
    }
  }
  // The area that surrounds another is the smallest neighbour whose box holds the other's.
  const auto surround = [&areas](std::size_t inner, std::size_t outer) {
    Area& area = areas[inner];
    if (areas[outer].encloses(area) &&
        (area.encloser == Area::npos || areas[area.encloser].box() > areas[outer].box())) {
      area.encloser = outer;
    }
  };
  forEachTouch(
      runs, rowStart, height, [](std::size_t, std::size_t) {},
      [&areaOfRun, &surround](std::size_t a, std::size_t b) {
        surround(areaOfRun[a], areaOfRun[b]);
        surround(areaOfRun[b], areaOfRun[a]);
      });

  // Outer areas decide first: a dark ground is lightened, a light ground keeps its colours, and
  // anything else (text, the counters of its letters) goes with what surrounds it.
  std::vector<std::size_t>& order = held.order;
  order.resize(areas.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&areas](std::size_t a, std::size_t b) { return areas[a].box() > areas[b].box(); });
  bool anyDarkGround = false;
  for (const std::size_t index : order) {
    Area& area = areas[index];
    if (area.ground) {
      area.lightenedBy = area.dark ? index : Area::npos;
      anyDarkGround = anyDarkGround || area.dark;
    } else if (area.encloser != Area::npos) {
      area.lightenedBy = areas[area.encloser].lightenedBy;
    }
  }
  if (!anyDarkGround) {
    return;
  }

  // The ground's own gray becomes white and white becomes black, stretched in between: a table of
  // the 256 grays per ground, made when the ground changes, instead of a division per pixel.
  std::array<std::uint8_t, 256> lightened{};
  std::size_t tableGround = Area::npos;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = gray.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (std::size_t at = rowStart[static_cast<std::size_t>(y)];
         at < rowStart[static_cast<std::size_t>(y) + 1]; ++at) {
      const std::size_t by = areas[areaOfRun[at]].lightenedBy;
      if (by == Area::npos) {
        continue;
      }
      if (by != tableGround) {
        const int ground = static_cast<int>(areas[by].graySum / std::max<std::uint64_t>(areas[by].pixels, 1));
        const int span = std::max(1, 255 - ground);
        for (int value = 0; value < 256; ++value) {
          lightened[static_cast<std::size_t>(value)] =
              static_cast<std::uint8_t>(std::clamp(255 - (value - ground) * 255 / span, 0, 255));
        }
        tableGround = by;
      }
      for (int x = runs[at].left; x < runs[at].right; ++x) {
        row[x] = lightened[row[x]];
      }
    }
  }
}

}  // namespace tallyvane::TextPolarity
