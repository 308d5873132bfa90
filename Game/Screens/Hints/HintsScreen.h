#pragma once

#include "Events/Observer.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Screens/InGamePopupData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"

#include <string>

class CTextObject;

// "HintsPopup": one line of advice on a wooden plank over the bottom of the play area. It does not
// dim the game nor hold its touches, and goes by itself after a few seconds, on a tap once it has
// stood half a second, or when the next round starts.
class CHintsScreen : public CPopupScreenBase, public IHintsPopup, public CObserver<CRoundStartedEvent>
{
public:
    static constexpr const char* ScreenName = "HintsPopup";
    static constexpr float DefaultSeconds = 5.0f;
    // A tap closes the hint only once it has stood this long.
    static constexpr float TapGuardSeconds = 0.5f;

    explicit CHintsScreen(CGameSystemPointers* pointers);
    ~CHintsScreen() override;

    // Whether the hints data has a hint for the round at the difficulty.
    bool AcceptsHint(int32_t round, int32_t difficulty) const override;

    void LoadAssets() override;
    // A text of the packet shows as it is; else the round's hint at the game's difficulty.
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override {}
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void HandleEvent(CRoundStartedEvent* event) override;
    void ButtonPressed(CBaseButton*, SButtonCB&) override {}

    const std::string& GetHintText() const { return m_Text; }
    float GetDuration() const { return m_fDuration; }
    CTextObject* GetTextObject() const { return m_pTextObject; }

private:
    std::string m_Text;
    float m_fElapsed = 0.0f;
    float m_fDuration = DefaultSeconds;
    CTextObject* m_pTextObject = nullptr;
};
