/*
 * Drives the sign-in from a credential file to the listener's answer, and checks what is handed
 * over and what stays out of the log. Each test writes its file into a temporary folder and opens
 * a SignInSession on that path. Calling showLogin starts the work, and the answer arrives when the
 * session's queue runs. Listener and queue are set on process-wide state, which the session clears
 * again when it ends.
 */
#include "Platform/SignIn/AppleSignIn.h"
#include "Platform/MainThreadQueue.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
class KeptSignIn : public AppleSignInListener
{
public:
    void SignInSucceeded(const AppleUserData& user) override { signedIn = user; }
    void SignInFailed() override { ++failures; }

    // Stays empty until an answer arrives, so a success with empty fields can be told from no
    // answer at all.
    std::optional<AppleUserData> signedIn;
    int32_t failures = 0;
};

// Sets the process-wide listener for the test's length.
class SignInSession
{
public:
    explicit SignInSession(const std::string& credentialFile)
    {
        AppleSignIn::SetListener(&listener);
        AppleSignIn::sharedInstance()->Configure(&queue, credentialFile);
    }
    // The body runs before the members are destroyed, so the shared instance lets go of the queue
    // and the listener while both still exist.
    ~SignInSession()
    {
        AppleSignIn::SetListener(nullptr);
        AppleSignIn::sharedInstance()->Configure(nullptr, "");
    }

    // Starts a sign-in and hands its answer over, as the next frame does.
    void SignIn()
    {
        // A failed ASSERT leaves this helper but not the calling test, which goes on with no
        // answer recorded.
        ASSERT_TRUE(AppleSignIn::sharedInstance()->showLogin());
        EXPECT_FALSE(listener.signedIn || listener.failures) << "answered within showLogin";
        queue.RunDue(0.0);
    }

    CMainThreadQueue queue;
    KeptSignIn listener;
};

constexpr const char* SecretToken = "eyJ.identity-token-never-logged.sig";
} // namespace

TEST(AppleSignIn, ACredentialGivesOnlyTheValuesItCarries)
{
    struct Case
    {
        const char* name;
        std::string credential;
        // Filled in the order userId, fullName, email, identityToken, hasUser.
        AppleUserData expected;
    };
    const std::string token = SecretToken;
    // Name parts that are present are joined by single spaces, so a family name alone gives "Lee"
    // with no space before it. A missing user identifier is still a success, marked by hasUser
    // being false.
    const Case cases[] = {
        {"no e-mail and no name",
         R"({"user": "001.abc", "identityToken": ")" + token + R"("})",
         {"001.abc", "", "", token, true}},
        {"everything",
         R"({"user": "001.abc", "email": "ann@example.test", "identityToken": "t",
             "fullName": {"givenName": "Ann", "middleName": "B.", "familyName": "Lee"}})",
         {"001.abc", "Ann B. Lee", "ann@example.test", "t", true}},
        {"a family name alone",
         R"({"user": "u", "fullName": {"familyName": "Lee"}})",
         {"u", "Lee", "", "", true}},
        {"no user identifier",
         R"({"email": "ann@example.test", "identityToken": "t"})",
         {"", "", "ann@example.test", "t", false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.Write("credential.json", c.credential);
        LogCapture log;
        SignInSession session(folder / "credential.json");
        session.SignIn();
        // Must be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(session.listener.signedIn);
        const AppleUserData& user = *session.listener.signedIn;
        EXPECT_EQ(user.userId, c.expected.userId);
        EXPECT_EQ(user.fullName, c.expected.fullName);
        EXPECT_EQ(user.email, c.expected.email);
        EXPECT_EQ(user.identityToken, c.expected.identityToken);
        EXPECT_EQ(user.hasUser, c.expected.hasUser);
        EXPECT_EQ(session.listener.failures, 0);
        EXPECT_FALSE(log.Contains(token));
        EXPECT_FALSE(log.Contains("001.abc"));
    }
}

TEST(AppleSignIn, WithoutAReadableCredentialTheSignInFails)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> credential;
    };
    // One value of the wrong type fails the whole sign-in, even beside a readable user. The
    // unparsable text contains the token, so an error message that quoted its input would show up
    // in the log check. In the last case the e-mail alone fills MaxCredentialBytes and the JSON
    // around it exceeds the limit; the text is otherwise well formed.
    const Case cases[] = {
        {"no credential file", std::nullopt},
        {"not JSON", std::string("{\"user\": ") + SecretToken},
        {"not an object", R"(["001.abc"])"},
        {"a user that is no text", R"({"user": 7})"},
        {"a name that is no object", R"({"user": "u", "fullName": "Ann Lee"})"},
        {"a name part that is no text", R"({"user": "u", "fullName": {"givenName": 1}})"},
        {"a token that is no text", R"({"user": "u", "identityToken": {"t": 1}})"},
        {"too large",
         R"({"user": "u", "email": ")" + std::string(AppleSignIn::MaxCredentialBytes, 'a') + "\"}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.credential)
            folder.Write("credential.json", *c.credential);
        LogCapture log;
        SignInSession session(folder / "credential.json");
        session.SignIn();
        EXPECT_FALSE(session.listener.signedIn);
        EXPECT_EQ(session.listener.failures, 1);
        EXPECT_TRUE(log.Contains("the sign-in failed"));
        EXPECT_FALSE(log.Contains(SecretToken));
    }
    // The last session has set the queue back to null. A listener is set again so that its absence
    // cannot be why showLogin refuses.
    KeptSignIn listener;
    AppleSignIn::SetListener(&listener);
    EXPECT_FALSE(AppleSignIn::sharedInstance()->showLogin()) << "no queue to answer on";
    AppleSignIn::SetListener(nullptr);
}

TEST(AppleSignIn, AnAnswerWithoutAListenerIsDropped)
{
    TempFolder folder;
    folder.Write("credential.json", R"({"user": "u"})");
    SignInSession session(folder / "credential.json");
    ASSERT_TRUE(AppleSignIn::sharedInstance()->showLogin());
    // Removed between start and delivery: the answer has to look up the listener when it runs, as
    // one remembered from showLogin would still be called here.
    AppleSignIn::SetListener(nullptr);
    session.queue.RunDue(0.0);
    EXPECT_FALSE(session.listener.signedIn);
    EXPECT_EQ(session.listener.failures, 0);
}
