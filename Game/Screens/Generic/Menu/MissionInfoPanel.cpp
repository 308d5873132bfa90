/*
 * Fills a card with one mission and builds the packet that starts it. A setter clears the previous
 * mission and records the kind with its number or id; ReadMissionFile then parses the JSON into
 * members, the Show methods turn those members into sprites and texts, and BuildGamePacket runs
 * last. That order matters, because the reward, the thumbnail and the packet all depend on the
 * kind and id set first. Objects made for one mission are tracked apart from those the constructor
 * makes, so a card can be refilled. Process drives the completed overlay and scales and fades the
 * card by its place in the scroller.
 */
#include "Game/Screens/Generic/Menu/MissionInfoPanel.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/NewGamePacket.h"
#include "Graphics/Font/Font.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "IAP/StoreInterface.h"
#include "Loc/Loc.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

namespace
{
constexpr const char* PanelSharedSheet = "shared_sheet";
constexpr const char* PanelLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* PanelMoneyIcon = "zedezo_reward_shared";
constexpr const char* PanelExperienceIcon = "xp_background";
constexpr const char* PanelPadlock = "padlock_shared";
constexpr const char* PanelUnavailableMark = "missions_unavailable";
constexpr const char* PanelIconBack = "missions_icon_back";
// Text id of the thousands separator that MakeReward puts between groups of digits.
constexpr uint32_t PanelSeparatorText = 2;
constexpr float PanelDescriptionInset = 45.0f;
constexpr float PanelDescriptionDrop = 6.0f;
// Twice PanelDescriptionInset, so the wrapped text keeps the same gap on the left and the right.
constexpr float PanelDescriptionMargin = 90.0f;
// The greatest height the description may take; ShowDescription squeezes taller text down to it.
constexpr float PanelDescriptionRoom = 68.0f;
const CVec2 PanelRewardAt(55.0f, -47.0f);
const CVec2 PanelThumbnailAt(-55.0f, -46.0f);
const CVec2 PanelModeIconAt(-8.0f, -75.0f);
const CVec2 PanelPadlockAt(0.0f, -10.0f);
constexpr float PanelRankLabelDrop = 20.0f;
constexpr int32_t PanelIconsPerRow = 4;
// Distance between neighbouring tower icons, used for both columns and rows.
constexpr float PanelIconPitch = 25.0f;
constexpr float PanelIconLeft = -37.0f;
constexpr float PanelIconTop = 24.0f;
const CRGBA PanelTextColour(65, 38, 21, 255);
const CRGBA PanelLockedGrey(175, 175, 175, 255);
constexpr float PanelLockedRewardAlpha = 200.0f / 255.0f;
// The first and last regular towers (flag values 2 to 8,388,608).
constexpr size_t PanelFirstTowerBit = 1;
constexpr size_t PanelLastTowerBit = 23;
// Shares of the reward shown once the mission is completed; both results are rounded down.
constexpr double PanelCompletedMoneyShare = 0.4;
constexpr double PanelCompletedExperienceShare = 0.2;

// Special missions whose repeat pays a fixed amount.
constexpr std::pair<const char*, int32_t> PanelFixedRepeatRewards[] = {{"vazi_madness", 5},
                                                                       {"fast_upgrades", 30}};

// "wm_mode" to the packet's difficulty, game mode and mode-file name.
struct SMissionModeRow
{
    int32_t mode;
    int32_t difficulty;
    int32_t gameMode;
    // A sprite name in SelectSheet, which ShowModeIcon also keeps in m_ModeIcon.
    const char* icon;
};
// Mode 3 has no row, so FindModeRow gives null for it as for any other unlisted value.
constexpr SMissionModeRow PanelModeRows[] = {
    {CMissionInfoPanel::EasyMission, EasyDifficulty, CGameProfile::Standard, "easy_icon"},
    {CMissionInfoPanel::MediumMission, MediumDifficulty, CGameProfile::Standard, "medium_icon"},
    {CMissionInfoPanel::HardMission, HardDifficulty, CGameProfile::Standard, "hard_icon"},
    {CMissionInfoPanel::DeflationMission, MediumDifficulty, CGameProfile::Deflation, "deflation_icon"},
    {CMissionInfoPanel::VuraravoriMission, MediumDifficulty, CGameProfile::Vuraravori, "apopalypse_icon"},
};

// Callers must handle null: ShowModeIcon then shows no icon, while BuildGamePacket falls back to
// its defaults.
const SMissionModeRow* FindModeRow(int32_t mode)
{
    for (const SMissionModeRow& row : PanelModeRows)
        if (row.mode == mode)
            return &row;
    return nullptr;
}
} // namespace

// Makes the objects that last as long as the panel: frame, description, reward icon and text,
// overlay. They start without a mission's content; a setter must run before the card shows one.
CMissionInfoPanel::CMissionInfoPanel(CGameSystemPointers* pointers,
                                     const std::shared_ptr<CFont>& descriptionFont,
                                     const std::shared_ptr<CFont>& rewardFont,
                                     const std::shared_ptr<CFont>& labelFont)
    : m_pPointers(pointers), m_pDescriptionFont(descriptionFont), m_pRewardFont(rewardFont),
      m_pLabelFont(labelFont)
{
    CTextureManager* textures = m_pPointers ? m_pPointers->m_pTextureManager : nullptr;
    SCompoundSprite* compound =
        textures ? textures->LoadCompound(PanelLayoutFolder, CompoundFile, false) : nullptr;
    if (!compound)
        SKY_LOG("Mission panel: no %s%s; the card has no frame", PanelLayoutFolder, CompoundFile);
    // The compound sprite is created even when its layout did not load, so the other methods can
    // use m_pCompound without a null check.
    m_pCompound = new CCompoundSprite(CVec2(0.0f, 0.0f), compound, nullptr);
    AddChild(m_pCompound);
    const float width = m_pCompound->GetW();
    SetWH(width, m_pCompound->GetH());

    // The text starts one inset from the left edge: on a frame 400 wide it begins at -155 and
    // wraps after 310, ending at 155. The lower limit of 1 keeps the wrap width positive when the
    // frame is narrower than the margin.
    m_pDescriptionText = new CTextObject(CVec2(-width / 2.0f + PanelDescriptionInset, PanelDescriptionDrop),
                                         m_pDescriptionFont, "");
    m_pDescriptionText->SetWrapWidth(false, std::max(width - PanelDescriptionMargin, 1.0f));
    m_pDescriptionText->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    m_pDescriptionText->SetColour(PanelTextColour, 0);
    m_pCompound->AddChild(m_pDescriptionText);
    m_pRewardIcon =
        AddSprite(PanelSharedSheet, PanelMoneyIcon, PanelRewardAt.x, PanelRewardAt.y, m_pCompound);
    m_pRewardText = new CTextObject(PanelRewardAt, m_pRewardFont, "");
    m_pRewardText->SetColour(PanelTextColour, 0);
    m_pCompound->AddChild(m_pRewardText);

    SCompoundSprite* overlay = textures ? textures->LoadCompound(OverlayFolder, OverlayFile, false) : nullptr;
    if (!overlay)
        SKY_LOG("Mission panel: no %s%s; a completed mission shows no overlay", OverlayFolder, OverlayFile);
    // Like the frame, the overlay exists even without its file. It may then have no animation,
    // which is why each use of GetAnimation checks for null.
    m_pOverlay = new CCompoundSprite(CVec2(0.0f, 0.0f), overlay, nullptr);
    m_pCompound->AddChild(m_pOverlay);
    HideCompletedOverlay();
}

CMissionInfoPanel::~CMissionInfoPanel()
{
    // The frame is a child of the panel and the rest hangs below it, so the raw pointer members
    // are not deleted one by one.
    DestroyChildren();
}

// Gives an empty string when there is no localisation; ShowReward and ReadReward rely on that or
// guard against it.
std::string CMissionInfoPanel::Text(uint32_t id) const
{
    return m_pPointers && m_pPointers->m_pLoc ? m_pPointers->m_pLoc->GetText(id) : std::string();
}

// Does not return null: an unknown sprite is logged and a CSprite without sprite info takes its
// place, so callers use the result unchecked. The parent must not be null, and the new sprite
// becomes its child.
CSprite* CMissionInfoPanel::AddSprite(const char* sheet, const std::string& name, float x, float y,
                                      CBasePositionableObject* parent)
{
    CTextureManager* textures = m_pPointers ? m_pPointers->m_pTextureManager : nullptr;
    SSpriteInfo* info =
        textures && textures->SpriteExists(sheet, name) ? textures->GetSpriteInfoPtr(sheet, name) : nullptr;
    if (!info)
        SKY_LOG("Mission panel: no sprite %s in %s", name, sheet);
    auto* sprite = new CSprite(info, false, x, y);
    parent->AddChild(sprite);
    return sprite;
}

bool CMissionInfoPanel::IsMissionFileId(int32_t gameType, const std::string& id)
{
    if (gameType == RandomGame)
    {
        int32_t number = -1;
        const char* end = id.data() + id.size();
        const auto parsed = std::from_chars(id.data(), end, number);
        // The whole string has to be the number, so "12a" and "" are refused. The test for '-' is
        // needed because from_chars reads "-0" as 0, which would pass the range check. Leading
        // zeros are accepted: "007" reads as 7.
        return !id.empty() && id.front() != '-' && parsed.ec == std::errc() && parsed.ptr == end &&
               number >= 0 && number < RandomMissionCount;
    }
    // A dot or a slash is refused, so the id stays a plain file name when it is joined to the
    // folder and the ".mode" ending. The cast to unsigned char is required because isalnum is
    // undefined for negative char values.
    return gameType == SpecialGame && !id.empty() &&
           std::all_of(id.begin(), id.end(),
                       [](char c)
                       { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

// Kind and number must both be set before ReadMissionFile, since IsCompleted, ShowThumbnail and
// BuildGamePacket read them.
void CMissionInfoPanel::SetRandomMission(int32_t number)
{
    ResetMission();
    m_Kind = RandomMission;
    m_MissionId.clear();
    if (number < 0 || number >= RandomMissionCount)
    {
        SKY_LOG("Mission panel: no random mission %d (0-%d); the card stays empty", number,
                RandomMissionCount - 1);
        // The kind becomes NoMission, so the packet built next has the title "None" and no mission
        // id from this card.
        m_Kind = NoMission;
        BuildGamePacket();
        return;
    }
    m_Number = number;
    ReadMissionFile("missions/" + std::to_string(number) + ".txt");
    // A mission completed earlier shows the overlay at its final frame instead of playing it;
    // PlayCompletedOverlay is the way to see it run.
    if (IsCompleted())
        m_pOverlay->SetAnimationTime(m_pOverlay->GetAnimation() ? m_pOverlay->GetAnimation()->GetLength()
                                                                : 0.0f);
    m_pOverlay->SetVisible(IsCompleted());
}

void CMissionInfoPanel::SetSpecialMission(const std::string& id)
{
    ResetMission();
    m_Kind = SpecialMission;
    // The number belongs to random missions, so a value from an earlier one is not left for
    // GetNumber to return.
    m_Number = 0;
    if (!IsMissionFileId(SpecialGame, id))
    {
        SKY_LOG("Mission panel: \"%s\" is no special mission's name; the card stays empty", id);
        m_Kind = NoMission;
        BuildGamePacket();
        return;
    }
    // Stored only after the check, because the id goes into the file path, the thumbnail's sprite
    // name and the packet.
    m_MissionId = id;
    ReadMissionFile("special_missions/" + id + ".mode");
    if (IsCompleted())
        m_pOverlay->SetAnimationTime(m_pOverlay->GetAnimation() ? m_pOverlay->GetAnimation()->GetLength()
                                                                : 0.0f);
    m_pOverlay->SetVisible(IsCompleted());
}

// Puts the members read from the file back to their defaults, so a key the next file lacks does
// not show the previous mission's value. Kind, number and id are left to the setters.
void CMissionInfoPanel::ResetMission()
{
    m_FileId.clear();
    m_TitleId.clear();
    m_Title.clear();
    m_Description.clear();
    m_Mode = MediumMission;
    m_Track.clear();
    m_RequiredRank = 0;
    m_InventoryEntries = 0;
    m_Reward = {};
    m_bNoTowersAvailable = false;
    ClearMissionObjects();
}

// Deletes what the Show methods created for the current mission and clears the pointers to it. The
// frame, the texts made by the constructor and the overlay survive.
void CMissionInfoPanel::ClearMissionObjects()
{
    for (CBasePositionableObject* object : m_MissionObjects)
    {
        // A tower's background sprite carries its icon and perhaps a mark as children, which have
        // to go with it.
        object->DestroyChildren();
        delete object;
    }
    m_MissionObjects.clear();
    m_ShownTowers.clear();
    m_ModeIcon.clear();
    // The padlock and its label were destroyed with the list above or go with the thumbnail below,
    // so the pointers are only cleared here. IsRankLocked tests m_pPadlock, so a stale value would
    // report a lock.
    m_pPadlock = nullptr;
    m_pRankLabel = nullptr;
    if (m_pThumbnail)
    {
        // The overlay sits on the thumbnail: it moves back to the frame before the picture goes.
        m_pOverlay->SetParent(m_pCompound);
        m_pThumbnail->DestroyChildren();
        delete std::exchange(m_pThumbnail, nullptr);
    }
}

// False without a profile or for NoMission. ReadReward calls this while the file is being read, so
// the number or id must be in place by then.
bool CMissionInfoPanel::IsCompleted() const
{
    const CPlayerProfileV1* profile = m_pPointers ? m_pPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return false;
    if (m_Kind == RandomMission)
        return profile->IsRandomMissionCompleted(m_Number);
    return m_Kind == SpecialMission && profile->IsSpecialMissionCompleted(m_MissionId);
}

void CMissionInfoPanel::ReadMissionFile(const std::string& path)
{
    // Each read starts with every regular tower available; ReadLockedTowers then moves the
    // forbidden ones to the other list.
    m_AvailableTowers.clear();
    m_LockedTowers.clear();
    for (size_t bit = PanelFirstTowerBit; bit <= PanelLastTowerBit; ++bit)
        m_AvailableTowers.emplace_back(TowerType::Names[bit]);
    CBaseFileIO* files = m_pPointers ? m_pPointers->m_pFileIO : nullptr;
    const json_spirit::mObject mission = CJSONWrapper(files).ReadObject(MissionFolder + path, false);
    if (mission.empty())
        SKY_LOG("Mission panel: %s%s gives nothing to read", MissionFolder, path);
    // A missing required key stops ReadKeys but not the card: whatever was read before it is still
    // shown, and a packet is still built.
    try
    {
        ReadKeys(mission);
    }
    catch (const JSON_PropertyException& problem)
    {
        SKY_LOG("Mission panel: %s: %s", path, problem.what());
    }
    // The thumbnail comes before the rank lock, which greys it and hangs the padlock on it. The
    // reward also comes first, because the lock then adjusts the colour and alpha of its text.
    ShowThumbnail();
    ShowDescription();
    ShowReward();
    ShowRankLock();
    if (m_Kind == RandomMission)
    {
        ShowTowerIcons();
        ShowModeIcon();
        // True when the file lists no inventory entries and the player has unlocked none of the
        // towers the mission allows. Locked towers are already out of the list here, and an empty
        // list counts as none.
        m_bNoTowersAvailable =
            m_InventoryEntries == 0 &&
            std::none_of(m_AvailableTowers.begin(), m_AvailableTowers.end(),
                         [this](const std::string& name) { return IsTowerUnlocked(name); });
    }
    if (m_pThumbnail)
        m_pOverlay->SetParent(m_pThumbnail);
    BuildGamePacket();
}

// Optional keys first, then the required ones: a missing one ends the reading.
void CMissionInfoPanel::ReadKeys(const json_spirit::mObject& mission)
{
    GetValueFromObject(&mission, m_FileId, "wm_id");
    // The id is kept beside the translated title because the packet carries both. Without
    // localisation the id itself serves as the title.
    if (GetValueFromObject(&mission, m_TitleId, "wm_title"))
        m_Title = m_pPointers && m_pPointers->m_pLoc ? m_pPointers->m_pLoc->GetText(m_TitleId) : m_TitleId;
    GetValueFromObject(&mission, m_Mode, "wm_mode");
    if (GetValueFromObject(&mission, m_RequiredRank, "wm_rank_required"))
        m_RequiredRank = std::max(m_RequiredRank, 0);
    json_spirit::mObject setup;
    json_spirit::mArray inventory;
    if (GetValueFromObject(&mission, setup, "Setup") && GetValueFromObject(&setup, inventory, "Inventory"))
        m_InventoryEntries = static_cast<int32_t>(inventory.size());
    json_spirit::mObject rules;
    if (GetValueFromObject(&mission, rules, "Rules"))
    {
        ReadReward(rules);
        ReadLockedTowers(rules);
    }
    JSON_PropertyReader reader;
    reader.PropertyObject = &mission;
    std::string description;
    // The description is read before the track, so a file without a description also leaves
    // m_Track empty, and with it the map name in the packet.
    reader.Read(description, "wm_description");
    m_Description =
        m_pPointers && m_pPointers->m_pLoc ? m_pPointers->m_pLoc->GetText(description) : description;
    reader.Read(m_Track, "wm_track");
}

// Money takes precedence: experience is shown only when the money is 0. For example, 1000 with
// multiplier 1.5 gives 1500, doubled without purchases to 3000, and 40 % of that on a completed
// mission is "$1,200".
CMissionInfoPanel::SReward CMissionInfoPanel::MakeReward(const SRewardInput& input)
{
    SReward reward;
    if (input.zedezoMoney != 0)
    {
        double amount = std::floor(static_cast<double>(input.zedezoMoney) * input.multiplier);
        if (!input.purchasesEnabled)
            amount *= 2.0;
        if (input.completed)
        {
            amount = std::floor(amount * PanelCompletedMoneyShare);
            // A fixed repeat amount replaces the computed one, so neither the multiplier nor the
            // doubling affects it: a completed "vazi_madness" shows "$5".
            for (const auto& [id, fixed] : PanelFixedRepeatRewards)
                if (input.specialId == id)
                    amount = fixed;
        }
        // The clamp precedes the cast because converting a double outside the range of uint32_t is
        // undefined. A negative amount shows as "$0".
        const auto shown = static_cast<uint32_t>(std::clamp(amount, 0.0, 4294967295.0));
        reward.text = "$" + StringHelper::FormatNumberWithSeparator(shown, input.separator);
    }
    else if (input.experience != 0)
    {
        // A completed mission worth 99 gives 19.8, shown as 19. The cast to int64_t below makes
        // to_string print a whole number without decimals.
        const double shown = input.completed ? std::floor(input.experience * PanelCompletedExperienceShare)
                                             : static_cast<double>(input.experience);
        reward.text = std::to_string(static_cast<int64_t>(shown)) + " " + input.experienceWord;
        reward.experience = true;
    }
    return reward;
}

// Without a "Reward" object m_Reward keeps the empty value from ResetMission.
void CMissionInfoPanel::ReadReward(const json_spirit::mObject& rules)
{
    json_spirit::mObject paid;
    if (!GetValueFromObject(&rules, paid, "Reward"))
        return;
    SRewardInput input;
    GetValueFromObject(&paid, input.zedezoMoney, "ZedezoMoney");
    GetValueFromObject(&paid, input.experience, "XP");
    input.multiplier = CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify);
    const CStoreInterface* store = m_pPointers ? m_pPointers->m_pStore : nullptr;
    // With no store, purchases count as enabled, so the money is not doubled.
    input.purchasesEnabled = !store || store->m_bPurchasesEnabled;
    input.completed = IsCompleted();
    // Left empty for a random mission, so that no fixed repeat amount can match it.
    input.specialId = m_Kind == SpecialMission ? m_MissionId : std::string();
    // Text returns an empty string without localisation, which would overwrite the defaults ","
    // and "XP"; hence the check.
    if (m_pPointers && m_pPointers->m_pLoc)
    {
        input.separator = Text(PanelSeparatorText);
        input.experienceWord = Text(ExperienceWord);
    }
    m_Reward = MakeReward(input);
}

// Moves each named tower from the available list to the locked one. Entries that are not strings
// and names of no available tower are skipped. Locked towers end up in the file's order, available
// ones stay in the order of their bits.
void CMissionInfoPanel::ReadLockedTowers(const json_spirit::mObject& rules)
{
    json_spirit::mArray names;
    if (!GetValueFromObject(&rules, names, "LockedTowers"))
        return;
    for (const json_spirit::mValue& value : names)
    {
        if (value.type() != json_spirit::str_type)
            continue;
        // A name given twice was taken from the available towers the first time: it is locked once.
        const auto found = std::find(m_AvailableTowers.begin(), m_AvailableTowers.end(), value.get_str());
        if (found == m_AvailableTowers.end())
            continue;
        // The name is copied before the erase, which invalidates the iterator.
        m_LockedTowers.push_back(*found);
        m_AvailableTowers.erase(found);
    }
}

// Needs m_Track for a random mission and m_MissionId for a special one: track "x" gives
// "random_x_thumb".
void CMissionInfoPanel::ShowThumbnail()
{
    const bool special = m_Kind == SpecialMission;
    const std::string name = special ? "special_" + m_MissionId + "_thumb" : "random_" + m_Track + "_thumb";
    m_pThumbnail = AddSprite(special ? SpecialThumbSheet : RandomThumbSheet, name, PanelThumbnailAt.x,
                             PanelThumbnailAt.y, m_pCompound);
}

void CMissionInfoPanel::ShowDescription()
{
    // Removes the squeeze left by the previous mission before the new text is set and its lines
    // are counted.
    m_pDescriptionText->SetScale(1.0f, 1.0f);
    m_pDescriptionText->SetText(m_Description);
    const float lineHeight = m_pDescriptionFont ? m_pDescriptionFont->GetLineHeight() : 0.0f;
    const float height = lineHeight * static_cast<float>(m_pDescriptionText->GetLineCount());
    // Only the height shrinks, so the wrap width still fits. Five lines of 17 make 85, giving a
    // scale of 68 / 85 = 0.8. A height of 0, from a missing font or no lines, keeps the scale at 1
    // and avoids a division by zero.
    m_pDescriptionText->SetScale(1.0f, height > 0.0f ? std::min(1.0f, PanelDescriptionRoom / height) : 1.0f);
}

void CMissionInfoPanel::ShowReward()
{
    CTextureManager* textures = m_pPointers ? m_pPointers->m_pTextureManager : nullptr;
    const char* icon = m_Reward.experience ? PanelExperienceIcon : PanelMoneyIcon;
    // If the sprite is missing the icon keeps its present picture.
    if (textures && textures->SpriteExists(PanelSharedSheet, icon))
        m_pRewardIcon->SetSpriteInfo(textures->GetSpriteInfoPtr(PanelSharedSheet, icon), false);
    const std::string pattern = Text(RewardText);
    // An empty pattern, as when there is no localisation, would lose the amount, so the plain
    // reward text is used.
    m_pRewardText->SetText(pattern.empty() ? m_Reward.text : StringHelper::Format(pattern, m_Reward.text));
}

void CMissionInfoPanel::ShowRankLock()
{
    const CPlayerProfileV1* profile = m_pPointers ? m_pPointers->m_pPlayerProfile : nullptr;
    // The rank itself is enough: with 10 required, rank 10 is unlocked and rank 9 is locked.
    // Without a profile no lock is shown.
    if (m_Kind != SpecialMission || !profile || profile->Rank >= m_RequiredRank)
        return;
    // The grey is applied before the padlock and its label are created, so those two keep their
    // own colours.
    ForEachPicture(
        [](CBasePositionableObject& object)
        {
            if (auto* text = dynamic_cast<CTextObject*>(&object))
                text->SetColour(PanelLockedGrey, 0);
            else if (auto* sprite = dynamic_cast<CSprite*>(&object))
                sprite->SetColour(PanelLockedGrey, AllCorners);
        });
    // The walk above greyed the reward text too; it gets its own colour back and is dimmed by
    // alpha instead.
    m_pRewardText->SetColour(PanelTextColour, 0);
    m_pRewardText->SetAlpha(PanelLockedRewardAlpha);
    CBasePositionableObject* holder =
        m_pThumbnail ? static_cast<CBasePositionableObject*>(m_pThumbnail) : m_pCompound;
    m_pPadlock = AddSprite(PanelSharedSheet, PanelPadlock, PanelPadlockAt.x, PanelPadlockAt.y, holder);
    m_pRankLabel =
        new CTextObject(CVec2(PanelPadlockAt.x, PanelPadlockAt.y + PanelRankLabelDrop), m_pLabelFont,
                        StringHelper::FormatDataPattern(Text(RankLockText), m_RequiredRank));
    holder->AddChild(m_pRankLabel);
    // On the thumbnail the two objects are destroyed with it. On the frame, which outlives the
    // mission, they must be listed for ClearMissionObjects. Listing them in both cases would
    // delete them twice.
    if (holder == m_pCompound)
    {
        m_MissionObjects.push_back(m_pPadlock);
        m_MissionObjects.push_back(m_pRankLabel);
    }
}

// Finds the tower's bit by its name and asks the profile for that flag. An unknown name or a
// missing profile counts as not unlocked.
bool CMissionInfoPanel::IsTowerUnlocked(const std::string& name) const
{
    const CPlayerProfileV1* profile = m_pPointers ? m_pPointers->m_pPlayerProfile : nullptr;
    for (size_t bit = PanelFirstTowerBit; bit <= PanelLastTowerBit; ++bit)
        if (name == TowerType::Names[bit])
            return profile && profile->IsTowerUnlocked(uint64_t(1) << bit);
    return false;
}

void CMissionInfoPanel::ShowTowerIcons()
{
    // Shows the shorter list: with 3 of 23 towers locked, those 3 appear with a mark; with 20
    // locked, the 3 available ones appear without. With none locked the chosen list is empty and
    // no icons are shown.
    const bool showLocked = m_LockedTowers.size() < m_AvailableTowers.size();
    CTowerFactory* towers = m_pPointers ? m_pPointers->m_pTowerFactory : nullptr;
    for (const std::string& name : showLocked ? m_LockedTowers : m_AvailableTowers)
    {
        const auto bit =
            static_cast<size_t>(std::find(std::begin(TowerType::Names), std::end(TowerType::Names), name) -
                                std::begin(TowerType::Names));
        const STowerInfo* info = towers ? towers->GetTowerInfo(uint64_t(1) << bit) : nullptr;
        if (info && info->HideWhenLocked && !IsTowerUnlocked(name))
            continue;
        // Counts icons already placed rather than the position in the list, so a hidden tower
        // leaves no gap. The sixth icon, n = 5, is in column 1 of row 1, at x = -12 and y = -1.
        const auto n = static_cast<int32_t>(m_ShownTowers.size());
        CSprite* back =
            AddSprite(SelectSheet, PanelIconBack, (n % PanelIconsPerRow) * PanelIconPitch + PanelIconLeft,
                      PanelIconTop - static_cast<float>(n / PanelIconsPerRow) * PanelIconPitch, m_pCompound);
        AddSprite(TowerIconSheet, "daily_quests_" + StringHelper::ToLower(name), 0.0f, 0.0f, back);
        if (showLocked)
            AddSprite(SelectSheet, PanelUnavailableMark, 0.0f, 0.0f, back);
        // Only the background is listed, since the icon and the mark are its children.
        m_MissionObjects.push_back(back);
        m_ShownTowers.push_back(name);
    }
}

void CMissionInfoPanel::ShowModeIcon()
{
    const SMissionModeRow* row = FindModeRow(m_Mode);
    if (!row)
    {
        SKY_LOG("Unhandled mission mode for icon.");
        return;
    }
    m_ModeIcon = row->icon;
    m_MissionObjects.push_back(
        AddSprite(SelectSheet, m_ModeIcon, PanelModeIconAt.x, PanelModeIconAt.y, m_pCompound));
}

void CMissionInfoPanel::BuildGamePacket()
{
    // A mode missions do not define is a Medium game of the standard mode, as its files say.
    const SMissionModeRow* row = FindModeRow(m_Mode);
    const int32_t difficulty = row ? row->difficulty : MediumDifficulty;
    const int32_t gameMode = row ? row->gameMode : CGameProfile::Standard;
    // Replaces the previous packet, so a pointer from GetGamePacket is no longer valid after this.
    // CopyGamePacket gives a copy that outlasts it.
    m_pPacket = std::make_unique<SGameScreenPacket>();
    SGameScreenPacket& packet = *m_pPacket;
    packet.difficulty = difficulty;
    packet.gameMode = gameMode;
    packet.mapName = m_Track;
    // Stays in place for a card without a mission; the other kinds overwrite it at the end.
    packet.missionTitle = "None";
    if (m_Kind != RandomMission && m_Kind != SpecialMission)
    {
        SKY_LOG("Unhandled mission type");
        return;
    }
    if (m_Kind == SpecialMission)
    {
        packet.gameType = SpecialGame;
        packet.missionId = m_MissionId;
        // The path is relative to MissionFolder, as in the setters. The packet is passed along, so
        // its difficulty, mode, map, type and id are filled in beforehand.
        packet.modeFiles = ComposeModeFiles(packet, "special_missions/" + m_MissionId + ".mode");
    }
    else
    {
        packet.gameType = RandomGame;
        packet.missionId = std::to_string(m_Number);
        packet.modeFiles = ComposeModeFiles(packet, "missions/" + packet.missionId + ".txt");
    }
    packet.missionTitle = m_Title;
    packet.missionLocId = m_TitleId;
}

std::unique_ptr<SGameScreenPacket> CMissionInfoPanel::CopyGamePacket() const
{
    return m_pPacket ? std::make_unique<SGameScreenPacket>(*m_pPacket) : nullptr;
}

void CMissionInfoPanel::HideCompletedOverlay()
{
    m_pOverlay->SetAnimationTime(0.0f);
    if (CAnimationSystem* animation = m_pOverlay->GetAnimation())
        animation->Pause();
    m_pOverlay->SetVisible(false);
    // Process takes a paused animation with this flag set as a finished one, so the flag is
    // cleared to keep a hidden overlay from being reported to the listener.
    m_bCompletionAnimationRunning = false;
}

void CMissionInfoPanel::PlayCompletedOverlay()
{
    m_pOverlay->SetAnimationTime(0.0f);
    m_pOverlay->SetVisible(true);
    // Process watches this flag to learn when the overlay has ended. An overlay without an
    // animation counts as ended at the next Process.
    m_bCompletionAnimationRunning = true;
    if (CAnimationSystem* animation = m_pOverlay->GetAnimation())
        animation->PlayOnce(true);
}

// Visits each object below the panel, a parent before its children, but not the panel itself. The
// walker is a std::function because it has to call itself.
void CMissionInfoPanel::ForEachPicture(const std::function<void(CBasePositionableObject&)>& apply)
{
    const std::function<void(CBasePositionableObject&)> walk = [&](CBasePositionableObject& object)
    {
        apply(object);
        // The panel owns its tree: its pictures are its own to recolour.
        for (const CBasePositionableObject& child : object.GetChildren())
            walk(const_cast<CBasePositionableObject&>(child));
    };
    for (const CBasePositionableObject& child : GetChildren())
        walk(const_cast<CBasePositionableObject&>(child));
}

void CMissionInfoPanel::Process(const GameTime& time)
{
    // The overlay advances first, so an animation that ends in this step is noticed in the same
    // call.
    m_pOverlay->Process(time);
    const CAnimationSystem* animation = m_pOverlay->GetAnimation();
    if (m_bCompletionAnimationRunning && (!animation || animation->GetState() == ANIMATION_PAUSED))
    {
        // Cleared before the call, so the listener hears of each run once and may start another
        // from inside its handler without the flag being lost.
        m_bCompletionAnimationRunning = false;
        if (m_pListener)
            m_pListener->MissionCompletionShown(this);
    }
    if (!scroller)
        return;
    const float width = static_cast<float>(CScreenInfo::GetInstance()->width);
    const float dx = GetAbsolutePosition().x - scroller->GetAbsolutePosition().x;
    // The card shrinks with its distance from the scroller: half a screen width away it has scale
    // 0.75, a full width away 0.5. A width of 0 keeps full size.
    SetUniformScale(width > 0.0f ? 1.0f - 0.5f * std::fabs(dx) / width : 1.0f, false);
    // Special missions do not fade, so the alpha ShowRankLock gives the reward text is left alone.
    if (m_Kind != RandomMission)
        return;
    // Fades out over one index step: a relativeIndex of 0.25 gives 0.75, and 1 or more on either
    // side is fully transparent.
    const float alpha = 1.0f - std::min(std::fabs(relativeIndex), 1.0f);
    ForEachPicture(
        [alpha](CBasePositionableObject& object)
        {
            if (auto* text = dynamic_cast<CTextObject*>(&object))
                text->SetAlpha(alpha);
            else if (auto* sprite = dynamic_cast<CSprite*>(&object))
                sprite->SetAlpha(alpha, AllCorners);
        });
}
