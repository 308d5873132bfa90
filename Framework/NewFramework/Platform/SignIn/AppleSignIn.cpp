/*
 * Answers a sign-in from a local credential file. showLogin posts Complete to the queue given to
 * Configure, and Complete reads the file, parses it and tells the listener of success or failure.
 * Configure has to come first, because showLogin refuses without a queue. The listener is looked
 * up when the answer is delivered, so one set after showLogin still hears it.
 */
#include "Platform/SignIn/AppleSignIn.h"

#include "Platform/MainThreadQueue.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/Logger.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// A text member when present; false when present with another type.
bool ReadText(const json_spirit::mObject& object, const char* key, std::string& text)
{
    const auto found = object.find(key);
    if (found == object.end())
        return true;
    // An absent member leaves text as it was. A JSON null counts as present with another type, so
    // it fails the whole credential.
    if (found->second.type() != json_spirit::str_type)
        return false;
    text = found->second.get_str();
    return true;
}

// The name components in the system's default order, "given middle family".
bool ReadFullName(const json_spirit::mObject& credential, std::string& fullName)
{
    const auto found = credential.find("fullName");
    if (found == credential.end())
        return true;
    if (found->second.type() != json_spirit::obj_type)
        return false;
    for (const char* part : {"givenName", "middleName", "familyName"})
    {
        std::string text;
        if (!ReadText(found->second.get_obj(), part, text))
            return false;
        // Empty parts add no space: "Ann", "" and "Lee" give "Ann Lee". fullName must come in
        // empty, or the parts are joined onto what it holds.
        if (!text.empty())
            fullName += (fullName.empty() ? "" : " ") + text;
    }
    return true;
}

bool ReadCredentialFile(const std::string& path, std::string& text)
{
    std::error_code error;
    // The size is checked before anything is read, and the error_code overload reports a missing
    // file without throwing. A file of exactly MaxCredentialBytes passes.
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > AppleSignIn::MaxCredentialBytes)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}
} // namespace

AppleSignIn* AppleSignIn::sharedInstance()
{
    // Never deleted, so the pointer captured by a posted Complete stays valid.
    static AppleSignIn* instance = new AppleSignIn();
    return instance;
}

void AppleSignIn::Configure(CMainThreadQueue* queue, std::string credentialFile)
{
    m_pQueue = queue;
    m_CredentialFile = std::move(credentialFile);
}

bool AppleSignIn::showLogin()
{
    if (!m_pQueue)
    {
        SKY_LOG("Sign in: no identity provider to ask");
        return false;
    }
    m_pQueue->Post([this] { Complete(); });
    return true;
}

bool AppleSignIn::ReadCredential(const std::string& text, AppleUserData& user)
{
    json_spirit::mValue value;
    if (!json_spirit::read(text, value) || value.type() != json_spirit::obj_type)
        return false;
    const json_spirit::mObject& credential = value.get_obj();
    // Filled apart from the caller's record, so user is unchanged when a member has the wrong
    // type.
    AppleUserData read;
    const auto hasUser = credential.find("user");
    read.hasUser = hasUser != credential.end();
    if (!ReadText(credential, "identityToken", read.identityToken) ||
        !ReadText(credential, "user", read.userId) || !ReadText(credential, "email", read.email) ||
        !ReadFullName(credential, read.fullName))
        return false;
    user = std::move(read);
    return true;
}

void AppleSignIn::Complete() const
{
    // Without a listener the file is not even opened.
    AppleSignInListener* listener = s_pListener;
    if (!listener)
        return;
    std::string text;
    AppleUserData user;
    if (m_CredentialFile.empty())
        SKY_LOG("Sign in: no credential file; the sign-in failed");
    else if (!ReadCredentialFile(m_CredentialFile, text))
        SKY_LOG("Sign in: cannot read the credential file %s (at most %zu bytes); the sign-in failed",
                m_CredentialFile, MaxCredentialBytes);
    else if (!ReadCredential(text, user))
        SKY_LOG("Sign in: the credential file %s is no credential object; the sign-in failed",
                m_CredentialFile);
    else
    {
        SKY_LOG("Sign in: signed in%s", user.hasUser ? "" : " without a user identifier");
        listener->SignInSucceeded(user);
        return;
    }
    listener->SignInFailed();
}
