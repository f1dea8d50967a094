#include "evidence/ScreenText.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BuildConfiguration.h"

namespace tallyvane {
namespace {

constexpr const char* cred = "[redacted credential]";
constexpr const char* card = "[redacted card number]";

struct RedactionCase {
  std::string input;
  std::string expected;
};

std::string repeat(char c, std::size_t n) {
  return std::string(n, c);
}
std::string alnum(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += "aB3"[i % 3];
  }
  return out;
}

void expectRedactions(const std::vector<RedactionCase>& cases) {
  for (const RedactionCase& c : cases) {
    EXPECT_EQ(ScreenText::redactKnownSecrets(c.input), c.expected) << c.input;
  }
}

TEST(ScreenTextTest, PrivateKeyBlocks) {
  const std::string body = "\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n";
  expectRedactions({
      {"a -----BEGIN PRIVATE KEY-----" + body + "-----END PRIVATE KEY----- b",
       std::string("a ") + cred + " b"},
      {"-----BEGIN RSA PRIVATE KEY-----" + body + "-----END OPENSSH PRIVATE KEY-----\nrest",
       std::string(cred) + "\nrest"},
      {"x -----BEGIN ENCRYPTED PRIVATE KEY-----" + body, std::string("x ") + cred + "\n"},
      {"-----BEGIN OPENSSH PRIVATE KEY-----" + body + "tail", cred},
      {"-----BEGIN PUBLIC KEY-----" + body + "-----END PUBLIC KEY-----",
       "-----BEGIN PUBLIC KEY-----" + body + "-----END PUBLIC KEY-----"},
      {"-----begin private key-----" + body, "-----begin private key-----" + body},
  });
}

TEST(ScreenTextTest, TokensOfTheFirstGroup) {
  const std::string service = std::string(BuildConfiguration::apiTokenPrefix);
  expectRedactions({
      {"key " + service + alnum(32) + " end", std::string("key ") + cred + " end"},
      {"key " + service + alnum(31), "key " + service + alnum(31)},
      {"sk-proj-" + alnum(20), cred},
      {"SK-" + alnum(12) + ".", std::string(cred) + "."},
      {"sk-" + alnum(11), "sk-" + alnum(11)},
      {"task-" + alnum(20), "task-" + alnum(20)},
      // A token that ends in a hyphen is taken with that hyphen.
      {"sk-" + alnum(14) + "- next", std::string(cred) + " next"},
      {"ghp_" + alnum(36), cred},
      {"token gho_" + alnum(16) + ", ghu_" + alnum(16) + " ghs_" + alnum(16) + " ghr_" + alnum(16),
       std::string("token ") + cred + ", " + cred + " " + cred + " " + cred},
      {"ghx_" + alnum(36), "ghx_" + alnum(36)},
      {"_ghp_" + alnum(36), "_ghp_" + alnum(36)},
      {"ghp_" + alnum(15), "ghp_" + alnum(15)},
      {"github_pat_11ABCDEFG0_" + alnum(40), cred},
      {"AKIAIOSFODNN7EXAMPLE", cred},
      {"id=akiaiosfodnn7example;", std::string("id=") + cred + ";"},
      {"AKIAIOSFODNN7EXAMPLEX", "AKIAIOSFODNN7EXAMPLEX"},
  });
}

TEST(ScreenTextTest, TokensOfTheSecondGroup) {
  const std::string google = "AIza" + alnum(35);
  expectRedactions({
      {"sk_live_" + alnum(24), cred},
      {"RK_TEST_" + alnum(16), cred},
      {"pk_live_" + alnum(24), "pk_live_" + alnum(24)},
      {"sk_live_" + alnum(15), "sk_live_" + alnum(15)},
      {"xoxb-1234567890-abcdefghij", cred},
      {"xoxp-123456789-", cred},
      {"xoxz-1234567890-abcdefghij", "xoxz-1234567890-abcdefghij"},
      {"xoxb-123456789", "xoxb-123456789"},
      {"key=" + google + "&", std::string("key=") + cred + "&"},
      {"AIza" + alnum(34), "AIza" + alnum(34)},
      {"AIza" + alnum(36), "AIza" + alnum(36)},
      // A Google key whose last character is a hyphen.
      {"AIza" + alnum(34) + "-", cred},
      {"AIza" + alnum(34) + "- more", std::string(cred) + " more"},
  });
}

TEST(ScreenTextTest, JsonWebTokens) {
  const std::string jwt =
      "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U";
  expectRedactions({
      {"Bearer-less " + jwt + " end", std::string("Bearer-less ") + cred + " end"},
      {"x" + jwt, "x" + jwt},
      {"é" + jwt, "é" + jwt},
      {"eyJ-eyJ-eyJ- " + jwt, "eyJ-eyJ-eyJ- " + std::string(cred)},
      {"eyJhbGciOiJIUzI1NiJ9.abJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3",
       "eyJhbGciOiJIUzI1NiJ9.abJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3"},
      {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.short",
       "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.short"},
  });
}

TEST(ScreenTextTest, LabelledCredentials) {
  expectRedactions({
      {"password= hunter2 and more", std::string(cred) + " and more"},
      {"Authorization: Bearer abc.def-ghi\nnext", std::string(cred) + "\nnext"},
      {"authorization :bearer   tok", cred},
      {"Authorization: Basic dXNlcjpwYXNz", "Authorization: Basic dXNlcjpwYXNz"},
      {"API_KEY=12345 x", std::string(cred) + " x"},
      {"api-key: 12345", cred},
      {"Api Key = 12345", cred},
      {"apikey:x", cred},
      {"Secret:\n\n   value rest", std::string(cred) + " rest"},
      {"client_secret: value", std::string("client_") + cred},
      // RedactionCase-insensitive matching folds characters beyond ASCII too (a long s).
      {"\u017Fecret: value", cred},
      {"client-secret: value", std::string("client-") + cred},
      {"password is hunter2", "password is hunter2"},
      {"password: ghp_" + alnum(36), std::string(cred) + " credential]"},
  });
}

// Redacting a result again must change nothing: titles are redacted at capture and again by each
// request that carries them. `twice` is what a second redaction gives, `unchanged` the result of the
// first.
struct StableRedactionCase {
  std::string input;
  std::string once;
  std::optional<std::string> twice;
};
constexpr std::nullopt_t unchanged = std::nullopt;

void expectStableRedactions(const std::vector<StableRedactionCase>& cases) {
  for (const StableRedactionCase& c : cases) {
    const std::string once = ScreenText::redactKnownSecrets(c.input);
    EXPECT_EQ(once, c.once) << c.input;
    EXPECT_EQ(ScreenText::redactKnownSecrets(once), c.twice.value_or(c.once)) << c.input;
  }
}

// A credential label may be one part of a longer name joined by "_", "." or "-", in any case, and
// the name may be quoted as a key: from the label through the value becomes one replacement, the
// name's parts before the label stay.
TEST(ScreenTextTest, CredentialsWrittenAsSettingNames) {
  const std::string c = cred;
  expectStableRedactions({
      {"DB_PASSWORD=hunter2hunter2 .env - editor", "DB_" + c + " .env - editor", unchanged},
      {"CLIENT_SECRET=9f8e7d6c5b4a3f2e1d0c .env", "CLIENT_" + c + " .env", unchanged},
      {"AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMIK7MDENGbPxRfiCYEXAMPLEKEY deploy.env", "AWS_" + c + " deploy.env",
       unchanged},
      {"export MYSQL_ROOT_PASSWORD=s3cr3t JWT_SECRET=abc", "export MYSQL_ROOT_" + c + " JWT_" + c, unchanged},
      {"GITHUB_TOKEN=0123456789abcdef", "GITHUB_" + c, unchanged},
      {"db.password.file: /run/pw", "db." + c, unchanged},
      {"Passwd = hunter2", c, unchanged},
      {"x-api-key-id: 42", "x-" + c, unchanged},
      // The value an earlier pattern took goes with the label as the first word of its replacement.
      {"OPENAI_API_KEY=sk-proj-" + alnum(20), "OPENAI_" + c + " credential]", unchanged},
      // A quoted value runs to its closing quote; a backslash escapes a quote inside it.
      {R"({"password": "correct horse battery", "user": "ana"})", "{\"" + c + R"(, "user": "ana"})",
       unchanged},
      {R"('api_key' => 'k3y w0rd', 'debug' => true)", "'" + c + ", 'debug' => true", unchanged},
      {R"(secret = "a \"quoted\" word" next)", c + " next", unchanged},
      {R"("Authorization": "Bearer abc def")", "\"" + c, unchanged},
      {R"("api_key": "sk-proj-)" + alnum(20) + "\"", "\"" + c, unchanged},
      // In a URL's query the value ends at the next parameter or the fragment.
      {"https://example.org/cb?access_token=abc123&state=xyz#top",
       "https://example.org/cb?access_" + c + "&state=xyz#top", unchanged},
      {"/oauth?code=1&client_secret=s3cr3t#done", "/oauth?code=1&client_" + c + "#done", unchanged},
      // A URL's password alone, up to the last "@" before the host.
      {"postgres://app:hunter2@db.internal:5432/app", "postgres://app:" + c + "@db.internal:5432/app",
       unchanged},
      {"redis://:p@ss@cache:6379/0", "redis://:" + c + "@cache:6379/0", unchanged},
      // Over-redaction of a harmless value is accepted: the name holds a label as one of its parts.
      {"PASSWORD_MIN_LENGTH: 12", c, unchanged},
      // Plain words stay: a label that is not a whole part of a name, or has no value.
      {"secretary: Ana", "secretary: Ana", unchanged},
      {"Passwords are hard", "Passwords are hard", unchanged},
      {"token ring", "token ring", unchanged},
      {"Open the password reset link", "Open the password reset link", unchanged},
      {"max_tokens: 1024, mypassword=x", "max_tokens: 1024, mypassword=x", unchanged},
      {"?tokens=5&page=2", "?tokens=5&page=2", unchanged},
      {"https://example.org:8080/@ana", "https://example.org:8080/@ana", unchanged},
  });
}

TEST(ScreenTextTest, CardNumbers) {
  expectRedactions({
      {"4111 1111 1111 1111", card},
      {"pay 4111-1111-1111-1111 now", std::string("pay ") + card + " now"},
      {"5555555555554444", card},
      {"3782 822463 10005", card},
      {"6011111111111117.", std::string(card) + "."},
      {"4111 1111 1111 1112", "4111 1111 1111 1112"},
      {"4111  1111 1111 1111", "4111  1111 1111 1111"},
      {"41111111111111111111", "41111111111111111111"},
      {"x-4111111111111111", "x-4111111111111111"},
      {"4111111111111111-x", "4111111111111111-x"},
      {"a 4111111111111111 b 5555555555554444 c", std::string("a ") + card + " b " + card + " c"},
      // A neighbouring group in the same run: an expiry, a security code, a year or a reference.
      {"4111 1111 1111 1111 12/26", std::string(card) + " 12/26"},
      {"5555 5555 5555 4444 123", std::string(card) + " 123"},
      {"Ref 2024 4111 1111 1111 1111", std::string("Ref 2024 ") + card},
      {"378282246310005 2027", std::string(card) + " 2027"},
      {"exp 0426 6011 1111 1111 1117 cvv 999", std::string("exp 0426 ") + card + " cvv 999"},
      {"4111 1111 1111 1111 378282246310005", std::string(card) + " " + card},
      // Overlapping valid sequences become one replacement.
      {"4111 1111 1111 1111 5555 5555 5555 4444", card},
      {"4111 1111 1111 1111 1234", std::string(card) + " 1234"},
      {"4111-1111-1111-1111-12", "4111-1111-1111-1111-12"},
      // The longest stretch a card may span is a card in any layout, also when its run goes on
      // to 20 digits or more, or past a hyphen.
      {"4111 11111111 1111 2026", std::string(card) + " 2026"},
      {"Visa 4111 11111111 1111 1234", std::string("Visa ") + card + " 1234"},
      {"4111 11111111 1111 12-26", std::string(card) + " 12-26"},
      // Inside a longer run only a card's printed layout counts: a line of short numbers keeps
      // its Luhn-valid stretches.
      {"542 19 9688 774 40 5", "542 19 9688 774 40 5"},
      {"12 4111 1111 1111 9", std::string("12 ") + card},
      {"7 3782 822463 10005", std::string("7 ") + card},
      {"7 3056 930902 5904", std::string("7 ") + card},
      // Any decimal digits count.
      {"٤١١١ ١١١١ ١١١١ ١١١١", card},
      {"４１１１１１１１１１１１１１１１", card},
  });
  EXPECT_EQ(ScreenText::redactCardNumbers("password: 4111111111111111"), std::string("password: ") + card);
}

TEST(ScreenTextTest, EveryPatternCompiles) {
  // A pattern that does not compile throws on first use instead of being left out.
  EXPECT_NO_THROW(ScreenText::redactKnownSecrets("x"));
}

TEST(ScreenTextTest, TextWithoutSecretsIsReturnedByteForByte) {
  const std::string text = "Quarterly report — draft 3\nTotal: 1 234 567 units\n";
  EXPECT_EQ(ScreenText::redactKnownSecrets(text), text);
}

TEST(ScreenTextTest, RedactsFromSeveralThreadsAtOnce) {
  const std::string text = "token ghp_" + alnum(36) + " card 4111 1111 1111 1111 password: x\n";
  const std::string expected = std::string("token ") + cred + " card " + card + " " + cred + "\n";
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        failures[static_cast<std::size_t>(t)] += ScreenText::redactKnownSecrets(text) != expected;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(ScreenTextTest, BoundedCutsAtWholeCharacters) {
  const std::string family =
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // 18 bytes
  EXPECT_EQ(ScreenText::bounded("short", 500), "short");
  EXPECT_EQ(ScreenText::bounded(repeat('a', 499) + "é", 500), repeat('a', 499));
  EXPECT_EQ(ScreenText::bounded("abc", 0), "");
  EXPECT_EQ(ScreenText::bounded("x" + family, 18), "x");
  EXPECT_EQ(ScreenText::bounded("x" + family, 19), "x" + family);
}

RecognizedTextBox box(double midY, double minX, std::optional<std::string> text) {
  return {midY, minX, std::move(text)};
}

TEST(ScreenTextTest, ReadingOrder) {
  EXPECT_EQ(ScreenText::recognizedText({}), "");
  EXPECT_EQ(ScreenText::recognizedText({box(0.5, 0.1, std::nullopt)}), "");
  // Higher lines first even when the lower one starts further left; within 0.015 (inclusive) of
  // each other, left to right, each as its own line; a box without a reading adds no line.
  EXPECT_EQ(ScreenText::recognizedText({box(0.2, 0.0, "low"), box(0.015, 0.6, "right"), box(0.8, 0.5, "top"),
                                        box(0.5, 0.2, std::nullopt), box(0.0, 0.1, "left")}),
            "top\nlow\nleft\nright");
  // Equal positions keep the engine's order.
  EXPECT_EQ(
      ScreenText::recognizedText({box(0.5, 0.1, "first"), box(0.5, 0.1, "second"), box(0.5, 0.1, "third")}),
      "first\nsecond\nthird");
}

class FakeRecognizer : public TextRecognizer {
 public:
  explicit FakeRecognizer(std::vector<RecognizedTextBox> boxes) : boxes_(std::move(boxes)) {}
  std::vector<RecognizedTextBox> recognize(const ScreenImage&) override {
    if (fails) {
      throw std::runtime_error("engine failed");
    }
    return boxes_;
  }
  bool fails = false;

 private:
  std::vector<RecognizedTextBox> boxes_;
};

TEST(ScreenTextTest, RecognizeRedactsAndCutsToTheBudget) {
  FakeRecognizer recognizer({box(0.9, 0, "password: hunter2"), box(0.5, 0, repeat('x', 13'000))});
  const std::string text = ScreenText::recognize(recognizer, ScreenImage{});
  EXPECT_EQ(text, std::string(cred) + "\n" + repeat('x', 12'000 - 22));
  recognizer.fails = true;
  EXPECT_THROW(ScreenText::recognize(recognizer, ScreenImage{}), std::runtime_error);
}

}  // namespace
}  // namespace tallyvane
