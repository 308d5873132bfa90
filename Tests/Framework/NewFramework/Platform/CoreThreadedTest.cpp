/*
 * Checks the platform layer: thread ids and names, opening addresses, clipboard and sharing,
 * alerts, proxy, language and the stored vendor id. Much of this state belongs to the process or
 * the thread, so the tests run thread checks on short-lived threads and put back the settings and
 * variables they change. Where a call has no visible result, the captured log or the list of
 * opened addresses shows what it did.
 */
#include "Platform/Core.h"

#include "BaseApplication/LegacyFeatures.h"
#include "Support/LogCapture.h"
#include "Support/OpenedURLs.h"
#include "Support/TestFileIO.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>
#include <vector>

namespace
{
// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    // A null value removes the variable. The name is kept as a pointer, so it must outlive the
    // object, as a string literal does.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // Copied at once, because the text getenv points to may change when the variable is set.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // An empty old value counts as not set, so the variable is removed. Objects for the same
        // name must end in reverse order, which nested scopes ensure.
        if (m_old.empty())
            unsetenv(m_name);
        else
            setenv(m_name, m_old.c_str(), 1);
    }

private:
    const char* m_name;
    std::string m_old;
};
} // namespace

TEST(CoreTest, ThreadTableRegistersOnlyIdsZeroToFive)
{
    LogCapture log;
    // A new thread starts without an id, and the test runner's own thread keeps whatever it has.
    std::thread(
        [&]
        {
            EXPECT_EQ(CCore::GetThreadID(), -1);
            // The first number past the range; it is logged and leaves the thread unregistered.
            CCore::SetThreadID(6);
            EXPECT_TRUE(log.Contains("Trying to set invalid thread ID"));
            EXPECT_EQ(CCore::GetThreadID(), -1);
            CCore::SetThreadID(-1);
            EXPECT_EQ(CCore::GetThreadID(), -1);

            CCore::SetThreadID(THREAD_NONE); // reserved, yet accepted
            EXPECT_EQ(CCore::GetThreadID(), 0);
            CCore::ClearThreadID();

            CCore::SetThreadID(THREAD_NETWORK_TRANSPORT);
            EXPECT_TRUE(CCore::IsThread(THREAD_NETWORK_TRANSPORT));
            EXPECT_FALSE(CCore::IsThread(THREAD_RENDER));
            EXPECT_FALSE(CCore::IsThread(6));
            // The id belongs to the thread that set it, so another thread asking at the same
            // moment gets false.
            std::thread([] { EXPECT_FALSE(CCore::IsThread(THREAD_NETWORK_TRANSPORT)); }).join();
            CCore::ClearThreadID();
            EXPECT_EQ(CCore::GetThreadID(), -1);
        })
        .join();
}

TEST(CoreTest, ThreadNamesAreCutToWhatTheSystemKeeps)
{
    std::thread(
        []
        {
            CCore::SetThreadName("HTTP Request Consumer");
            char name[32] = {};
            ASSERT_EQ(pthread_getname_np(pthread_self(), name, sizeof name), 0);
            // Linux keeps 15 characters and a closing zero, so the 21 characters are cut after
            // "Co".
            EXPECT_STREQ(name, "HTTP Request Co");
            CCore::SetThreadName("Tex Loader");
            ASSERT_EQ(pthread_getname_np(pthread_self(), name, sizeof name), 0);
            EXPECT_STREQ(name, "Tex Loader");
        })
        .join();
}

TEST(CoreTest, OpensOnlyWebAddresses)
{
    LogCapture log;
    OpenedURLs opened;
    // Covers other schemes, a leading dash that could be read as an option, control characters
    // such as a newline and 0x7f, and text without a scheme.
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x",
                             "mailto:a@b.c",       "-https://host",       "https://host/\nx",
                             "https://host/\x7f",  "host/page",           "xdg-open; rm -rf ~"};
    for (const char* url : refused)
        EXPECT_FALSE(CCore::OpenURL(url)) << url;
    EXPECT_FALSE(CCore::OpenURL(""));
    EXPECT_TRUE(opened.urls.empty());
    EXPECT_TRUE(log.Contains("scheme 'file'"));
    EXPECT_TRUE(log.Contains("control characters"));
    EXPECT_FALSE(log.Contains("passwd")) << "only the scheme of a refused address is logged";

    // The space becomes %20 and the two bytes of the accented letter become %C3%A9. In the next
    // address %41 is already escaped and stays as it is, and the upper-case scheme is accepted
    // unchanged.
    EXPECT_TRUE(CCore::OpenURL("https://example.org/a page?q=caf\xc3\xa9"));
    EXPECT_TRUE(CCore::OpenURL("HTTP://example.org/%41"));
    EXPECT_EQ(opened.urls, (std::vector<std::string>{"https://example.org/a%20page?q=caf%C3%A9",
                                                     "HTTP://example.org/%41"}));
}

TEST(CoreTest, ClipboardAndShareOutboxWorkWithoutAWindow)
{
    LogCapture log;
    CCore::SetClipboardText("");
    EXPECT_FALSE(CCore::HasClipboardText());
    CCore::SetClipboardText("ABCDEF");
    EXPECT_TRUE(CCore::HasClipboardText());
    EXPECT_EQ(CCore::GetClipboardText(), "ABCDEF");

    CCore::Share("", "");
    EXPECT_TRUE(log.Contains("Trying to share with no parameters!!!"));
    // A share with nothing in it is only logged and leaves the clipboard alone.
    EXPECT_EQ(CCore::GetClipboardText(), "ABCDEF");
    CCore::Share("", "https://example.org/join");
    EXPECT_EQ(CCore::GetClipboardText(), "https://example.org/join");
    CCore::Share("Join my game: QWERTY", "https://example.org/join");
    // Text and address are joined by one space; with only one of them, as above, no space is
    // added.
    EXPECT_EQ(CCore::GetClipboardText(), "Join my game: QWERTY https://example.org/join");
    EXPECT_TRUE(log.Contains("Shared to the clipboard: Join my game: QWERTY"));
}

TEST(CoreTest, AlertsWithoutADisplayAreLogged)
{
    LogCapture log;
    // The message is passed first and the title second, but the log line puts the title first.
    std::thread([] { CCore::ShowAlert("The server is busy", "Sorry"); }).join();
    EXPECT_TRUE(log.Contains("Alert: Sorry: The server is busy"));
}

TEST(CoreTest, ProxyComesFromTheEnvironment)
{
    const char* names[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"};
    struct Case
    {
        const char* name;
        const char* value;
        const char* host;
        // -1 stands for a missing or unusable port. User name, password, scheme and closing slash
        // are cut away, while an IPv6 host keeps its brackets so that its colons are not taken for
        // the port's.
        int32_t port;
    } cases[] = {
        {nullptr, nullptr, "", -1},
        {"http_proxy", "http://proxy.example:3128/", "proxy.example", 3128},
        {"HTTPS_PROXY", "user:secret@10.0.0.1:8080", "10.0.0.1", 8080},
        {"https_proxy", "proxy.example", "proxy.example", -1},
        {"https_proxy", "http://[::1]:9000", "[::1]", 9000},
        {"https_proxy", "proxy.example:0", "proxy.example", -1},
        {"https_proxy", "proxy.example:http", "proxy.example", -1},
    };
    for (const Case& c : cases)
    {
        for (const char* name : names)
            unsetenv(name);
        if (c.name)
            setenv(c.name, c.value, 1);
        EXPECT_EQ(CCore::GetProxyHost(), c.host) << (c.value ? c.value : "(none)");
        EXPECT_EQ(CCore::GetProxyPort(), c.port) << (c.value ? c.value : "(none)");
    }
    for (const char* name : names)
        unsetenv(name);
    setenv("https_proxy", std::string(5000, 'a').c_str(), 1);
    EXPECT_EQ(CCore::GetProxyHost(), "") << "longer than the system's buffer";
    unsetenv("https_proxy");
}

TEST(CoreTest, LegacyMatchIdsFollowTheServerProfile)
{
    const struct
    {
        // Only profiles 0 and 1 have ids; other values, negative ones included, give 0 for both.
        int32_t profile, gameId, subId;
    } cases[] = {{0, 7, 34}, {1, 3, 5}, {2, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases)
    {
        LegacyFeatures::MatchmakingServerProfile.Set(c.profile);
        EXPECT_EQ(CCore::GetLegacyMatchGameID(), c.gameId) << c.profile;
        EXPECT_EQ(CCore::GetLegacyMatchSubID(), c.subId) << c.profile;
    }
    LegacyFeatures::MatchmakingServerProfile.Reset();
}

TEST(CoreTest, SystemFacts)
{
    EXPECT_FALSE(CCore::GetDeviceModel().empty());
    EXPECT_EQ(CCore::GetOSFeatureFlags(), 48);
    EXPECT_EQ(CCore::GetAttributionToken(), "");
    const uint64_t boot = CCore::GetBootTimeMS();
    // The boot time is counted in milliseconds since 1970. A mere uptime would be far too small to
    // pass.
    EXPECT_GT(boot, 1500000000000ull);
    EXPECT_EQ(CCore::GetBootTimeMS(), boot) << "cached after the first call";

    // Cleared so that the language of the machine running the test cannot decide the result.
    ScopedEnv language("LANGUAGE", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", "C.UTF-8");
    {
        ScopedEnv all("LC_ALL", "fr_CA.UTF-8@euro");
        // LC_ALL wins over LANG. The encoding and the part after @ are cut, and the underscore
        // becomes a dash.
        EXPECT_EQ(CCore::GetPreferredLanguage(), "fr-CA");
        // LANGUAGE comes before LC_ALL, and the first entry of its list is used. The end of the
        // block removes both again for the check below.
        ScopedEnv list("LANGUAGE", "pt_BR:en");
        EXPECT_EQ(CCore::GetPreferredLanguage(), "pt-BR");
    }
    ScopedEnv all("LC_ALL", "POSIX");
    EXPECT_EQ(CCore::GetPreferredLanguage(), "") << "C and POSIX name no language";
}

TEST(CoreTest, RatingEventsAndAutoLockAreRemembered)
{
    // The count may already be above zero, so only the increase is checked.
    const uint32_t before = CCore::GetRatingEventCount();
    CCore::LogRatingEvent();
    CCore::LogRatingEvent();
    EXPECT_EQ(CCore::GetRatingEventCount(), before + 2);
    CCore::SetAutoLockEnabled(false);
    EXPECT_FALSE(CCore::IsAutoLockEnabled());
    CCore::SetAutoLockEnabled(true);
    EXPECT_TRUE(CCore::IsAutoLockEnabled());
}

TEST(CoreTest, VendorIdIsMadeOnceAndKeptInTheDocuments)
{
    TestFileIO files;
    // The folder holds no id yet, so this makes one and writes it to the file.
    CCore::LoadVendorID(*files.io);
    const std::string id = CCore::GetVendorID();
    ASSERT_EQ(id.size(), 36u);
    // In the 8-4-4-4-12 layout the third group starts at index 8 + 1 + 4 + 1 = 14, and its first
    // digit is the version.
    EXPECT_EQ(id[14], '4') << "a random (version 4) UUID";
    EXPECT_EQ(files.folder.Read(TestFileIO::DocumentFolder() + "VendorID"), id);

    // Clears the id in memory only, so that the load has to take it from the file.
    CCore::SetVendorID("");
    CCore::LoadVendorID(*files.io);
    EXPECT_EQ(CCore::GetVendorID(), id) << "the next launch reads the same id";

    files.folder.Write(TestFileIO::DocumentFolder() + "VendorID", "not an id");
    CCore::LoadVendorID(*files.io);
    EXPECT_NE(CCore::GetVendorID(), id);
    EXPECT_EQ(CCore::GetVendorID().size(), 36u) << "a damaged file is replaced";
    CCore::SetVendorID("");
}
