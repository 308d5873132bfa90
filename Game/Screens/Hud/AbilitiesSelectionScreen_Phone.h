#pragma once

#include "Game/Events/PopupEvents.h"
#include "Game/Screens/Hud/AbilitiesSelectionScreen_Base.h"
#include "Math/Transitions/Transitions.h"

class CTextObject;

// The abilities bar of tablets and narrow phones: slides up from the bottom edge over the map with
// the agents row above the abilities row, seven items in view and six a page. It slides down while
// the agent shop it opened shows and back up when the shop closes; a tap released near a
// collectable collects it, and a tap elsewhere on the map closes the bar and still reaches the
// towers. Input is taken only while the bar is at rest.
class CAbilitiesSelectionScreen_Phone : public CAbilitiesSelectionScreen_Base, public CObserver<CLostGameEvent>
{
public:
    static constexpr const char* BackgroundFrame = "lower_hud_bg";
    static constexpr const char* NameBoxFrame = "tower_name_box";
    static constexpr uint32_t AgentsText = 226;
    static constexpr uint32_t AbilitiesText = 227;
    static constexpr int32_t WindowItems = 7;
    static constexpr int32_t PageItems = 6;
    static constexpr float SlideSeconds = 0.2f;
    // Sandbox games move the abilities row up by this share of the bar's height.
    static constexpr float SandboxAbilityShift = 0.45f;
    static constexpr float SandboxRestShare = 0.048f;

    explicit CAbilitiesSelectionScreen_Phone(CGameSystemPointers* pointers);
    ~CAbilitiesSelectionScreen_Phone() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void AppEnteredBackground() override;
    void BackButtonPressed() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    void HandleEvent(CLostGameEvent* event) override;
    using CAbilitiesSelectionScreen_Base::HandleEvent;

    // Slides the bar away; it goes once below the screen.
    void Close();
    bool IsAtRest() const;
    CSprite* GetBackground() const { return m_pBackground.get(); }

protected:
    int32_t PageSize() const override { return PageItems; }
    int32_t HalfWindow() const override { return WindowItems / 2; }
    bool IsArrowAtEnd(bool next, int32_t centred, int32_t count) const override;
    std::vector<SPlacementZone> NoDropZones() const override;
    void AgentPlacedAtOnce() override { KillScreen(this); }
    void AgentDraggedOut() override { Close(); }

private:
    void BuildLists(float shift);
    void SlideTo(float from, float to);
    void ProcessSlide();
    bool IsOnBar(const CVec2& point) const;
    void PassTapToTheMap();

    std::unique_ptr<CSprite> m_pBackground;
    std::unique_ptr<CSpriteButton> m_pCloseButton;
    std::unique_ptr<CSprite> m_pNameBox;
    std::unique_ptr<CTextObject> m_pAgentsLabel;
    std::unique_ptr<CTextObject> m_pAbilitiesLabel;
    TRANS_ID m_SlideTransition = InvalidTransition;
};
