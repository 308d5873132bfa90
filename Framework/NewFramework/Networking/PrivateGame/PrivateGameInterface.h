#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CBaseFileIO;
class CSprite;
class CTextureManager;

// A partner the player chose through a private-game service.
struct SPrivateGamePlayer
{
    std::string id;   // with the service's prefix
    std::string name; // as shown
    int32_t type = 0; // the service's key
    bool flag = true;
};

// Told the prefixed ids of the players chosen in a service's invite interface.
using tInviteCompletedCallback = std::function<void(const std::vector<std::string>& playerIds)>;

// A way for two players to choose each other for a co-op game without the matchmaking server's
// pairing: a friends service, or invite codes passed on by hand. The application keeps one per
// key (1 friends service, 5 invite codes); the private-match screens find them there. Every id a
// service hands out starts with its prefix, so the services' ids never collide.
class CPrivateGameInterface
{
public:
    CPrivateGameInterface(int32_t type, std::string idPrefix) : m_Type(type), m_IDPrefix(std::move(idPrefix)) {}
    virtual ~CPrivateGameInterface() = default;
    CPrivateGameInterface(const CPrivateGameInterface&) = delete;
    CPrivateGameInterface& operator=(const CPrivateGameInterface&) = delete;

    // Lets the player choose partners and later calls done, on the main thread.
    virtual void ShowInviteInterface(const std::string& text, const tInviteCompletedCallback& done,
                                     uint32_t options) = 0;
    virtual void SendSocialGameInvite(const std::string& text, const std::vector<std::string>& playerIds,
                                      const tInviteCompletedCallback& done) = 0;
    // Whether the service can be used now (signed in).
    virtual bool IsAvailable() const = 0;
    virtual void Disconnect() = 0;
    virtual void DismissInviteInterface() = 0;
    // With the prefix; the same from one ShowInviteInterface to the next.
    virtual std::string GetLocalPlayerID() const = 0;
    virtual bool ReservedQuery() const { return false; }
    bool IsServicePlayerID(const std::string& id) const { return id.starts_with(m_IDPrefix); }
    virtual SPrivateGamePlayer GetPlayerInfo(const std::string& id) const = 0;
    // The name the partner sees.
    virtual std::string GetLocalPlayerName() const = 0;
    // The local player's id without the prefix.
    virtual std::string GetInviteCode() const = 0;
    virtual CSprite* CreateAvatarSprite(const std::string& id, int32_t size, CBaseFileIO* fileIO,
                                        CTextureManager* textures)
    {
        return nullptr;
    }
    void ClearPendingPlayers() { m_PendingPlayers.clear(); }
    int32_t GetType() const { return m_Type; }
    const std::string& GetIDPrefix() const { return m_IDPrefix; }

    // Partners who joined through the service (a friends service fills it).
    std::deque<SPrivateGamePlayer> m_PendingPlayers;
    bool m_bPlayerQueued = false;

protected:
    tInviteCompletedCallback m_InviteCallback;

private:
    const int32_t m_Type;
    const std::string m_IDPrefix;
};

// The application's private-game services by key; not owned.
using PrivateGameInterfaces = std::map<int32_t, CPrivateGameInterface*>;

// The name the partner sees in a co-op game: the local player name of the first available
// service by key, 0 to 5; "PLAYER" when none is.
std::string GetPrivateGamePlayerName(const PrivateGameInterfaces& services);
