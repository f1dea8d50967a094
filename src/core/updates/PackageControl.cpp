#include "updates/PackageControl.h"

#include <utility>
#include <vector>

#include "foundation/Ascii.h"
#include "foundation/ChildProcess.h"

namespace tallyvane::PackageControl {
namespace {

// Two short fields; anything longer is not what was asked for.
constexpr std::size_t outputLimit = 4096;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<Fields> parse(std::string_view output) {
  Fields fields;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    const std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
      continue;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (Ascii::equalsIgnoringCase(name, "Version"))
      fields.version = value;
    else if (Ascii::equalsIgnoringCase(name, "Architecture"))
      fields.architecture = value;
  }
  if (fields.version.empty() || fields.architecture.empty())
    return std::nullopt;
  return fields;
}

std::optional<Fields> read(const std::filesystem::path& package, std::stop_token stop) {
  // An absolute path can never be taken for an option.
  const std::vector<std::string> arguments = {"--field", std::filesystem::absolute(package).string(),
                                              "Version", "Architecture"};
  const std::optional<ChildProcess::Result> result =
      ChildProcess::run(std::string(reader), arguments, outputLimit, std::move(stop));
  if (!result || result->exitStatus != 0)
    return std::nullopt;
  return parse(result->output);
}

}  // namespace tallyvane::PackageControl
