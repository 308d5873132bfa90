#pragma once

#include "Game/Screens/GameScreenPacket.h"
#include "Graphics/Objects/BaseScrollerItem.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCompoundSprite;
class CFont;
class CGameSystemPointers;
class CMissionInfoPanel;
class CSprite;
class CTextObject;

// Hears that the completed overlay a mission screen started on a card has played to its end.
class IMissionInfoPanelListener
{
public:
    virtual void MissionCompletionShown(CMissionInfoPanel* panel) = 0;

protected:
    ~IMissionInfoPanelListener() = default;
};

// The card of one mission on the mission screens: it reads the mission's file and shows the map
// thumbnail, the description, the reward, the mode icon and the towers a random mission allows or
// forbids, with a padlock while a special mission is above the player's rank, and builds the
// packet that plays the mission. A random mission's file is "missions/<number>.txt", a special
// mission's "special_missions/<id>.mode", under MissionFolder; the mission file is the last of the
// packet's mode files, so its rules apply over the map's.
class CMissionInfoPanel : public CBaseScrollerItem
{
public:
    enum eKind : int32_t
    {
        NoMission = 0,
        RandomMission = 1,
        SpecialMission = 2,
    };
    // "wm_mode": the difficulties 0-2 and two game modes on Medium.
    enum eMissionMode : int32_t
    {
        EasyMission = 0,
        MediumMission = 1,
        HardMission = 2,
        DeflationMission = 4,
        VuraravoriMission = 5,
    };
    static constexpr int32_t RandomMissionCount = 250;
    static constexpr const char* MissionFolder = "Assets/JSON/GameModeDefinitions/";
    static constexpr const char* CompoundFile = "mission_panel_compound.json";
    static constexpr const char* OverlayFolder = "Assets/JSON/ScreenDefinitions/MapSelectScreen/";
    static constexpr const char* OverlayFile = "challenge_completed_special_mission_overlay.json";
    static constexpr const char* SelectSheet = "mission_select";
    static constexpr const char* RandomThumbSheet = "random_mission_map_thumbs";
    static constexpr const char* SpecialThumbSheet = "special_mission_map_thumbs";
    static constexpr const char* TowerIconSheet = "quest_icons";
    static constexpr uint32_t RewardText = 219;
    static constexpr uint32_t RankLockText = 416;
    static constexpr uint32_t ExperienceWord = 3106;

    // The description, reward and padlock label fonts.
    CMissionInfoPanel(CGameSystemPointers* pointers, const std::shared_ptr<CFont>& descriptionFont,
                      const std::shared_ptr<CFont>& rewardFont, const std::shared_ptr<CFont>& labelFont);
    ~CMissionInfoPanel() override;

    // Whether an id from a packet or a save may name a mission file: a random mission's number
    // 0-249 in decimal, a special mission's id of letters, digits, "_" and "-".
    static bool IsMissionFileId(int32_t gameType, const std::string& id);

    // A number outside 0-249 or an id that IsMissionFileId refuses names no file: the card is left
    // with what it has, logged.
    void SetRandomMission(int32_t number);
    void SetSpecialMission(const std::string& id);
    // Reads the file under MissionFolder and builds the packet.
    void ReadMissionFile(const std::string& path);
    void BuildGamePacket();
    std::unique_ptr<SGameScreenPacket> CopyGamePacket() const;

    void HideCompletedOverlay();
    void PlayCompletedOverlay();
    void Process(const GameTime& time) override;

    // The text a reward shows: "$" and the amount in groups of three for zedezo money, else the
    // experience with its word; empty without either. A completed mission pays 40 % (experience
    // 20 %), but "vazi_madness" 5 and "fast_upgrades" 30.
    struct SRewardInput
    {
        int32_t zedezoMoney = 0;
        int32_t experience = 0;
        float multiplier = 1.0f;      // the zedezo-money special
        bool purchasesEnabled = true; // without purchases the money is doubled
        bool completed = false;
        std::string specialId;
        std::string separator = ",";
        std::string experienceWord = "XP";
    };
    struct SReward
    {
        std::string text;
        bool experience = false;
    };
    static SReward MakeReward(const SRewardInput& input);

    int32_t GetKind() const { return m_Kind; }
    int32_t GetNumber() const { return m_Number; }
    const std::string& GetMissionId() const { return m_MissionId; }
    int32_t GetMode() const { return m_Mode; }
    const std::string& GetTrack() const { return m_Track; }
    int32_t GetRequiredRank() const { return m_RequiredRank; }
    bool IsNoTowersAvailable() const { return m_bNoTowersAvailable; }
    bool IsRankLocked() const { return m_pPadlock != nullptr; }
    const std::string& GetTitle() const { return m_Title; }
    const std::string& GetDescription() const { return m_Description; }
    const SReward& GetReward() const { return m_Reward; }
    const std::vector<std::string>& GetAvailableTowers() const { return m_AvailableTowers; }
    const std::vector<std::string>& GetLockedTowers() const { return m_LockedTowers; }
    // The tower icons shown, in order; the mode icon's name, empty for none.
    const std::vector<std::string>& GetShownTowers() const { return m_ShownTowers; }
    const std::string& GetModeIcon() const { return m_ModeIcon; }
    const SGameScreenPacket* GetGamePacket() const { return m_pPacket.get(); }
    CCompoundSprite* GetCompletedOverlay() const { return m_pOverlay; }
    CTextObject* GetRewardText() const { return m_pRewardText; }
    CTextObject* GetRankLabel() const { return m_pRankLabel; }
    CSprite* GetPadlock() const { return m_pPadlock; }
    CSprite* GetThumbnail() const { return m_pThumbnail; }
    bool IsCompletionAnimationRunning() const { return m_bCompletionAnimationRunning; }
    void SetListener(IMissionInfoPanelListener* listener) { m_pListener = listener; }
    IMissionInfoPanelListener* GetListener() const { return m_pListener; }

private:
    void ResetMission();
    bool IsCompleted() const;
    void ReadKeys(const json_spirit::mObject& mission);
    void ReadReward(const json_spirit::mObject& rules);
    void ReadLockedTowers(const json_spirit::mObject& rules);
    void ShowThumbnail();
    void ShowDescription();
    void ShowReward();
    void ShowRankLock();
    void ShowTowerIcons();
    void ShowModeIcon();
    bool IsTowerUnlocked(const std::string& name) const;
    // Removes the objects of one mission's look, ready for another.
    void ClearMissionObjects();
    CSprite* AddSprite(const char* sheet, const std::string& name, float x, float y,
                       CBasePositionableObject* parent);
    std::string Text(uint32_t id) const;
    void ForEachPicture(const std::function<void(CBasePositionableObject&)>& apply);

    CGameSystemPointers* m_pPointers;
    std::shared_ptr<CFont> m_pDescriptionFont;
    std::shared_ptr<CFont> m_pRewardFont;
    std::shared_ptr<CFont> m_pLabelFont;
    int32_t m_Kind = NoMission;
    int32_t m_Number = 0;
    std::string m_MissionId;
    std::string m_FileId; // "wm_id"
    std::string m_TitleId;
    std::string m_Title;
    std::string m_Description;
    int32_t m_Mode = MediumMission;
    std::string m_Track;
    int32_t m_RequiredRank = 0;
    int32_t m_InventoryEntries = 0;
    SReward m_Reward;
    std::vector<std::string> m_AvailableTowers;
    std::vector<std::string> m_LockedTowers;
    std::vector<std::string> m_ShownTowers;
    std::string m_ModeIcon;
    bool m_bNoTowersAvailable = false;
    std::unique_ptr<SGameScreenPacket> m_pPacket;
    bool m_bCompletionAnimationRunning = false;
    IMissionInfoPanelListener* m_pListener = nullptr;

    CCompoundSprite* m_pCompound = nullptr; // the panel's child, as is everything below
    CTextObject* m_pDescriptionText = nullptr;
    CSprite* m_pRewardIcon = nullptr;
    CTextObject* m_pRewardText = nullptr;
    CSprite* m_pThumbnail = nullptr;
    CCompoundSprite* m_pOverlay = nullptr; // on the thumbnail, or the panel without one
    CSprite* m_pPadlock = nullptr;
    CTextObject* m_pRankLabel = nullptr;
    std::vector<CBasePositionableObject*> m_MissionObjects; // icons of the current mission
};
