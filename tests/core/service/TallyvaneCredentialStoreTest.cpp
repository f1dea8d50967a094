#include "service/TallyvaneCredentialStore.h"

#include <gtest/gtest.h>

#include "ServiceTesting.h"
#include "support/InMemoryCredentialStore.h"

namespace tallyvane {
namespace {

using Kind = TallyvaneAPIError::Kind;
using testing::apiErrorKindOf;

class TallyvaneCredentialStoreTest : public ::testing::Test {
 protected:
  InMemoryCredentialStore store{"app.tallyvane.activity.tallyvane-api"};
  const TallyvaneSession first{"sid=first", "user-1"};
  const TallyvaneSession second{"sid=second", "user-2"};
};

TEST_F(TallyvaneCredentialStoreTest, KeysOneItemPerNormalisedOrigin) {
  store.saveSession(first, "HTTPS://LOCALHOST:443/");
  store.saveSession(second, "https://localhost");
  EXPECT_EQ(store.readSession("https://localhost/"), second);
  ASSERT_EQ(store.items.size(), 1u);
  EXPECT_EQ(store.items.begin()->first, std::make_pair(std::string("app.tallyvane.activity.tallyvane-api"),
                                                       std::string("https://localhost#session")));
  EXPECT_EQ(Json::parse(store.items.begin()->second), second.toJson());

  store.saveSession(first, "http://localhost:3000");
  EXPECT_EQ(store.items.size(), 2u);
  EXPECT_EQ(store.readSession("http://localhost:3000"), first);
  EXPECT_EQ(store.readSession("https://localhost"), second);
}

TEST_F(TallyvaneCredentialStoreTest, MissingItemIsNoFailure) {
  EXPECT_EQ(store.readSession("http://localhost:3000"), std::nullopt);
  EXPECT_NO_THROW(store.deleteSession("http://localhost:3000"));
  store.saveSession(first, "http://localhost:3000");
  store.deleteSession("HTTP://localhost:3000/");
  EXPECT_EQ(store.readSession("http://localhost:3000"), std::nullopt);
}

TEST_F(TallyvaneCredentialStoreTest, RefusedOriginNeverReachesTheKeychain) {
  for (const char* origin : {"http://127.1", "https://192.168.1.20", "https://localhost/api"}) {
    EXPECT_EQ(apiErrorKindOf([&] { store.readSession(origin); }), Kind::invalidOrigin);
    EXPECT_EQ(apiErrorKindOf([&] { store.saveSession(first, origin); }), Kind::invalidOrigin);
    EXPECT_EQ(apiErrorKindOf([&] { store.deleteSession(origin); }), Kind::invalidOrigin);
  }
  EXPECT_EQ(store.operations, 0);
}

TEST_F(TallyvaneCredentialStoreTest, UnreadableItemIsAStorageFailureAndStays) {
  const auto key = std::make_pair(store.service(), std::string("http://localhost:3000#session"));
  for (const char* stored : {"not json", R"({"cookie":"sid=abc"})", R"({"cookie":"sid=a b","userID":"u"})",
                             R"({"cookie":"sid=abc","userID":""})", R"(["sid=abc","u"])"}) {
    store.items[key] = stored;
    EXPECT_EQ(apiErrorKindOf([&] { store.readSession("http://localhost:3000"); }), Kind::credentialStorage)
        << stored;
    EXPECT_EQ(store.items[key], stored);
  }
}

TEST_F(TallyvaneCredentialStoreTest, KeychainFailuresSurfaceAsStorageFailures) {
  store.failing = true;
  EXPECT_EQ(apiErrorKindOf([&] { store.readSession("http://localhost"); }), Kind::credentialStorage);
  EXPECT_EQ(apiErrorKindOf([&] { store.saveSession(first, "http://localhost"); }), Kind::credentialStorage);
  EXPECT_EQ(apiErrorKindOf([&] { store.deleteSession("http://localhost"); }), Kind::credentialStorage);
}

}  // namespace
}  // namespace tallyvane
