#pragma once

#include <string>

class CBaseFileIO;

// A secret that a deployment supplies at run time (a key shared with a service): its member in
// the secrets file and the environment variable that overrides it. Secrets are never built in,
// and their values are never logged or shown.
struct SSecretSetting
{
    const char* fileKey;
    const char* environmentVariable;
};

// The secrets file in the documents folder: a JSON object of strings. Only its owner may read or
// write it (mode 0600 or stricter); any other file is refused. It is read directly, not through
// the file policies, because its permissions are part of what is checked.
inline constexpr const char* SecretSettingsFileName = "secrets.json";

// The secret from its environment variable, else from the secrets file of the file IO's
// documents folder (no file IO: the environment only). Empty, with a log line naming the
// setting, when neither supplies it.
std::string ReadSecretSetting(const SSecretSetting& setting, const CBaseFileIO* fileIO);
