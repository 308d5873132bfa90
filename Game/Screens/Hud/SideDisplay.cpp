/*
 * Lays a tinted panel and a wrapped caption over the local player's play area, both built once in
 * the constructor as children of the display. The centre of that area is kept for whoever places
 * the display. From then on the subscribed events drive it, and each handler can only hide it: no
 * code here makes it visible again.
 */
#include "Game/Screens/Hud/SideDisplay.h"

#include "Events/EventManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Math/MathHelper.h"

#include <memory>

namespace
{
const CRGBA PanelColour{94, 214, 0, 128};
const CRGBA CaptionColour{94, 214, 0, 255};

// Index 0 gives side 0 and every other index side 1, so the result is one of two sides whatever
// the packet holds.
int32_t LocalSide(const CGameScreen& game)
{
    return game.GetPacket().localPlayerIndex == 0 ? 0 : 1;
}
} // namespace

CSideDisplay::CSideDisplay(CGameSystemPointers* pointers) : m_pSystemPointers(pointers)
{
    const CGameScreen* game = pointers ? pointers->m_pGameScreen : nullptr;
    const SPlayArea area = game ? game->GetPlayAreaBounds(LocalSide(*game)) : SPlayArea{};
    const float width = area.MaxX - area.MinX;
    const float height = area.MaxY - area.MinY;
    auto panel = std::make_unique<CColouredQuad>(0.0f, 0.0f, width, height);
    panel->SetColour(PanelColour, CColouredQuad::AllCorners);
    AddChild(panel.release());
    const std::shared_ptr<CFont> font =
        pointers && pointers->m_pFontManager ? pointers->m_pFontManager->GetFont(CaptionFont) : nullptr;
    auto caption = std::make_unique<CTextObject>(
        font, pointers && pointers->m_pLoc ? pointers->m_pLoc->GetText(CaptionText) : std::string());
    caption->SetWrapWidth(false, CaptionWrap * width);
    caption->SetColour(CaptionColour, 0);
    AddChild(caption.release());
    m_Home = {MathHelper::Round(area.MinX + width * 0.5f), MathHelper::Round(area.MinY + height * 0.5f)};
    // The tower handler reads m_pSystemPointers unchecked; that holds because the subscriptions
    // happen only when it and the event manager exist.
    if (CEventManager* events = pointers ? pointers->m_pEventManager : nullptr)
    {
        CObserver<CRoundStartedEvent>::Subscribe(events);
        CObserver<CTowerSpawnedEvent>::Subscribe(events);
        CObserver<CDisconnectGameEvent>::Subscribe(events);
    }
}

CSideDisplay::~CSideDisplay()
{
    // Both children were released to raw pointers when added, so they have to be destroyed here.
    DestroyChildren();
}

CVec2 CSideDisplay::GetHomePosition() const
{
    return m_Home;
}

void CSideDisplay::HandleEvent(CRoundStartedEvent* /*event*/)
{
    SetVisible(false);
}

void CSideDisplay::HandleEvent(CTowerSpawnedEvent* event)
{
    const CGameProfile* record = m_pSystemPointers->m_pGameProfile;
    const CGameScreen* game = m_pSystemPointers->m_pGameScreen;
    // The profile's index goes before the game's packet, and 0 stands in when neither exists.
    // Another player's tower leaves the panel up.
    const int32_t local = record ? record->m_LocalPlayerIndex : game ? game->GetPacket().localPlayerIndex : 0;
    if (event->Tower && event->Tower->m_PlayerSlot == local)
        SetVisible(false);
}

void CSideDisplay::HandleEvent(CDisconnectGameEvent* /*event*/)
{
    SetVisible(false);
}
