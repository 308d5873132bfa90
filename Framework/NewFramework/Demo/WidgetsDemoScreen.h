#pragma once

#include "BaseApplication/BaseScreen.h"
#include "Demo/DemoNodes.h"
#include "Events/Observer.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "Graphics/TransitionHelper.h"

#include <memory>

class CColouredQuad;
class CDynamicScroller;
class CSprite;
class CThickLines;

// An engine demo scene for the launcher's --demo widgets: a scroller of icon cards that glides
// to its fourth card and then follows drags, flings, the wheel and taps; a fountain of
// sparkles; a thick rope line; and a card that fades to 40 % while its progress bar fills
// again and again. Taps and the ends of the transition groups are logged. Its sheets go through
// the screen's asset bag, so it starts once they are uploaded.
class CWidgetsDemoScreen : public CBaseScreen,
                           public CDynamicScrollerDelegate,
                           public CObserver<CTransitionHelperEvent_TransitionEnded>
{
public:
    static constexpr const char* Name = "WidgetsDemo";
    static constexpr const char* Sheets[] = {"ui", "shared_sheet"};
    static constexpr const char* LayoutFolder = "Assets/JSON/UILayout/";
    static constexpr float BackgroundColour[3] = {40, 56, 90};
    // The card's alpha once its fade has run.
    static constexpr float FadedAlpha = 0.4f;
    // Where the intro leaves the scroller: its fourth card centred.
    static constexpr float IntroScrollPosition = -3.0f;

    CWidgetsDemoScreen();
    ~CWidgetsDemoScreen() override;

    void LoadAssets() override;
    void Start() override;
    void Uninit() override;
    void ProcessInput(const GameTime& time) override;
    void Process(const GameTime& time) override;
    void Draw() override;

    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    void ItemDoubleTapped(CDynamicScroller* scroller, int32_t index) override;
    void HandleEvent(CTransitionHelperEvent_TransitionEnded* event) override;

    CDynamicScroller* GetScroller() const { return m_scroller; }
    const PARTICLES::CParticleEmitter* GetEmitter() const { return m_emitter.get(); }
    CThickLines* GetLine() const { return m_line; }
    CSprite* GetFadingCard() const { return m_card; }

private:
    // A ring around the emitter where sparkles are born.
    struct SRing : PARTICLES::ISpawnArea
    {
        CVec2 Sample(float t) const override;
    };

    enum eGroup : int32_t
    {
        GROUP_SCROLL_INTRO = 1,
        GROUP_CARD_FADE = 2,
        GROUP_BAR_FILL = 3,
        GROUP_PULSE = 4,
    };

    CSprite* AddSprite(CBasePositionableObject& parent, const char* sheet, const char* name, float x,
                       float y);
    void BuildScroller(float width, float height);
    void BuildEmitter(float width, float height);
    void BuildLine(float width, float height);
    void BuildCard(float width, float height);

    CBasePositionableObject m_scene;
    CDemoNodes m_nodes;
    CDynamicScroller* m_scroller = nullptr;
    CThickLines* m_line = nullptr;
    CSprite* m_card = nullptr;
    std::unique_ptr<PARTICLES::CParticleEmitter> m_emitter;
    std::unique_ptr<PARTICLES::CFadeWithGrav> m_fade;
    SRing m_ring;
    std::unique_ptr<CTransitionHelper> m_helper;
    float m_introPosition = 0.0f;
    bool m_introRunning = false;
};
