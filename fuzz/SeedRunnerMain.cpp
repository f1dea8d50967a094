// Entry point of a fuzz target built without libFuzzer (the sanitizer build, where ctest runs it):
// it hands every file named on the command line, or found under a folder named there, to the target
// once, in name order, each in a buffer of exactly its size so that the sanitizers see any read past
// its end. A finding aborts the program the way it aborts libFuzzer, with the input's name printed
// just before; a run that reads no input at all fails, so an empty or misplaced corpus cannot pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// Seeds are small hand-made files; anything this large is a mistake, not an input worth reading.
constexpr std::uintmax_t maximumInputSize = 1 << 20;

std::vector<fs::path> inputsUnder(const fs::path& root) {
  if (fs::is_regular_file(root)) {
    return {root};
  }
  if (!fs::is_directory(root)) {
    throw std::runtime_error("There is no seed file or folder at " + root.string() + ".");
  }
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::vector<char> contents(const fs::path& input) {
  if (fs::file_size(input) > maximumInputSize) {
    throw std::runtime_error("The seed " + input.string() + " is larger than 1 MiB.");
  }
  std::ifstream stream(input, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  if (stream.bad()) {
    throw std::runtime_error("The seed " + input.string() + " could not be read.");
  }
  return bytes;
}

// An exception that escapes the target is a finding: noexcept turns it into std::terminate, which
// names it and aborts, as under libFuzzer, instead of letting main report it as a runner error.
void runTarget(const std::uint8_t* data, std::size_t size) noexcept {
  LLVMFuzzerTestOneInput(data, size);
}

void runOnce(const fs::path& input) {
  const auto bytes = contents(input);
  // A buffer of exactly the input's size, never null (an empty input gets an empty allocation).
  const auto data = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), data.get());
  std::cerr << "Running: " << input.string() << '\n' << std::flush;
  runTarget(data.get(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::size_t runs = 0;
    for (int index = 1; index < argc; ++index) {
      for (const auto& input : inputsUnder(argv[index])) {
        runOnce(input);
        ++runs;
      }
    }
    if (runs == 0) {
      throw std::runtime_error("No seed inputs were given.");
    }
    std::cerr << "Ran " << runs << " inputs without a finding.\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
}
