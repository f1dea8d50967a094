#include "platform/secrets/SecretServiceCredentialStore.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "activity/TallyvaneAPIError.h"
#include "foundation/Cancelled.h"
#include "support/ThrownError.h"

// libsecret 0.20 leaks a few bytes of item initialisation inside its password search, which only
// this test uses to look at the keychain from outside; the store's own calls stay checked. GLib is
// built without frame pointers, so the suppression needs full unwinding to see the caller.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:secret_password_searchv_sync\n";
}
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}

namespace tallyvane {
namespace {

using Kind = TallyvaneAPIError::Kind;

constexpr const char* testService = "test.tallyvane.activity.tallyvane-api";

bool secretServiceWithheld() {
  return std::getenv("TALLYVANE_NO_SECRET_SERVICE") != nullptr;
}

// The keyring of tests/env/mocks/locked_keyring.py, whose unlock prompt is never answered.
bool keyringLocked() {
  return std::getenv("TALLYVANE_LOCKED_KEYRING") != nullptr;
}

std::optional<Kind> apiErrorKindOf(const std::function<void()>& call) {
  const std::optional<TallyvaneAPIError> error = testing::thrownError<TallyvaneAPIError>(call);
  return error ? std::optional(error->kind()) : std::nullopt;
}

// What the keychain itself holds for an account: the labels and secrets of the matching items,
// seen without the store's own code.
struct StoredItem {
  std::string label;
  std::string secret;
};

const SecretSchema* storeSchema() {
  static const SecretSchema schema = {"app.tallyvane.activity.Session",
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

std::vector<StoredItem> storedItems(const std::string& account) {
  GError* error = nullptr;
  GList* found = secret_password_search_sync(storeSchema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL),
                                             nullptr, &error, "service", testService, "account",
                                             account.c_str(), static_cast<const char*>(nullptr));
  EXPECT_EQ(error, nullptr);
  std::vector<StoredItem> items;
  for (GList* node = found; node != nullptr; node = node->next) {
    auto* item = static_cast<SecretRetrievable*>(node->data);
    gchar* label = secret_retrievable_get_label(item);
    SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, &error);
    items.push_back({label, value != nullptr ? secret_value_get_text(value) : ""});
    g_free(label);
    if (value != nullptr) {
      secret_value_unref(value);
    }
  }
  g_list_free_full(found, g_object_unref);
  return items;
}

void plantItem(const std::string& account, const char* secret) {
  GError* error = nullptr;
  ASSERT_TRUE(secret_password_store_sync(storeSchema(), SECRET_COLLECTION_DEFAULT, "planted", secret, nullptr,
                                         &error, "service", testService, "account", account.c_str(),
                                         static_cast<const char*>(nullptr)));
}

class SecretServiceCredentialStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (secretServiceWithheld()) {
      GTEST_SKIP() << "runs inside with-keyring";
    }
  }

  SecretServiceCredentialStore store{testService};
  const TallyvaneSession first{"sid=first-secret", "user-1"};
  const TallyvaneSession second{"sid=second-secret", "user-2"};
};

TEST_F(SecretServiceCredentialStoreTest, RoundTripsOneItemPerOrigin) {
  EXPECT_EQ(store.readSession("https://localhost"), std::nullopt);
  EXPECT_NO_THROW(store.deleteSession("https://localhost"));

  store.saveSession(first, "HTTPS://LOCALHOST:443/");
  store.saveSession(second, "https://localhost/");
  EXPECT_EQ(store.readSession("https://localhost"), second);

  const std::vector<StoredItem> items = storedItems("https://localhost#session");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Json::parse(items[0].secret), second.toJson());
  EXPECT_EQ(items[0].label.find("sid="), std::string::npos);

  store.saveSession(first, "http://localhost:3000");
  EXPECT_EQ(store.readSession("http://localhost:3000"), first);
  EXPECT_EQ(store.readSession("https://localhost"), second);

  store.deleteSession("https://LOCALHOST:443");
  EXPECT_EQ(store.readSession("https://localhost"), std::nullopt);
  EXPECT_TRUE(storedItems("https://localhost#session").empty());
  EXPECT_EQ(store.readSession("http://localhost:3000"), first);
  store.deleteSession("http://localhost:3000");
}

TEST_F(SecretServiceCredentialStoreTest, InvalidOriginNeverTouchesTheKeychain) {
  EXPECT_EQ(apiErrorKindOf([&] { store.saveSession(first, "http://127.1"); }), Kind::invalidOrigin);
  EXPECT_EQ(apiErrorKindOf([&] { store.readSession("http://localhost."); }), Kind::invalidOrigin);
  EXPECT_EQ(apiErrorKindOf([&] { store.deleteSession("https://192.168.1.20"); }), Kind::invalidOrigin);
  EXPECT_TRUE(storedItems("http://127.1#session").empty());
}

TEST_F(SecretServiceCredentialStoreTest, UnreadableItemFailsAndStays) {
  const std::string account = "http://127.0.0.1:4000#session";
  plantItem(account, R"({"cookie":"sid=a b","userID":"u"})");
  EXPECT_EQ(apiErrorKindOf([&] { store.readSession("http://127.0.0.1:4000"); }), Kind::credentialStorage);
  EXPECT_EQ(storedItems(account).size(), 1u);
  store.deleteSession("http://127.0.0.1:4000");
}

// How many unlock prompts the locked keyring has shown.
unsigned promptsShown() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  EXPECT_EQ(error, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.tallyvane.Test", "Prompts", nullptr,
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  EXPECT_EQ(error, nullptr);
  unsigned shown = 0;
  if (reply != nullptr) {
    g_variant_get(reply, "(u)", &shown);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return shown;
}

// A read waiting on an unlock prompt that nobody answers ends when it is stopped, as a cancellation
// (never as a failed keyring), whether the stop comes while the prompt is open or before the read.
TEST(SecretServiceLockedTest, StopEndsAReadWaitingOnTheUnlockPrompt) {
  if (!keyringLocked()) {
    GTEST_SKIP() << "runs against the locked keyring";
  }
  // GLib 2.74 can deadlock when two threads first use the D-Bus connection type at once (the read's
  // lookup and this thread's prompt count): register it before the read starts.
  g_type_ensure(G_TYPE_DBUS_CONNECTION);
  SecretServiceCredentialStore store{testService};
  std::stop_source stop;
  auto read =
      std::async(std::launch::async, [&] { store.readSession("https://localhost", stop.get_token()); });
  while (promptsShown() == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop.request_stop();
  EXPECT_THROW(read.get(), Cancelled);

  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_THROW(store.readSession("https://localhost", stopped.get_token()), Cancelled);
}

// The private gnome-keyring with no display for its prompter: an unlock prompt ends at once, as
// one the user cancels.
bool promptCancelled() {
  return std::getenv("TALLYVANE_NO_PROMPTER") != nullptr;
}

void lockLoginCollection() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  ASSERT_EQ(error, nullptr);
  const gchar* const collections[] = {"/org/freedesktop/secrets/collection/login", nullptr};
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                "org.freedesktop.Secret.Service", "Lock",
                                                g_variant_new("(^ao)", collections), G_VARIANT_TYPE("(aoo)"),
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  EXPECT_EQ(error, nullptr);
  if (reply != nullptr) {
    g_variant_unref(reply);
  }
  g_object_unref(bus);
}

// With the collection locked, a clear alone finds nothing and succeeds, leaving the saved sign-in
// behind: the removal must unlock it first, and a cancelled unlock is a failure, not a success.
// The same cancelled unlock makes a save fail.
TEST(SecretServiceNoPrompterTest, ACancelledUnlockFailsTheRemovalAndTheSave) {
  if (!promptCancelled()) {
    GTEST_SKIP() << "runs inside with-keyring without a display";
  }
  SecretServiceCredentialStore store{testService};
  const std::string origin = "https://localhost";
  store.saveSession({"sid=kept", "user-1"}, origin);
  lockLoginCollection();
  EXPECT_EQ(apiErrorKindOf([&] { store.deleteSession(origin); }), Kind::credentialStorage);
  GError* error = nullptr;
  GList* left = secret_password_search_sync(storeSchema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL),
                                            nullptr, &error, "service", testService, "account",
                                            "https://localhost#session", static_cast<const char*>(nullptr));
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(g_list_length(left), 1u);
  g_list_free_full(left, g_object_unref);
  EXPECT_EQ(apiErrorKindOf([&] {
              store.saveSession({"sid=new", "user-2"}, origin);
            }),
            Kind::credentialStorage);
}

TEST(SecretServiceUnavailableTest, ReadFailsRatherThanFindingNothing) {
  if (!secretServiceWithheld()) {
    GTEST_SKIP() << "runs without a Secret Service";
  }
  SecretServiceCredentialStore store{testService};
  EXPECT_EQ(apiErrorKindOf([&] { store.readSession("https://localhost"); }), Kind::credentialStorage);
  EXPECT_EQ(apiErrorKindOf([&] {
              store.saveSession({"sid=x", "u"}, "https://localhost");
            }),
            Kind::credentialStorage);
}

}  // namespace
}  // namespace tallyvane
