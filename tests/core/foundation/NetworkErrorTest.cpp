#include "foundation/NetworkError.h"

#include <gtest/gtest.h>

#include <string>

namespace tallyvane {
namespace {

TEST(NetworkErrorTest, IsAUserFacingErrorWithItsSentence) {
  try {
    throw NetworkError(NetworkError::Code::timedOut);
  } catch (const UserFacingError& error) {
    EXPECT_EQ(error.userText(), "The request timed out.");
    EXPECT_EQ(std::string(error.what()), error.userText());
    ASSERT_NE(dynamic_cast<const NetworkError*>(&error), nullptr);
    EXPECT_EQ(dynamic_cast<const NetworkError&>(error).code(), NetworkError::Code::timedOut);
  }
}

}  // namespace
}  // namespace tallyvane
