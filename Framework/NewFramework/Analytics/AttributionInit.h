#pragma once

#include <string>
#include <vector>

// The attribution SDK's configuration.
struct SAttributionConfig
{
    std::string environment = "production";
};

// The attribution SDK of this platform: a stand-in that measures and sends nothing and only
// records how it was started (the account and whether a secret came, never the secret).
class CAttributionSDK
{
public:
    struct SStart
    {
        std::string accountName;
        bool hasDeveloperSecret = false;
        SAttributionConfig config;
    };

    static SAttributionConfig DefaultConfig() { return {}; }
    static void CreateSharedInstance(const std::string& accountName, const std::string& developerSecret,
                                     const SAttributionConfig& config);
    static std::vector<SStart> GetStarts();
};

// Starts the attribution SDK once, at the end of launch. A class of class operations only.
class AttributionInit
{
public:
    AttributionInit() = delete;

    // The account name and developer secret are the application's configuration.
    static SAttributionConfig Initialise(const std::string& accountName, const std::string& developerSecret);
};
