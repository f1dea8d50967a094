#include "updates/UpdatePackage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fakeservice/UpdateSigner.h"
#include "foundation/Base64.h"
#include "foundation/Cancelled.h"
#include "net/LiveQelTransport.h"
#include "support/DebianPackage.h"
#include "support/LoopbackServer.h"
#include "support/TemporaryFolder.h"
#include "updates/UpdateError.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;

// A real package of the offered release (0.2.0 for amd64) at least `size` bytes long.
std::string packageBytes(std::size_t size, const std::string& version = "0.2.0",
                         const std::string& architecture = "amd64") {
  testing::DebianPackage package;
  package.version = version;
  package.architecture = architecture;
  package.payloadBytes = size;
  return package.build();
}

std::vector<std::string> folderNames(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) {
    return names;
  }
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class UpdatePackageTest : public ::testing::Test {
 protected:
  UpdateItem itemFor(const std::string& bytes, const std::string& path = "/pkg.deb") const {
    UpdateItem item;
    item.buildVersion = "2";
    item.shortVersion = "0.2.0";
    item.system = "linux";
    item.architecture = "amd64";
    item.packageURL = server.url(path);
    item.packageLength = bytes.size();
    item.signature = signer.signBase64(bytes);
    return item;
  }

  fs::path fetch(const UpdateItem& item, const std::string& publicKey, bool feedIsLoopback = true) {
    return UpdatePackage::fetch(transport, item, publicKey, feedIsLoopback, folder / "updates", {}, {});
  }

  UpdateError::Kind failure(const UpdateItem& item, const std::string& publicKey,
                            bool feedIsLoopback = true) {
    try {
      fetch(item, publicKey, feedIsLoopback);
    } catch (const UpdateError& error) {
      return error.kind();
    }
    ADD_FAILURE() << "the package was accepted";
    return UpdateError::Kind::notSaved;
  }

  LoopbackServer server;
  LiveQelTransport transport;
  UpdateSigner signer = UpdateSigner::generate();
  testing::TemporaryFolder folder;
};

TEST_F(UpdatePackageTest, KeepsAVerifiedPackageReadableByTheUserAlone) {
  const std::string bytes = packageBytes(300'000);
  server.on("GET", "/pkg.deb", LoopbackReply::chunked({bytes.substr(0, 100'000), bytes.substr(100'000)}));
  // A package of an earlier session goes when a new one comes.
  fs::create_directories(folder / "updates");
  std::ofstream(folder / "updates" / "tallyvane-activity_0.1.9_amd64.deb") << "old";

  const fs::path kept = fetch(itemFor(bytes), signer.publicKey());

  EXPECT_EQ(kept, folder / "updates" / "tallyvane-activity_0.2.0_amd64.deb");
  EXPECT_EQ(folderNames(folder / "updates"), std::vector<std::string>{"tallyvane-activity_0.2.0_amd64.deb"});
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  struct stat info {};
  ASSERT_EQ(::stat(kept.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((folder / "updates").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(UpdatePackageTest, RefusesAndRemovesAPackageThatFailsAnyCheck) {
  const std::string bytes = packageBytes(50'000);
  std::string tampered = bytes;
  tampered[1234] ^= 1;
  server.on("GET", "/pkg.deb", LoopbackReply::text(200, bytes));
  server.on("GET", "/tampered.deb", LoopbackReply::text(200, tampered));
  server.on("GET", "/longer.deb", LoopbackReply::text(200, bytes + "more"));
  server.on("GET", "/cut.deb",
            LoopbackReply::chunked({bytes.substr(0, 20'000)}, {}, LoopbackReply::Ending::abort));
  server.on("GET", "/missing.deb", LoopbackReply::text(404, "not here"));
  // Genuinely signed, but not the release the feed offers, or no package at all.
  const std::string older = packageBytes(50'000, "0.1.0");
  const std::string otherArchitecture = packageBytes(50'000, "0.2.0", "arm64");
  const std::string plainBytes(50'000, 'p');
  server.on("GET", "/older.deb", LoopbackReply::text(200, older));
  server.on("GET", "/arm64.deb", LoopbackReply::text(200, otherArchitecture));
  server.on("GET", "/plain.deb", LoopbackReply::text(200, plainBytes));

  const UpdateSigner stranger = UpdateSigner::generate();
  struct Case {
    std::string name;
    std::function<UpdateItem()> item;
    std::string publicKey;
    UpdateError::Kind kind;
  };
  const std::string key = signer.publicKey();
  const std::vector<Case> cases = {
      {"signed by another key", [&] { return itemFor(bytes); }, stranger.publicKey(),
       UpdateError::Kind::badSignature},
      {"changed after signing",
       [&] {
         UpdateItem item = itemFor(bytes, "/tampered.deb");
         return item;
       },
       key, UpdateError::Kind::badSignature},
      {"no signature",
       [&] {
         UpdateItem item = itemFor(bytes);
         item.signature.clear();
         return item;
       },
       key, UpdateError::Kind::badSignature},
      {"signature not base64",
       [&] {
         UpdateItem item = itemFor(bytes);
         item.signature = "not a signature";
         return item;
       },
       key, UpdateError::Kind::badSignature},
      {"public key of 31 bytes", [&] { return itemFor(bytes); }, key.substr(0, 31),
       UpdateError::Kind::badSignature},
      {"public key of 33 bytes", [&] { return itemFor(bytes); }, key + "x", UpdateError::Kind::badSignature},
      {"longer than announced", [&] { return itemFor(bytes, "/longer.deb"); }, key,
       UpdateError::Kind::wrongSize},
      {"shorter than announced",
       [&] {
         UpdateItem item = itemFor(bytes);
         item.packageLength += 1;
         return item;
       },
       key, UpdateError::Kind::wrongSize},
      {"announced over the limit",
       [&] {
         UpdateItem item = itemFor(bytes);
         item.packageLength = UpdatePackage::maximumBytes + 1;
         return item;
       },
       key, UpdateError::Kind::wrongSize},
      {"cut short", [&] { return itemFor(bytes, "/cut.deb"); }, key, UpdateError::Kind::downloadFailed},
      {"not found", [&] { return itemFor(bytes, "/missing.deb"); }, key, UpdateError::Kind::downloadFailed},
      {"another version, signed", [&] { return itemFor(older, "/older.deb"); }, key,
       UpdateError::Kind::wrongVersion},
      {"another architecture, signed", [&] { return itemFor(otherArchitecture, "/arm64.deb"); }, key,
       UpdateError::Kind::wrongArchitecture},
      {"signed bytes that are no package", [&] { return itemFor(plainBytes, "/plain.deb"); }, key,
       UpdateError::Kind::notAPackage},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure(c.item(), c.publicKey), c.kind) << c.name;
    EXPECT_TRUE(folderNames(folder / "updates").empty()) << c.name << " left something behind";
  }
}

TEST_F(UpdatePackageTest, PlainHttpOnlyBetweenLoopbackEnds) {
  const std::string bytes = packageBytes(1000);
  server.on("GET", "/pkg.deb", LoopbackReply::text(200, bytes));
  UpdateItem item = itemFor(bytes);
  EXPECT_EQ(failure(item, signer.publicKey(), /*feedIsLoopback=*/false), UpdateError::Kind::insecurePackage);
  EXPECT_TRUE(server.requests("/pkg.deb").empty()) << "nothing is fetched over plain HTTP from a remote feed";

  struct Case {
    std::string url;
    bool feedIsLoopback;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://downloads.example/tallyvane.deb", false, true},
      {"http://downloads.example/tallyvane.deb", false, false},
      {"http://downloads.example/tallyvane.deb", true, false},
      {"http://localhost:9/tallyvane.deb", false, false},
      {"http://localhost:9/tallyvane.deb", true, true},
      {"http://localhost@downloads.example/tallyvane.deb", true, false},
      {"ftp://localhost/tallyvane.deb", true, false},
      {"/tallyvane.deb", true, false},
  };
  for (const Case& c : cases) {
    item.packageURL = c.url;
    EXPECT_EQ(UpdatePackage::allowsAddress(item, c.feedIsLoopback), c.allowed) << c.url;
  }
}

TEST_F(UpdatePackageTest, NamesTheFileItselfWhateverTheFeedSays) {
  UpdateItem item;
  item.buildVersion = "3";
  item.shortVersion = "../../evil";
  item.architecture = "amd64";
  EXPECT_EQ(UpdatePackage::fileName(item), "tallyvane-activity-update.deb");
  item.shortVersion = "1.2.3~rc1+deb12";
  EXPECT_EQ(UpdatePackage::fileName(item), "tallyvane-activity_1.2.3~rc1+deb12_amd64.deb");
}

TEST_F(UpdatePackageTest, AStoppedDownloadLeavesNothingBehind) {
  const std::string bytes = packageBytes(10'000);
  auto feed = std::make_shared<LoopbackFeed>();
  LoopbackReply reply = LoopbackReply::chunked({bytes.substr(0, 5000)});
  reply.feed = feed;
  server.on("GET", "/pkg.deb", reply);
  std::stop_source stop;
  const UpdateItem item = itemFor(bytes);
  const auto stopAtHalf = [&](std::uint64_t received, std::uint64_t) {
    if (received >= 5000) {
      stop.request_stop();
    }
  };
  EXPECT_THROW(UpdatePackage::fetch(transport, item, signer.publicKey(), true, folder / "updates", stopAtHalf,
                                    stop.get_token()),
               Cancelled);
  feed->finish();
  EXPECT_TRUE(folderNames(folder / "updates").empty());
}

}  // namespace
}  // namespace tallyvane
