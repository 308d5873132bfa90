#pragma once

#include <string>

class CMainThreadQueue;

// The signed-in player as the identity provider describes them; a value it does not give stays
// empty.
struct AppleUserData
{
    std::string userId;
    std::string fullName;
    std::string email;
    std::string identityToken;
    bool hasUser = false;
};

// Hears how a sign-in ended. The record is valid only during the call.
class AppleSignInListener
{
public:
    virtual ~AppleSignInListener() = default;
    virtual void SignInSucceeded(const AppleUserData& user) = 0;
    virtual void SignInFailed() = 0;
};

// Signs the player in with the identity provider of this machine: a credential file (the
// launcher's --signin-fixture) stands for the provider's answer, a JSON object with "user",
// "email", "identityToken" (texts) and "fullName" (an object of "givenName", "middleName" and
// "familyName"), each optional. The answer reaches the listener on a later turn of the main
// thread's queue; without a credential file, or with one that does not read, the sign-in fails.
// The identity token never reaches the log. Main thread.
class AppleSignIn
{
public:
    // A credential file larger than this is refused.
    static constexpr size_t MaxCredentialBytes = 64 * 1024;

    static AppleSignIn* sharedInstance();
    // The process-wide listener; none at start, and not owned.
    static void SetListener(AppleSignInListener* listener) { s_pListener = listener; }
    static AppleSignInListener* GetListener() { return s_pListener; }

    // Where answers are handed over, and the credential file (empty: none).
    void Configure(CMainThreadQueue* queue, std::string credentialFile);
    // Starts a sign-in: false when there is no queue to answer on (nothing starts).
    bool showLogin();

    // The record of a credential object's text; false for one that does not read as such.
    static bool ReadCredential(const std::string& text, AppleUserData& user);

private:
    void Complete() const;

    static inline AppleSignInListener* s_pListener = nullptr;
    CMainThreadQueue* m_pQueue = nullptr;
    std::string m_CredentialFile;
};
