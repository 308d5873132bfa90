#pragma once

#include "IO/File/FilePolicy.h"
#include "Platform/GameCenter/GameCenterRecords.h"
#include "Utilities/JsonSpirit.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CBaseFileIO;

// The game service of this port: the local player, friends, leaderboards, achievements and
// challenges kept in one JSON file ("social.json" in the documents folder unless the launcher
// names another), read at sign-in and written back through the save-file format when scores,
// progress or sent challenges change.
//
// A missing file is created for a new local player; a file that does not decode or holds the
// wrong types or too many entries is logged and kept aside, and the service stays signed out.
class CLocalSocialService
{
public:
    static constexpr const char* DefaultFileName = "social.json";
    static constexpr const char* LocalIdPrefix = "local-";
    static constexpr const char* DefaultAlias = "PLAYER";
    // The boards a new file holds: the game's total pops and its two mode rounds.
    static constexpr const char* DefaultBoards[3][2] = {
        {"ZLT5_Popped", "Total Puffets Popped"}, {"ZLT5_apopalypse", "Apopalypse"}, {"ZLT5_deflation", "Deflation"}};
    // What one file may hold.
    static constexpr size_t MaxFriends = 500;
    static constexpr size_t MaxBoards = 100;
    static constexpr size_t MaxScoresPerBoard = 10000;
    static constexpr size_t MaxAchievements = 1000;
    static constexpr size_t MaxChallenges = 1000;
    static constexpr size_t MaxTextBytes = 1024;

    struct SFriend
    {
        std::string id;
        std::string alias;
        std::string photo; // a PNG file beside the social file; empty: none
    };
    struct SScore
    {
        std::string player;
        int64_t value = 0;
    };
    struct SBoard
    {
        std::string id;
        std::string title;
        std::vector<SScore> scores; // in the file's order
    };
    struct SAchievement
    {
        SAchievementDescription description;
        float percent = 0.0f;            // the local player's progress
        std::vector<std::string> earnedBy; // friends who have it, who cannot be challenged on it
    };
    struct SChallenge
    {
        bool isAchievement = false;
        std::string target; // leaderboard id or achievement identifier
        std::string challenger;
        std::string message;
        int64_t score = 0;
    };

    // The file: a plain name in the documents folder, or a name in the folder of the policy.
    CLocalSocialService(CBaseFileIO* fileIO, std::string fileName, std::optional<CFilePolicy> folder = std::nullopt);

    // Reads the file (creating a missing one with the local player "local-" and 8 hex characters
    // of the vendor id); false, with nothing loaded, for a bad file.
    bool Load(const std::string& vendorId);
    bool IsLoaded() const { return m_bLoaded; }

    const SPlayerInfo& GetLocalPlayer() const { return m_LocalPlayer; }
    // "ok", "view", "cancel" or an error code.
    const std::string& GetSignInOutcome() const { return m_SignIn; }
    const std::vector<SFriend>& GetFriends() const { return m_Friends; }
    const std::vector<SBoard>& GetBoards() const { return m_Boards; }
    const SBoard* FindBoard(const std::string& id) const;
    const std::vector<SAchievement>& GetAchievements() const { return m_Achievements; }
    const SAchievement* FindAchievement(const std::string& id) const;
    const std::vector<SChallenge>& GetReceivedChallenges() const { return m_Received; }
    // The folder policy photos are read through, and the file's own name.
    const CFilePolicy& GetFolder() const { return m_Folder; }

    // The local player's entry on the board takes the value when it is better; false for a
    // board the file does not hold.
    bool SubmitScore(const std::string& board, int64_t value);
    // The progress, when higher than the stored one; an identifier the file does not describe
    // is stored as it is.
    void SubmitProgress(const std::string& identifier, float percent);
    void ResetProgress();
    void RecordSentChallenge(bool isAchievement, const std::string& target, int64_t score,
                             const std::vector<std::string>& players, const std::string& message);

private:
    void CreateDefault(const std::string& vendorId);
    // A file of the wrong shape goes where no later write replaces it.
    void KeepFileAside();
    void Parse(const json_spirit::mObject& root);
    json_spirit::mObject ToJson() const;
    void Save();

    CBaseFileIO* m_pFileIO;
    std::string m_FileName;
    CFilePolicy m_Folder;
    bool m_bLoaded = false;
    SPlayerInfo m_LocalPlayer;
    std::string m_SignIn = "ok";
    std::vector<SFriend> m_Friends;
    std::vector<SBoard> m_Boards;
    std::vector<SAchievement> m_Achievements;
    std::vector<SChallenge> m_Received;
    json_spirit::mArray m_Sent;
};
