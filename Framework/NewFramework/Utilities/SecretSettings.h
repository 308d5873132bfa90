#pragma once

#include <string>

// A secret that a deployment supplies at run time (a key shared with a service): its member in
// the secrets file and the environment variable that overrides it. Secrets are never built in,
// and their values are never logged or shown.
struct SSecretSetting
{
    const char* fileKey;
    const char* environmentVariable;
};

// The secrets file, kept in the documents folder: a JSON object of strings. Only its owner may
// read or write it (mode 0600 or stricter); any other file is refused.
inline constexpr const char* SecretSettingsFileName = "secrets.json";

// The secret from its environment variable, else from the secrets file at filePath (empty: the
// environment only). Empty, with a log line naming the setting, when neither supplies it.
std::string ReadSecretSetting(const SSecretSetting& setting, const std::string& filePath);
