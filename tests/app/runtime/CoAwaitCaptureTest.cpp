// g++ 12 destroys twice a lambda that captures by value when it is written inside an expression
// that contains co_await (it also destroys a bitwise copy): a double free that only shows when the
// captured value owns memory. This test keeps such expressions out of the application's sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tallyvane {
namespace {

// True when a capture list holds a by-value capture ("x", "x = y", "=", "*this").
bool capturesByValue(const std::string& captures) {
  std::stringstream list(captures);
  std::string capture;
  while (std::getline(list, capture, ',')) {
    const auto first = capture.find_first_not_of(" \t\n");
    if (first == std::string::npos)
      continue;
    capture = capture.substr(first);
    if (capture[0] == '&' || capture.rfind("this", 0) == 0)
      continue;
    return true;
  }
  return false;
}

// The code without its comments (each replaced by a space).
std::string withoutComments(const std::string& source) {
  static const std::regex comment(R"(//[^\n]*|/\*[\s\S]*?\*/)");
  return std::regex_replace(source, comment, " ");
}

// The statements of `source` that contain co_await and a lambda capturing by value.
std::vector<std::string> offendingStatements(const std::string& text) {
  const std::string source = withoutComments(text);
  std::vector<std::string> found;
  static const std::regex lambda(R"(\[([^\[\]]*)\]\s*(\(|mutable|->|\{))");
  for (std::size_t at = source.find("co_await"); at != std::string::npos;
       at = source.find("co_await", at + 1)) {
    std::size_t start = source.find_last_of(";{}", at);
    start = start == std::string::npos ? 0 : start + 1;
    int depth = 0;
    std::size_t end = at;
    for (; end < source.size(); ++end) {
      const char c = source[end];
      if (c == '(' || c == '[' || c == '{')
        ++depth;
      if (c == ')' || c == ']' || c == '}')
        --depth;
      if ((c == ';' && depth <= 0) || depth < 0)
        break;
    }
    const std::string statement = source.substr(start, end - start);
    for (std::sregex_iterator it(statement.begin(), statement.end(), lambda), last; it != last; ++it) {
      if (capturesByValue((*it)[1].str())) {
        found.push_back(statement);
        break;
      }
    }
  }
  return found;
}

TEST(CoAwaitCaptureTest, TheCheckFindsByValueCapturesInsideACoAwaitExpressionOnly) {
  const std::string source = R"(
    // co_await rt::runBlocking(pool, [commented](std::stop_token) {});
    auto call = rt::runBlocking(pool, [client](std::stop_token stop) { return client.read(stop); });
    co_await std::move(call);
    co_await rt::runBlocking(pool, [](std::stop_token) { return 1; });
    co_await rt::runBlocking(pool, [&store, this](std::stop_token) { store.save(); });
    const auto value = co_await rt::runBlocking(pool, [session = session_](std::stop_token s) {
      return read(session, s);
    });
    co_await rt::whenAll(first(), [=]() -> rt::Task<> { co_return; }());
  )";
  const std::vector<std::string> found = offendingStatements(source);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(found[0].find("session = session_"), std::string::npos);
  EXPECT_NE(found[1].find("[=]"), std::string::npos);
}

TEST(CoAwaitCaptureTest, TheApplicationWritesNoByValueCaptureInsideACoAwaitExpression) {
  const std::filesystem::path root = TALLYVANE_SOURCE_DIR;
  ASSERT_TRUE(std::filesystem::is_directory(root / "src" / "app"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "src" / "app")) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
      continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    for (const std::string& statement : offendingStatements(text.str())) {
      ADD_FAILURE() << entry.path() << ": name the lambda in a statement of its own before awaiting:\n"
                    << statement;
    }
  }
}

}  // namespace
}  // namespace tallyvane
