/*
 * Builds a card for one track from a shared layout and hangs six medals on it that can swing. The
 * constructors hand picture, layout and name to the base card, then fit the picture and title to
 * the layout's frame, set the difficulty plate on the frame's top edge and build the pins.
 * ShowMedals decides which medals are visible, and that also decides which pins SwingPins turns.
 * Swinging adds to a pin's angle, while Process takes a share of it away on each call, so a pin
 * comes to rest once nobody pushes it.
 */
#include "Game/Screens/Generic/Menu/TrackCard.h"

#include "Game/Factories/TrackList.h"
#include "Game/Profile/ProfileRecords.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* TrackCardLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* TrackCardFont = "oetztype_24";
constexpr const char* TrackCardNewSharedSheet = "newshared";
constexpr const char* TrackCardPlateSprite = "newshared_button_wide";
constexpr const char* TrackCardPinSheet = "map_select";
constexpr const char* TrackCardPinSprite = "map_select_badge_pin";
constexpr const char* TrackCardShadowSprite = "medal_shadow";
// Pin i holds the medal of this sprite.
constexpr const char* TrackCardMedalSprites[CTrackCard::PinCount] = {
    "reverse_coop_medal", "bronze_coop_medal",     "silver_coop_medal",
    "gold_coop_medal",    "zarodazeze_coop_medal", "classic_coop_medal"};
// The pins stand 28 apart and symmetric about the card's centre. A position here, a sprite name
// above and a flag in ShowMedals belong together by index.
constexpr float TrackCardPinX[CTrackCard::PinCount] = {-70.0f, -42.0f, -14.0f, 14.0f, 42.0f, 70.0f};
constexpr float TrackCardPinY = 40.0f;
constexpr float TrackCardShadowDrop = 18.0f;
constexpr float TrackCardPictureOffsetY = -50.0f;
constexpr float TrackCardTitleY = 10.0f;
// The picture and the title leave this much of the frame's width free.
constexpr float TrackCardFrameMargin = 10.0f;
constexpr float TrackCardPlateLift = 4.0f;
// The layout's actor that frames the picture: the parchment over the board.
constexpr uint32_t TrackCardFrameActor = 1;
// The group names are consecutive text ids, so group 0 is 1123 and group 4 is 1127.
constexpr uint32_t TrackCardFirstGroupText = 1123;
constexpr int32_t TrackCardGroups = 5;

SSpriteInfo* TrackCardFrame(const CGameSystemPointers* systems, const char* sheet, const char* sprite)
{
    return systems && systems->m_pTextureManager ? systems->m_pTextureManager->GetSpriteInfoPtr(sheet, sprite)
                                                 : nullptr;
}

std::shared_ptr<CFont> TrackCardTextFont(const CGameSystemPointers* systems)
{
    return systems && systems->m_pFontManager ? systems->m_pFontManager->GetFont(TrackCardFont) : nullptr;
}

// A missing layout is logged, but a compound sprite is returned all the same, so the card always
// has a content object. GetPictureFrame then finds no frame actor to measure and falls back to the
// content.
CCompoundSprite* TrackCardLayout(const CGameSystemPointers* systems)
{
    SCompoundSprite* layout =
        systems && systems->m_pTextureManager
            ? systems->m_pTextureManager->LoadCompound(TrackCardLayoutFolder, CTrackCard::LayoutFile, false)
            : nullptr;
    if (!layout)
        SKY_LOG("The track card's layout %s%s is missing", TrackCardLayoutFolder, CTrackCard::LayoutFile);
    return new CCompoundSprite(CVec2(0.0f, 0.0f), layout, nullptr);
}

std::string TrackCardName(const CGameSystemPointers* systems, const STrack& track)
{
    // Without a localiser the text id itself becomes the title.
    return systems && systems->m_pLoc ? systems->m_pLoc->GetText(track.NameLocID) : track.NameLocID;
}
} // namespace

// Creates the sprite first and delegates, because the same pointer has to reach both the base card
// and m_pPicture.
CTrackCard::CTrackCard(CGameSystemPointers* systems, SSpriteInfo* thumbnail, const STrack& track,
                       const CRGBA& colour)
    : CTrackCard(systems, new CSprite(thumbnail, false, 0.0f, 0.0f), track, colour)
{
}

// Font, layout and name come from free functions that take the systems as an argument: they are
// evaluated for the base constructor, before the card's own members exist.
CTrackCard::CTrackCard(CGameSystemPointers* systems, CSprite* picture, const STrack& track, const CRGBA& colour)
    : CCardUpgrades(picture, TrackCardTextFont(systems), TrackCardLayout(systems), systems, nullptr,
                    TrackCardName(systems, track), "", nullptr, nullptr, 0.0f, TrackCardPictureOffsetY),
      m_TrackID(track.ID), m_pPicture(picture)
{
    // The card has no back to turn to.
    if (CSpriteButton* info = GetInfoButton())
        info->SetVisible(false);
    FitPicture();
    BuildPlate(track.Difficulty, colour);
    BuildPins();
}

// Falls back to the whole content, centred at zero, when the layout has no frame actor, and to a
// size of zero when there is no content either. Callers therefore get defined values in each case.
void CTrackCard::GetPictureFrame(float& y, float& width, float& height) const
{
    const auto* layout = dynamic_cast<const CCompoundSprite*>(GetContent());
    const CSprite* frame = layout ? layout->GetActor(TrackCardFrameActor) : nullptr;
    const CBasePositionableObject* measured = frame ? static_cast<const CBasePositionableObject*>(frame) : GetContent();
    y = frame ? frame->GetY() : 0.0f;
    width = measured ? measured->GetScaledW() : 0.0f;
    height = measured ? measured->GetScaledH() : 0.0f;
}

void CTrackCard::FitPicture()
{
    float frameY = 0.0f, frameWidth = 0.0f, frameHeight = 0.0f;
    GetPictureFrame(frameY, frameWidth, frameHeight);
    // A picture without width is left unscaled, which avoids dividing by zero. Otherwise one
    // factor serves both axes to keep the proportions: a frame 210 wide and a picture 400 wide
    // give (210 - 10) / 400 = 0.5. The height is not checked against the frame.
    if (m_pPicture && m_pPicture->GetW() > 0.0f)
    {
        const float scale = (frameWidth - TrackCardFrameMargin) / m_pPicture->GetW();
        m_pPicture->SetScale(scale, scale);
    }
    if (CTextObject* title = GetTitleText())
    {
        title->SetXY(0.0f, TrackCardTitleY);
        title->SetWrapWidth(false, 0.0f);
        title->FitToWidth(frameWidth - TrackCardFrameMargin, 0.0f);
    }
}

void CTrackCard::BuildPlate(int32_t group, const CRGBA& colour)
{
    float frameY = 0.0f, frameWidth = 0.0f, frameHeight = 0.0f;
    GetPictureFrame(frameY, frameWidth, frameHeight);
    m_pPlate = new CSprite(TrackCardFrame(m_pSystemPointers, TrackCardNewSharedSheet, TrackCardPlateSprite), false,
                           0.0f, 0.0f);
    // Starts at the frame's top edge, goes down a quarter of the plate's height and back up by the
    // lift. With the frame at y -20, 200 high, and a plate 60 high that is -20 - 100 + 15 - 4 =
    // -109. Rounding keeps the plate on a whole coordinate.
    m_pPlate->SetXY(0.0f, std::round(frameY - frameHeight / 2.0f + m_pPlate->GetH() / 4.0f - TrackCardPlateLift));
    m_pPlate->SetParent(GetFrontLayer());
    // A group outside 0 to 4 gets a plate with an empty label, as adding it to the first id would
    // pick an unrelated text.
    const bool known = group >= 0 && group < TrackCardGroups;
    const std::string label = known && m_pSystemPointers && m_pSystemPointers->m_pLoc
                                  ? m_pSystemPointers->m_pLoc->GetText(TrackCardFirstGroupText + group)
                                  : std::string();
    m_pPlateLabel = new CTextObject(CVec2(0.0f, 0.0f), TrackCardTextFont(m_pSystemPointers), label);
    // Only red, green and blue are taken from the group's colour; the label is opaque whatever
    // alpha it carries.
    m_pPlateLabel->SetColour(CRGBA(colour.r, colour.g, colour.b, 255), 0);
    m_pPlateLabel->SetParent(m_pPlate);
}

// Each pin is a chain: the holder at the pin's position, the shadow 18 below it, the medal on the
// shadow. Turning the holder therefore swings shadow and medal around the pin.
void CTrackCard::BuildPins()
{
    SSpriteInfo* shadow = TrackCardFrame(m_pSystemPointers, MedalSheet, TrackCardShadowSprite);
    SSpriteInfo* head = TrackCardFrame(m_pSystemPointers, TrackCardPinSheet, TrackCardPinSprite);
    for (int32_t pin = 0; pin < PinCount; ++pin)
    {
        auto* holder = new CBasePositionableObject();
        holder->SetXY(TrackCardPinX[pin], TrackCardPinY);
        holder->SetParent(GetFrontLayer());
        auto* shadowSprite = new CSprite(shadow, false, 0.0f, TrackCardShadowDrop);
        shadowSprite->SetParent(holder);
        auto* medal = new CSprite(TrackCardFrame(m_pSystemPointers, MedalSheet, TrackCardMedalSprites[pin]), false,
                                  0.0f, 0.0f);
        // Only the medal is hidden, so the shadow still marks the place of one not won.
        medal->SetVisible(false);
        medal->SetParent(shadowSprite);
        // The head hangs on the front layer and not on the holder, so it stays still while the
        // medal swings.
        auto* headSprite = new CSprite(head, false, TrackCardPinX[pin], TrackCardPinY);
        headSprite->SetParent(GetFrontLayer());
        m_Pins[pin] = holder;
        m_Medals[pin] = medal;
    }
}

void CTrackCard::ShowMedals(const SMapProgress* record)
{
    // With no record the medals keep the hidden state BuildPins gave them.
    if (!record)
        return;
    // The order must match TrackCardMedalSprites, or a won medal would show on the wrong pin.
    const bool won[PinCount] = {record->HasReverse, record->HasBronze,     record->HasSilver,
                                record->HasGold,    record->HasZarodazeze, record->HasClassic};
    for (int32_t pin = 0; pin < PinCount; ++pin)
        m_Medals[pin]->SetVisible(won[pin]);
}

// The push is added to the current angle and then limited, so repeated pushes build up but never
// pass the limit: 40 degrees plus 10 gives 45. Pins with a hidden medal are skipped, which leaves
// their shadow hanging straight.
void CTrackCard::SwingPins(float degrees)
{
    for (int32_t pin = 0; pin < PinCount; ++pin)
        if (m_Medals[pin]->IsVisible())
            m_Pins[pin]->SetAngle(std::clamp(m_Pins[pin]->GetAngle() + degrees, -MaxPinAngle, MaxPinAngle));
}

// The decay is per call and does not depend on the elapsed time. A pin at 20 degrees goes to 13,
// then 8.45, approaching zero from either side.
void CTrackCard::Process(const GameTime& time)
{
    CCardUpgrades::Process(time);
    for (CBasePositionableObject* pin : m_Pins)
        pin->SetAngle(pin->GetAngle() * PinSettle);
}
