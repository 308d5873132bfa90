/*
 * Shows what an odyssey paid out as a row of reward icons with an XP title, then lets the player
 * collect them with a touch. The constructor builds the items from the manager's totals, and Start
 * only arms the panel. Process, called each frame, reveals the items one after another, and once
 * the last is done it sets the shown flag that ProcessTap waits for. A touch then starts
 * collecting, and Process marks the panel finished when every item reports that its collection has
 * ended.
 */
#include "Game/Objects/UI/OdysseyResultsPanel.h"

#include "BaseApplication/Input.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/OdysseyRewardItem.h"
#include "Game/Profile/GameRewardData.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
enum eResultsText : uint32_t
{
    ResultsSeparatorText = 2,
    ResultsXPText = 3106,
};
const CRGBA ResultsWhite(255, 255, 255, 255);
const CRGBA ResultsTokens(255, 180, 0, 255);
const CRGBA ResultsMoney(94, 214, 0, 255);
const CRGBA ResultsXP(65, 175, 248, 255);
constexpr float ResultsTitleDrop = 26.0f;
constexpr float ResultsTitleScale = 1.4f;
constexpr float ResultsTitleDelay = 0.3f;
} // namespace

COdysseyResultsPanel::COdysseyResultsPanel(CGameSystemPointers* game, const std::shared_ptr<CFont>& font,
                                           float xOffset, float yOffset)
    : m_pGame(game), m_pOdyssey(game ? game->m_pOdysseyManager : nullptr), m_pFont(font), m_XOffset(xOffset),
      m_YOffset(yOffset)
{
    // The items hang under their own container below the root, while the title is added to the
    // panel itself.
    m_pRoot = new CBasePositionableObject();
    AddChild(m_pRoot);
    m_pItemContainer = new CBasePositionableObject();
    m_pRoot->AddChild(m_pItemContainer);
    CreateDisplay();
}

COdysseyResultsPanel::~COdysseyResultsPanel()
{
    DestroyChildren();
}

// Nothing is put between number and word, so the localised word has to bring its own leading
// space: 12345 with a comma and " XP" becomes "12,345 XP".
std::string COdysseyResultsPanel::ExperienceText(uint32_t xp, const std::string& separator, const std::string& word)
{
    return StringHelper::InsertThousandsSeparators(StringHelper::Format("%lu", static_cast<unsigned long>(xp)),
                                                   separator) +
           word;
}

// Items are added as agents, towers, tokens, then money. That order fixes both their slots in the
// row and the sequence in which Reveal starts them.
void COdysseyResultsPanel::CreateDisplay()
{
    if (!m_pOdyssey)
    {
        SKY_LOG("Odyssey results: no odyssey manager; nothing to show");
        return;
    }
    const SOdysseyReward reward = m_pOdyssey->Rewards[static_cast<size_t>(
        std::clamp(m_pOdyssey->PathIndex, 0, COdysseyManager::PathCount - 1))];
    const int32_t money = m_pOdyssey->MoneyTotal;
    const int32_t tokens = m_pOdyssey->TokensTotal;
    const int32_t xp = m_pOdyssey->XPTotal;
    const int32_t agents = m_pOdyssey->AgentCount;
    const int32_t towers = m_pOdyssey->TowerCount;
    // The count is needed before the first item is added, because AddRewardItem centres the row
    // with it. Money and tokens count one each, agents and towers one per type: money, tokens and
    // two agent types make 1 + 1 + 2 = 4.
    m_ItemCount = (money > 0) + (tokens > 0) + (agents > 0 ? static_cast<int32_t>(reward.Agents.size()) : 0) +
                  (towers > 0 ? static_cast<int32_t>(reward.Towers.size()) : 0);

    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // Without XP there is no title, hence the null checks in Reveal and Process.
    if (xp > 0)
    {
        const CLoc* loc = m_pGame->m_pLoc;
        m_pTitle = new CBuildingName(m_pFont, m_pGame->m_pTransitions, 0.0f);
        m_pTitle->SetText(ExperienceText(static_cast<uint32_t>(xp), loc ? loc->GetText(ResultsSeparatorText) : ",",
                                         loc ? loc->GetText(ResultsXPText) : std::string()));
        AddChild(m_pTitle);
        m_pTitle->SetXY(0.0f, static_cast<float>(screen.height / 2) + ResultsTitleDrop);
        m_pTitle->SetScale(ResultsTitleScale, ResultsTitleScale);
        m_pTitle->SetColour(ResultsXP, 0);
        m_pTitle->SetShowDelay(ResultsTitleDelay);
        // The title stays hidden until Reveal shows it after the last item.
        m_pTitle->HideImmediately();
    }
    CTowerFactory* factory = m_pGame->m_pTowerFactory;
    if (agents > 0)
        for (const auto& [type, count] : reward.Agents)
        {
            // The icon follows the type returned here, while the amount stays the one stored under
            // the reward's own type.
            const uint64_t shown = CGameRewardData::GetProAgentIfUnlocked(type, m_pGame);
            const STowerInfo* info = factory ? factory->GetTowerInfo(shown) : nullptr;
            if (!info)
                continue;
            if (info->FE_Avatar.empty())
            {
                const char* name = NameOfBit(TowerType::Names, shown);
                SKY_LOG("NO ICON FOUND FOR AGENT %s", name ? name : "?");
                continue;
            }
            AddRewardItem("special_agent_hut_avatars_icons", info->FE_Avatar, count, "x%d", ResultsWhite);
        }
    if (towers > 0)
        for (const auto& [type, count] : reward.Towers)
        {
            const char* name = NameOfBit(TowerType::Names, type);
            if (name && factory && factory->GetTowerInfo(type))
                AddRewardItem("basic_avatars", std::string(name) + "_avatar", count, "x%d", ResultsWhite);
        }
    if (tokens > 0)
        AddRewardItem("shared_sheet", "tokens_icon_shared", tokens, "%d", ResultsTokens);
    if (money > 0)
    {
        // The modifier changes the displayed amount, and the cast drops the fraction: 333 at 1.5
        // is 499.5 and shows as $499.
        const float modifier = CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify);
        AddRewardItem("shared_sheet", "zedezo_money_icon_shared",
                      static_cast<int32_t>(modifier * static_cast<float>(money)), "$%d", ResultsMoney);
    }
}

void COdysseyResultsPanel::AddRewardItem(const std::string& sheet, const std::string& sprite, int32_t amount,
                                         const char* format, const CRGBA& colour)
{
    CTextureManager* textures = m_pGame->m_pTextureManager;
    // With no texture manager the icon is still created, with null sprite info, so the item keeps
    // its slot and its amount.
    auto* icon = new CSprite(textures ? textures->GetSpriteInfoPtr(sheet, sprite) : nullptr, false, 0.0f, 0.0f);
    SSpriteInfo* sparkle = textures ? textures->GetSpriteInfoPtr(SparkleSheet, SparkleSprite) : nullptr;
    auto* item = new COdysseyRewardItem(m_pGame->m_pTransitions, icon, m_pFont, amount, format, sparkle,
                                        colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
    item->SetXY(m_XOffset, m_YOffset);
    // The slot is the number of items already present, so it must be read before the new item is
    // pushed to the list.
    const auto slot = static_cast<float>(m_Items.size());
    const float n = static_cast<float>(m_ItemCount);
    // Centres the row on the panel's offset: three items land at -ItemSpacing, 0 and +ItemSpacing
    // from it, two items at half a spacing either side.
    item->SetFlightPath(m_XOffset - ItemSpacing / 2.0f * n + ItemSpacing / 2.0f + ItemSpacing * slot,
                        m_YOffset + static_cast<float>(CScreenInfo::GetInstance()->height / 3));
    m_pItemContainer->AddChild(item);
    m_Items.push_back(item);
}

void COdysseyResultsPanel::Start()
{
    m_bStarted = true;
}

// Runs the items as a chain in which each one that is done starts the next. The list must not be
// empty, since the first item is read unconditionally; Process ensures this by marking an empty
// panel as shown beforehand.
void COdysseyResultsPanel::Reveal(const GameTime& time)
{
    if (!m_Items.front()->IsStarted())
        m_Items.front()->Start();
    size_t done = 0;
    for (size_t i = 0; i < m_Items.size(); ++i)
    {
        m_Items[i]->Process(time);
        if (!m_Items[i]->IsDone())
            continue;
        ++done;
        // The next item is started before the loop reaches it, so it already gets its first
        // Process in this same pass.
        if (i + 1 < m_Items.size() && !m_Items[i + 1]->IsStarted() && !m_Items[i + 1]->IsDone())
            m_Items[i + 1]->Start();
    }
    if (done < m_Items.size())
        return;
    if (m_pTitle)
        m_pTitle->Show();
    // This ends the reveal for good: Process stops calling this method, so the title is told to
    // show just once, and touches begin to count.
    m_bShown = true;
}

void COdysseyResultsPanel::Process(const GameTime& time)
{
    // An empty panel needs neither Start nor a touch. Setting both flags lets this same call run
    // on to the end and mark the panel finished, and the message is logged only once.
    if (m_Items.empty() && !m_bShown)
    {
        SKY_LOG("Odyssey rewards list empty :/");
        m_bShown = true;
        m_bCollecting = true;
    }
    if (!m_bStarted && !m_bShown)
        return;
    if (m_bStarted && !m_bShown)
    {
        Reveal(time);
        return;
    }
    if (m_pTitle)
        m_pTitle->Process(time);
    for (COdysseyRewardItem* item : m_Items)
        item->Process(time);
    if (!m_Items.empty() && !m_Items.front()->IsStarted())
        m_Items.front()->Start();
    if (!m_bCollecting)
        return;
    // One item still on its way holds back the finish; with an empty list the loop passes straight
    // through.
    for (const COdysseyRewardItem* item : m_Items)
        if (!item->IsCollected() || !item->IsCollectDone())
            return;
    m_bFinished = true;
    m_bCollecting = false;
}

// Touches are ignored until the reveal is complete and again once the panel is finished. One touch
// collects the whole row at once.
void COdysseyResultsPanel::ProcessTap()
{
    const CInput* input = m_pGame ? m_pGame->m_pInput : nullptr;
    // A touch that begins, or a tap that began and ended within the frame.
    if (!m_bShown || m_bFinished || !input ||
        !(input->TouchHasFlags(0, TOUCH_BEGAN) || input->TouchHasFlags(0, TOUCH_ENDED)))
        return;
    m_bCollecting = true;
    for (COdysseyRewardItem* item : m_Items)
        if (!item->IsCollected())
            item->Collect();
}
