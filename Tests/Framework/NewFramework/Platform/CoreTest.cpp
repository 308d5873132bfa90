/*
 * Checks how the proxy host and port are read from the environment, setting one variable at a
 * time.
 */
#include "Platform/Core.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(CoreTest, ProxyComesFromTheEnvironment)
{
    const char* names[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"};
    struct Case
    {
        const char* name;
        const char* value;
        const char* host;
        // A port of -1 means that none was given or that it cannot be used, as with 0 or the word
        // http.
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
        // All four names are cleared so that neither the machine's own proxy nor the previous case
        // can answer.
        for (const char* name : names)
            unsetenv(name);
        if (c.name)
            setenv(c.name, c.value, 1);
        EXPECT_EQ(CCore::GetProxyHost(), c.host) << (c.value ? c.value : "(none)");
        EXPECT_EQ(CCore::GetProxyPort(), c.port) << (c.value ? c.value : "(none)");
    }
    for (const char* name : names)
        unsetenv(name);
}
