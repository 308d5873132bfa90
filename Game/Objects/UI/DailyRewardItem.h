#pragma once

#include "Game/Profile/GameRewardData.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/RGBA.h"

#include <memory>
#include <string>
#include <vector>

class CFont;
class CGameSystemPointers;

// One daily chest reward as a cluster of icons, each with its amount under it: zedezo money (at
// the money special's rate), tokens, the agents (their Pro forms once earned), the towers and a
// money multiplier above 1. Two icons stand apart diagonally at 0.7, three in a triangle at 0.6.
// Built once; no behaviour afterwards.
class CDailyRewardItem : public CBasePositionableObject
{
public:
    CDailyRewardItem(CGameSystemPointers* systems, std::shared_ptr<CFont> font, CGameRewardData reward);

    // An icon of the sheet's sprite at 0.8 with the text under it, and a prefix of "quest_icons"
    // beside the text when named. A missing frame is logged and left out. The caller owns it.
    static CBasePositionableObject* CreateRewardIcon(CGameSystemPointers* systems, const std::shared_ptr<CFont>& font,
                                                     const std::string& sheet, const std::string& sprite,
                                                     const std::string& text, const std::string& prefix,
                                                     const CRGBA& colour);

    // The icon nodes in the order made; children of the item.
    const std::vector<CBasePositionableObject*>& GetIcons() const { return m_Icons; }

private:
    void AddIcon(CBasePositionableObject* icon);
    void ArrangeIcons();

    std::vector<CBasePositionableObject*> m_Icons;
};
