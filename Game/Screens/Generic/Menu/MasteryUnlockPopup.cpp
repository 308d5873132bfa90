/*
 * Turns the step from an old to a new mastery level into pages, one for each level gained. Init
 * creates the arrows and the title, then hands CreatePages the range from oldLevel + 1 to
 * newLevel; that method makes the scroller and fills the pages from numbered localisation ids.
 * Without level data Init makes just an empty scroller.
 */
#include "Game/Screens/Generic/Menu/MasteryUnlockPopup.h"

#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <string>

namespace
{
constexpr const char* MasterySheet = "shared_sheet";
constexpr float MasteryBodyY = 75.0f;
const CRGBA MasteryHeaderRed(233, 0, 0, 255);
} // namespace

CMasteryUnlockPopup::CMasteryUnlockPopup(CGameSystemPointers* pointers) : CBaseUnlockPopup(ScreenName, pointers)
{
}

void CMasteryUnlockPopup::LoadAssets()
{
    CBaseUnlockPopup::LoadAssets();
    UsePageFonts();
    StartUsingAsset(CAssetBag::Texture, MasterySheet);
}

void CMasteryUnlockPopup::Init(const IScreenData* data)
{
    CBaseUnlockPopup::Init(data);
    const auto* levels = dynamic_cast<const SMasteryUnlockData*>(data);
    // This only logs. Setup goes on, and CreatePages then gets a last level below the first, so
    // its loop adds nothing.
    if (!levels || levels->newLevel <= levels->oldLevel)
        SKY_LOG("The mastery unlock popup has no level to show (from %d to %d)", levels ? levels->oldLevel : 0,
                levels ? levels->newLevel : 0);
    // Going from level 3 to 5 gives pages 4 and 5 and needs arrows; going from 3 to 4 gives a
    // single page and none.
    if (levels && levels->newLevel - levels->oldLevel >= 2)
        CreatePageArrows();
    CreateTitleFromLoc(TitleText);
    if (levels)
        CreatePages(levels->oldLevel + 1, levels->newLevel);
    else
        CreateArrowPagedScroller();
}

void CMasteryUnlockPopup::CreatePages(int32_t firstLevel, int32_t lastLevel)
{
    CDynamicScroller* scroller = CreateArrowPagedScroller();
    const auto text = [this](const std::string& id) { return m_pLoc ? m_pLoc->GetText(id) : id; };
    for (int32_t level = firstLevel; level <= lastLevel; ++level)
    {
        CCompoundSprite* art = MakeUILayout(PageLayout, false);
        // Level 4 takes its name from "LOC_MASTERY_LEVEL_4" and its body from
        // "LOC_MASTERY_LEVEL_4_UNLOCKED", so a new level needs both ids.
        const std::string name = text(StringHelper::Format("LOC_MASTERY_LEVEL_%d", level));
        art->AddChild(MakePageTitle(StringHelper::Format(m_pLoc ? m_pLoc->GetText(HeaderText) : "%s", name),
                                    MasteryHeaderRed));
        art->AddChild(MakePageText(text(StringHelper::Format("LOC_MASTERY_LEVEL_%d_UNLOCKED", level)), MasteryBodyY));
        CBasePositionableObject* page = MakeFlaredPage();
        page->AddChild(art);
        AppendClippedPage(page);
    }
    // Starts at the lowest of the new levels.
    scroller->SetScrollPosition(0.0f);
}
