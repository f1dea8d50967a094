#include "app/settings/SettingsAccount.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

using SettingsAccount::Row;

TEST(SettingsAccountTest, RowFollowsConnectionAccountAndFailure) {
  const TallyvaneAccount known{"u1", "Ada", "ada@example.com"};
  const struct {
    bool connected;
    std::optional<TallyvaneAccount> account;
    bool unavailable;
    Row row;
  } cases[] = {
      {false, std::nullopt, false, Row::signedOut},
      {false, known, true, Row::signedOut},
      {true, known, false, Row::accountKnown},
      // A failed reload keeps the account loaded earlier on screen.
      {true, known, true, Row::accountKnown},
      {true, std::nullopt, true, Row::loadFailed},
      {true, std::nullopt, false, Row::loading},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(::testing::Message() << each.connected << each.account.has_value() << each.unavailable);
    EXPECT_EQ(SettingsAccount::row(each.connected, each.account, each.unavailable), each.row);
  }
}

TEST(SettingsAccountTest, TitleSecondLineAndMonogram) {
  const struct {
    std::string name;
    std::string email;
    QString title;
    std::optional<QString> secondLine;
    QString monogram;
  } cases[] = {
      {"alpha beta gamma", "a@example.com", "alpha beta gamma", "a@example.com", "AB"},
      {"beta", "", "beta", std::nullopt, "B"},
      {"  alpha \t  beta  ", "", "  alpha \t  beta  ", std::nullopt, "AB"},
      {"", "quinn@example.com", "quinn@example.com", std::nullopt, "Q"},
      {"", "", "Signed in", std::nullopt, ""},
      {"7 seas", "", "7 seas", std::nullopt, "7S"},
      // A letter with a combining accent stays one character, and a flag stays whole.
      {"e\u0301mile zola", "", "e\u0301mile zola", std::nullopt, "E\u0301Z"},
      {"\U0001F1E9\U0001F1EA berlin", "", "\U0001F1E9\U0001F1EA berlin", std::nullopt,
       "\U0001F1E9\U0001F1EAB"},
      // The full case mapping: one lower-case letter may become two.
      {"\u00DFtraße", "", "\u00DFtraße", std::nullopt, "SS"},
      {"", "\u00E9lodie@example.com", "\u00E9lodie@example.com", std::nullopt, "\u00C9"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name + " / " + each.email);
    const TallyvaneAccount account{"u1", each.name, each.email};
    EXPECT_EQ(SettingsAccount::title(account), each.title);
    EXPECT_EQ(SettingsAccount::secondLine(account), each.secondLine);
    EXPECT_EQ(SettingsAccount::monogram(account), each.monogram);
  }
}

}  // namespace
}  // namespace tallyvane
