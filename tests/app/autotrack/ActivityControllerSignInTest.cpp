#include <QUrlQuery>

#include "AutoTrackFixture.h"
#include "foundation/NetworkError.h"

namespace tallyvane::testing {
namespace {

const std::string authorizationCode(43, 'c');

class SignInTest : public AutoTrackTest {
 protected:
  std::string pendingState() const {
    return QUrlQuery(opener.opened.back()).queryItemValue("state").toStdString();
  }
  static std::string callback(const std::string& state, const std::string& theCode = authorizationCode,
                              const std::string& scheme = AppIdentity::callbackScheme()) {
    return scheme + "://auth/callback?code=" + theCode + "&state=" + state;
  }
  void routeExchange(const TallyvaneSession& session, const std::string& workspaceID = "ws-b") {
    transport->route(
        "POST", "/api/internal/mac/exchange",
        FakeTransport::response(
            200, Json{{"cookie", session.cookie}, {"userId", session.userID}, {"workspaceId", workspaceID}}
                     .dump()));
  }
  void complete(const std::string& url) {
    run([this, url] { return controller->completeSignIn(url); });
  }
  void signIn(const TallyvaneSession& session) {
    routeExchange(session);
    controller->beginSignIn();
    complete(callback(pendingState()));
    settleTasks();
  }
};

TEST_F(SignInTest, BeginOpensTheAuthorizePageAndReopenShowsTheSameAttempt) {
  make();
  controller->reopenSignIn();  // no pending attempt: begins one
  ASSERT_EQ(opener.opened.size(), 1U);
  EXPECT_TRUE(controller->signingIn());
  const QUrl page = opener.opened[0];
  EXPECT_EQ(page.toString().toStdString().rfind(origin + "/auth/mac?", 0), 0U);
  controller->reopenSignIn();
  ASSERT_EQ(opener.opened.size(), 2U);
  EXPECT_EQ(opener.opened[1], page);
  controller->cancelSignIn();
  EXPECT_FALSE(controller->signingIn());
  EXPECT_FALSE(controller->signInPending());
}

TEST_F(SignInTest, RefusedCallbacksKeepTheAttemptWaiting) {
  routeService();
  make();
  controller->beginSignIn();
  const std::string earlier = pendingState();
  controller->beginSignIn();
  const std::string latest = pendingState();
  struct Case {
    std::string url;
    std::string text;
  };
  const std::vector<Case> cases = {
      {callback(latest, authorizationCode, "https"), "Tallyvane couldn\u2019t read that sign-in. Try again."},
      {AppIdentity::callbackScheme() + "://auth/callback?state=" + latest,
       "Tallyvane couldn\u2019t read that sign-in. Try again."},
      {callback(earlier), "That sign-in came from an earlier attempt. Finish signing in on the newest page."},
  };
  for (const Case& c : cases) {
    complete(c.url);
    EXPECT_EQ(controller->error(), c.text) << c.url;
    EXPECT_TRUE(controller->signingIn());
    EXPECT_TRUE(controller->signInPending());
  }
  EXPECT_EQ(transport->requestCount(), 0U);
  routeExchange(ada);
  complete(callback(latest));
  EXPECT_TRUE(controller->connected());
  EXPECT_EQ(controller->error(), std::nullopt);
}

TEST_F(SignInTest, ACallbackWithoutAnAttemptEndsOnlyWhenSignedOut) {
  routeService();
  make();
  complete(callback("state"));
  EXPECT_EQ(controller->error(), "That sign-in has ended. Choose Sign In with Browser to try again.");

  credentials.saveSession(ada, origin);
  storeWorkspaceKey("ws-a");
  make();
  complete(callback("state"));
  EXPECT_EQ(controller->error(), std::nullopt);
}

TEST_F(SignInTest, ExchangeFailuresHaveTheirTexts) {
  struct Case {
    std::function<void(FakeTransport&)> arrange;
    std::string text;
  };
  const auto refuse = [](int status, std::string errorCode) {
    return [status, errorCode](FakeTransport& t) {
      t.route(
          "POST", "/api/internal/mac/exchange",
          FakeTransport::response(status, Json{{"error", {{"code", errorCode}, {"message", "x"}}}}.dump()));
    };
  };
  const std::vector<Case> cases = {
      {refuse(401, "INVALID_HANDOFF"), "That sign-in expired. Try again."},
      {refuse(403, "SESSION_REQUIRED"), "Sign in again in your browser, then try again."},
      {[](FakeTransport& t) {
         t.route("POST", "/api/internal/mac/exchange", [](const HttpRequest&) -> HttpResponse {
           throw NetworkError(NetworkError::Code::secureConnectionFailed);
         });
       },
       "Couldn\u2019t reach Tallyvane. Check your connection and try again."},
      {refuse(503, "AUTH_SERVICE_UNAVAILABLE"), "Couldn\u2019t sign in. Try again."},
  };
  make();
  for (const Case& c : cases) {
    c.arrange(*transport);
    controller->beginSignIn();
    complete(callback(pendingState()));
    EXPECT_EQ(controller->error(), c.text);
    EXPECT_FALSE(controller->signingIn());
    EXPECT_FALSE(controller->signInPending());
    EXPECT_FALSE(controller->connected());
  }
}

TEST_F(SignInTest, TheFirstSignInTurnsOnLaunchAtLoginAndSignsNothingOut) {
  routeService();
  make();
  signIn(ada);
  EXPECT_TRUE(controller->connected());
  EXPECT_FALSE(controller->signingIn());
  EXPECT_EQ(controller->session(), ada);
  EXPECT_EQ(controller->workspaceID(), "ws-b");  // the workspace the service suggested
  EXPECT_EQ(loginItem.registrations, 1);
  EXPECT_TRUE(controller->loginEnabled());
  EXPECT_TRUE(signOuts().empty());
}

TEST_F(SignInTest, SigningInAgainSignsOutOnlyAReplacedSession) {
  routeService();
  credentials.saveSession(ada, origin);
  storeWorkspaceKey("ws-a");
  make();

  signIn(ada);  // the very same session
  EXPECT_TRUE(signOuts().empty());

  routeAccount(bob, "Bob");
  signIn(bob);
  EXPECT_EQ(controller->session(), bob);
  EXPECT_EQ(controller->workspaceID(), "ws-a");  // the stored workspace wins over the suggestion
  EXPECT_EQ(signOuts(), (std::vector<std::string>{ada.cookie}));
  EXPECT_EQ(loginItem.registrations, 0);
  EXPECT_EQ(keyring(), bob);
}

TEST_F(SignInTest, ASessionThatIsNotAdoptedIsSignedOut) {
  routeWorkspaces(Json::array({workspace("ws-c", "Acme", "client")}));
  credentials.saveSession(ada, origin);
  storeWorkspaceKey("ws-a");
  make();
  // The restored workspace's own start-up work (its context cannot be read here) ends first.
  settleTasks();
  signIn(bob);
  EXPECT_EQ(controller->error(),
            "Join or create a workspace where you track time in Tallyvane, then try again.");
  EXPECT_FALSE(controller->signingIn());
  EXPECT_EQ(controller->session(), ada);
  EXPECT_EQ(signOuts(), (std::vector<std::string>{bob.cookie}));
  EXPECT_EQ(keyring(), ada);
}

TEST_F(SignInTest, AFailedSelectSignsOutTheNewSessionAndKeepsTheOldOneInTheKeyring) {
  routeService(bob);
  credentials.saveSession(ada, origin);
  storeWorkspaceKey("ws-a");
  make();
  const std::string bobNamespace = controller->client().accountNamespace(bob.userID, "ws-a");
  std::ofstream(folder.path() / "Tallyvane Activity" / "accounts" / bobNamespace) << "in the way";
  signIn(bob);
  EXPECT_EQ(controller->session(), ada);
  EXPECT_EQ(keyring(), ada);
  EXPECT_EQ(signOuts(), (std::vector<std::string>{bob.cookie}));
}

}  // namespace
}  // namespace tallyvane::testing
