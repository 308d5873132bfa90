#pragma once

#include "Game/Objects/UI/CardUpgrades.h"
#include "Math/RGBA.h"

#include <array>
#include <cstdint>
#include <string>

class CSprite;
struct SMapProgress;
struct SSpriteInfo;
struct STrack;

// One track of the co-op medals list: the track's picture and name on a card with its difficulty
// group's plate, and six pinned medals (reverse, bronze, silver, gold, impoppable, classic) that
// show the co-op medals won on it. A pin's medal hangs below it: the popup swings the pins of
// the shown medals as the deck moves, and every frame the card lets them settle. Display only.
class CTrackCard : public CCardUpgrades
{
public:
    static constexpr int32_t PinCount = 6;
    static constexpr const char* MedalSheet = "medal_icons";
    static constexpr const char* LayoutFile = "wooden_card_w_large_parch.json";
    // The share of its angle a pin keeps from one frame to the next.
    static constexpr float PinSettle = 0.65f;
    static constexpr float MaxPinAngle = 45.0f;

    // The colour is the track's difficulty group's, for the plate's label.
    CTrackCard(CGameSystemPointers* systems, SSpriteInfo* thumbnail, const STrack& track, const CRGBA& colour);

    void Process(const GameTime& time) override;

    // Shows the medals the co-op record holds; none without a record.
    void ShowMedals(const SMapProgress* record);
    // Turns every pin whose medal shows by the angle, within ±MaxPinAngle degrees.
    void SwingPins(float degrees);

    const std::string& GetTrackID() const { return m_TrackID; }
    CBasePositionableObject* GetPin(int32_t index) const { return m_Pins[index]; }
    CSprite* GetMedal(int32_t index) const { return m_Medals[index]; }
    CSprite* GetPicture() const { return m_pPicture; }
    CSprite* GetPlate() const { return m_pPlate; }
    CTextObject* GetPlateLabel() const { return m_pPlateLabel; }

private:
    CTrackCard(CGameSystemPointers* systems, CSprite* picture, const STrack& track, const CRGBA& colour);
    void FitPicture();
    void BuildPlate(int32_t group, const CRGBA& colour);
    void BuildPins();
    // The picture's frame in the card's layout, in the card's space: centre and size.
    void GetPictureFrame(float& y, float& width, float& height) const;

    std::string m_TrackID;
    CSprite* m_pPicture;
    CSprite* m_pPlate = nullptr;
    CTextObject* m_pPlateLabel = nullptr;
    std::array<CBasePositionableObject*, PinCount> m_Pins{};
    std::array<CSprite*, PinCount> m_Medals{};
};
