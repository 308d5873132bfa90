/*
 * Keeps a small social service in one JSON save file: a player, friends, leaderboards with scores,
 * achievements and challenges. Load must come first; it parses the file, starts a default player
 * when there is none, or leaves the object not loaded when the file is bad. Changes are made to
 * the lists in memory, and Save then rewrites the whole file from ToJson. m_bLoaded guards that
 * path: while it is false Save does nothing, so a file that could not be read is not overwritten
 * with an empty state. Parse and ToJson must agree on their keys, since whatever Parse does not
 * take in is gone after the next save.
 */
#include "Platform/GameCenter/LocalSocialService.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/JSON/SaveFile.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <stdexcept>

namespace
{
using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

// The member's text, or the fallback when absent; a text of another type or too long is a bad file.
std::string SocialText(const mObject& object, const char* key, const std::string& fallback = "")
{
    const auto found = object.find(key);
    if (found == object.end())
        return fallback;
    // get_str throws when the value is not a string, which Load treats like any other invalid
    // content.
    const std::string& text = found->second.get_str();
    // The limit counts bytes, not characters, and a text of exactly that length is accepted.
    if (text.size() > CLocalSocialService::MaxTextBytes)
        throw std::runtime_error(std::string("the text of \"") + key + "\" is too long");
    return text;
}

// Returns a reference, either into the object, which must outlive its use, or to a shared empty
// list when the key is absent. An absent list is therefore valid, while one of another type or
// over the limit rejects the file.
const mArray& SocialList(const mObject& object, const char* key, size_t limit)
{
    static const mArray none;
    const auto found = object.find(key);
    if (found == object.end())
        return none;
    const mArray& list = found->second.get_array();
    if (list.size() > limit)
        throw std::runtime_error(std::string("\"") + key + "\" holds more than " + std::to_string(limit) + " entries");
    return list;
}

// The sign-in outcome: a word or an error code, which the file may give as a number.
std::string SocialOutcome(const mObject& root)
{
    const auto found = root.find("sign_in");
    if (found == root.end())
        return "ok";
    // A number becomes its decimal text, so 17 and "17" are held alike.
    if (found->second.type() == json_spirit::int_type)
        return std::to_string(found->second.get_int64());
    const std::string& text = found->second.get_str();
    // Nine digits keep a code given as text within a 32-bit integer: 999999999 is below
    // 2147483647. The lambda takes an unsigned char because isdigit is undefined for negative
    // values.
    const bool code = !text.empty() && text.size() <= 9 &&
                      std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    if (text != "ok" && text != "view" && text != "cancel" && !code)
        throw std::runtime_error("the sign-in outcome \"" + text + "\" is none of ok, view, cancel or a code");
    return text;
}

std::vector<std::string> SocialIds(const mArray& list)
{
    std::vector<std::string> ids;
    for (const mValue& entry : list)
        ids.push_back(entry.get_str());
    return ids;
}
} // namespace

// Without a folder the documents policy of the file access is used, and without file access a
// default policy, so a null pointer is not followed here.
CLocalSocialService::CLocalSocialService(CBaseFileIO* fileIO, std::string fileName, std::optional<CFilePolicy> folder)
    : m_pFileIO(fileIO), m_FileName(std::move(fileName)),
      m_Folder(folder ? std::move(*folder) : fileIO ? fileIO->DocumentPolicy : CFilePolicy())
{
}

// Expects a freshly built object, because CreateDefault and Parse append to the lists without
// clearing them. True means there is a player to sign in, from the file or newly made; false
// leaves the object not loaded.
bool CLocalSocialService::Load(const std::string& vendorId)
{
    // Stays false until the content is complete, so nothing can be saved halfway.
    m_bLoaded = false;
    CSaveFile::SReadResult read =
        CSaveFile(m_pFileIO, m_FileName, CSaveFile::eRecovery::BackupWhenDamaged, m_Folder).Read();
    // The file is left where it is, and no default player is made in its place.
    if (read.unreadable || read.damaged)
    {
        SKY_LOG("The game service's file %s cannot be read (%s); signed out", m_FileName,
                read.unreadable ? read.reason : "it does not decode");
        return false;
    }
    if (read.source == CSaveFile::eSource::None)
    {
        SKY_LOG("The game service's file %s is missing; a new player starts one", m_FileName);
        CreateDefault(vendorId);
        // Set before Save, which would otherwise return at once. The result is true even if the
        // first write fails: the player then exists in memory.
        m_bLoaded = true;
        Save();
        return true;
    }
    try
    {
        Parse(read.object);
    }
    catch (const std::exception& error)
    {
        SKY_LOG("The game service's file %s is not valid: %s; kept aside, signed out", m_FileName,
                std::string(error.what()));
        // Parse may have thrown with some lists already filled, so the object is then replaced by
        // a fresh, empty one. The constructor takes the name and folder by value, which copies
        // them before the assignment overwrites the members.
        KeepFileAside();
        *this = CLocalSocialService(m_pFileIO, m_FileName, m_Folder);
        return false;
    }
    m_bLoaded = true;
    return true;
}

// The file is read again just to learn its full path, which KeepDamaged needs; the bytes are not
// used. No size limit applies, since a file may have been refused for being too large in some
// part.
void CLocalSocialService::KeepFileAside()
{
    std::string path;
    std::string bytes;
    if (m_pFileIO && m_pFileIO->ReadWholeFile(m_FileName, m_Folder, bytes, UINT64_MAX, &path).status == FILEIO_SUCCESS)
        CSaveFile::KeepDamaged(*m_pFileIO, path);
}

// Builds the player id from the first eight hex digits of the vendor id, in lower case, skipping
// other characters. "A1B2-C3D4-E5" gives a1b2c3d4, and the same vendor id gives the same player
// again.
void CLocalSocialService::CreateDefault(const std::string& vendorId)
{
    std::string hex;
    for (char c : vendorId)
        if (std::isxdigit(static_cast<unsigned char>(c)) && hex.size() < 8)
            hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Pads a short result at the end: "7f3" becomes "7f300000".
    hex.resize(8, '0');
    m_LocalPlayer = {LocalIdPrefix + hex, DefaultAlias, DefaultAlias, false};
    m_SignIn = "ok";
    for (const auto& [id, title] : DefaultBoards)
        m_Boards.push_back({id, title, {}});
}

// Fills the members in file order and throws at the first broken rule, leaving the rest to Load's
// handler. A player with an id is required; the top-level lists may be absent.
void CLocalSocialService::Parse(const mObject& root)
{
    const mObject& player = root.at("player").get_obj();
    const std::string id = SocialText(player, "id");
    if (id.empty())
        throw std::runtime_error("the player has no id");
    const std::string alias = SocialText(player, "alias", DefaultAlias);
    m_LocalPlayer = {id, alias, alias, false};
    m_SignIn = SocialOutcome(root);
    for (const mValue& entry : SocialList(root, "friends", MaxFriends))
    {
        const mObject& record = entry.get_obj();
        SFriend friendRecord{SocialText(record, "id"), SocialText(record, "alias"), SocialText(record, "photo")};
        if (friendRecord.id.empty())
            throw std::runtime_error("a friend has no id");
        // A photo must be a bare file name, so it cannot lead out of the service's folder. Just
        // the photo is dropped and the friend stays; as ToJson leaves out an empty photo, the next
        // save removes the name from the file too.
        if (!friendRecord.photo.empty() && !CBaseFileIO::IsPlainName(friendRecord.photo))
        {
            SKY_LOG("The photo \"%s\" of the friend %s is not a plain file name; not read", friendRecord.photo,
                    friendRecord.id);
            friendRecord.photo.clear();
        }
        m_Friends.push_back(std::move(friendRecord));
    }
    for (const mValue& entry : SocialList(root, "leaderboards", MaxBoards))
    {
        const mObject& record = entry.get_obj();
        SBoard board{SocialText(record, "id"), SocialText(record, "title"), {}};
        // A score must have a value: at throws when it is missing, and the whole file is refused.
        for (const mValue& score : SocialList(record, "scores", MaxScoresPerBoard))
            board.scores.push_back({SocialText(score.get_obj(), "player"), score.get_obj().at("value").get_int64()});
        m_Boards.push_back(std::move(board));
    }
    for (const mValue& entry : SocialList(root, "achievements", MaxAchievements))
    {
        const mObject& record = entry.get_obj();
        SAchievement achievement;
        // The contains test comes first because at would throw on an absent key; without the key
        // the achievement is not replayable.
        achievement.description = {SocialText(record, "id"), SocialText(record, "title"),
                                   SocialText(record, "unachieved"), SocialText(record, "achieved"),
                                   record.contains("replayable") && record.at("replayable").get_bool()};
        achievement.percent =
            record.contains("progress") ? static_cast<float>(record.at("progress").get_real()) : 0.0f;
        achievement.earnedBy = SocialIds(SocialList(record, "earned_by", MaxFriends));
        m_Achievements.push_back(std::move(achievement));
    }
    for (const mValue& entry : SocialList(root, "challenges", MaxChallenges))
    {
        const mObject& record = entry.get_obj();
        const std::string kind = SocialText(record, "kind");
        // An absent kind reads as an empty text and is refused here as well.
        if (kind != "score" && kind != "achievement")
            throw std::runtime_error("a challenge is of the kind \"" + kind + "\"");
        m_Received.push_back({kind == "achievement", SocialText(record, "target"), SocialText(record, "challenger"),
                              SocialText(record, "message"),
                              record.contains("score") ? record.at("score").get_int64() : 0});
    }
    // Sent challenges are kept as raw JSON. Their entries are not examined, so unfamiliar members
    // in them survive a load and save.
    m_Sent = SocialList(root, "sent", MaxChallenges);
}

// Writes the keys that Parse reads; a member added to one needs its counterpart in the other.
mObject CLocalSocialService::ToJson() const
{
    mObject root;
    root["player"] = mObject{{"id", m_LocalPlayer.playerId}, {"alias", m_LocalPlayer.alias}};
    // Written as text even when the file gave a number, which SocialOutcome reads back as a digit
    // string.
    root["sign_in"] = m_SignIn;
    mArray friends;
    for (const SFriend& record : m_Friends)
    {
        mObject object{{"id", record.id}, {"alias", record.alias}};
        if (!record.photo.empty())
            object["photo"] = record.photo;
        friends.push_back(std::move(object));
    }
    root["friends"] = std::move(friends);
    mArray boards;
    for (const SBoard& board : m_Boards)
    {
        mArray scores;
        for (const SScore& score : board.scores)
            scores.push_back(mObject{{"player", score.player}, {"value", score.value}});
        boards.push_back(mObject{{"id", board.id}, {"title", board.title}, {"scores", std::move(scores)}});
    }
    root["leaderboards"] = std::move(boards);
    mArray achievements;
    for (const SAchievement& record : m_Achievements)
    {
        mArray earnedBy(record.earnedBy.begin(), record.earnedBy.end());
        achievements.push_back(mObject{{"id", record.description.identifier},
                                       {"title", record.description.title},
                                       {"unachieved", record.description.unachievedDescription},
                                       {"achieved", record.description.achievedDescription},
                                       {"replayable", record.description.replayable},
                                       {"progress", static_cast<double>(record.percent)},
                                       {"earned_by", std::move(earnedBy)}});
    }
    root["achievements"] = std::move(achievements);
    mArray received;
    for (const SChallenge& record : m_Received)
        received.push_back(mObject{{"kind", record.isAchievement ? "achievement" : "score"},
                                   {"target", record.target},
                                   {"challenger", record.challenger},
                                   {"message", record.message},
                                   {"score", record.score}});
    root["challenges"] = std::move(received);
    root["sent"] = m_Sent;
    return root;
}

// Writes the complete state each time. A failed write is logged and not reported to the caller;
// the change stays in memory and goes out with the next successful save.
void CLocalSocialService::Save()
{
    if (!m_bLoaded)
        return;
    const SFileIOResult result =
        CSaveFile(m_pFileIO, m_FileName, CSaveFile::eRecovery::BackupWhenDamaged, m_Folder).Write(mValue(ToJson()));
    if (result.status != FILEIO_SUCCESS)
        SKY_LOG("The game service's file %s was not written: %s", m_FileName, result.message);
}

// The pointer leads into the list and is null for an unknown id. If an id appears twice, the first
// board is found.
const CLocalSocialService::SBoard* CLocalSocialService::FindBoard(const std::string& id) const
{
    const auto found = std::find_if(m_Boards.begin(), m_Boards.end(), [&id](const SBoard& b) { return b.id == id; });
    return found == m_Boards.end() ? nullptr : &*found;
}

// Do not keep the pointer across SubmitProgress, which may add a record and move the list's
// storage.
const CLocalSocialService::SAchievement* CLocalSocialService::FindAchievement(const std::string& id) const
{
    const auto found = std::find_if(m_Achievements.begin(), m_Achievements.end(),
                                    [&id](const SAchievement& a) { return a.description.identifier == id; });
    return found == m_Achievements.end() ? nullptr : &*found;
}

// False means not loaded or an unknown board. True means the board took the call, not that the
// score was better or that the write succeeded.
bool CLocalSocialService::SubmitScore(const std::string& boardId, int64_t value)
{
    const auto board =
        std::find_if(m_Boards.begin(), m_Boards.end(), [&boardId](const SBoard& b) { return b.id == boardId; });
    if (!m_bLoaded || board == m_Boards.end())
        return false;
    const std::string& self = m_LocalPlayer.playerId;
    const auto own = std::find_if(board->scores.begin(), board->scores.end(),
                                  [&self](const SScore& score) { return score.player == self; });
    // The local player has one score per board, and higher is better. With 500 stored, 700
    // replaces it and is saved, while 500 or 300 returns true without touching the file.
    if (own == board->scores.end())
        board->scores.push_back({self, value});
    else if (value > own->value)
        own->value = value;
    else
        return true;
    Save();
    return true;
}

void CLocalSocialService::SubmitProgress(const std::string& identifier, float percent)
{
    if (!m_bLoaded)
        return;
    auto found = std::find_if(m_Achievements.begin(), m_Achievements.end(),
                              [&identifier](const SAchievement& a) { return a.description.identifier == identifier; });
    // Progress does not go down here: after 40, a report of 40 or 30 is ignored and nothing is
    // written.
    if (found != m_Achievements.end() && percent <= found->percent)
        return;
    // An identifier the file does not list gets a record with empty texts and no earners. The
    // insertion may move the list's storage, so the iterator is taken from insert's result.
    if (found == m_Achievements.end())
    {
        SAchievement record;
        record.description.identifier = identifier;
        found = m_Achievements.insert(m_Achievements.end(), std::move(record));
    }
    found->percent = percent;
    Save();
}

// Sets the percentages to zero but keeps the records, their texts and the friends who earned them.
// There is no loaded check here because Save makes it.
void CLocalSocialService::ResetProgress()
{
    for (SAchievement& record : m_Achievements)
        record.percent = 0.0f;
    Save();
}

// Appends to the raw list that ToJson writes under "sent"; the received challenges are untouched.
void CLocalSocialService::RecordSentChallenge(bool isAchievement, const std::string& target, int64_t score,
                                              const std::vector<std::string>& players, const std::string& message)
{
    if (!m_bLoaded)
        return;
    mObject record{{"kind", isAchievement ? "achievement" : "score"},
                   {"target", target},
                   {"players", mArray(players.begin(), players.end())},
                   {"message", message}};
    // An achievement's record has no score member, and the score argument is ignored for it.
    if (!isAchievement)
        record["score"] = score;
    m_Sent.push_back(std::move(record));
    Save();
}
