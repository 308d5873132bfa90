#pragma once

#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CBaseFileIO;
class CEventManager;
class CTextureManager;
class IHttpRequestManager;
struct SVersionNumber;

// The game's identity at the web API, and the environment it plays in (production).
inline constexpr int32_t WebApiAppId = 9;
inline constexpr int32_t WebApiSkuId = 902;
inline constexpr int32_t WebApiEnvironment = 3;

// The request manager and file IO for all web-API code and the hosts of the services file (empty:
// the documents folder's, if any). First, since the analytics uploader reads its host from them.
void SetUpGameServices(IHttpRequestManager* requestManager, CBaseFileIO* fileIO, const std::string& servicesFile);
// The web API as the game starts it, on the services set up: the manager with the game's identity
// and the configured client key, and a first sync of the server's time. The game and the tools
// that speak for it share it.
void StartGameWebApi(CBaseFileIO* fileIO, CTextureManager* textureManager, CEventManager* events);
// The file client of downloads and cloud files, installed and initialised with its cache records;
// before the remote settings start, which download through it.
void StartGameFileClient(CBaseFileIO* fileIO, CEventManager* events);
// The SKU names the remote settings look up for this version of the game, most specific first.
std::vector<std::string> GameSKUNames(const SVersionNumber& version);
// Forgets the file client's transfers, the pending requests and the services, which do not outlive the request manager.
void StopGameWebApi();

// The settings object of a file named on the command line (a file of the machine, not one of the
// game's); nothing when it is not a JSON object.
std::optional<json_spirit::mObject> ReadLocalSettingsFile(const std::string& path, CBaseFileIO* fileIO);
