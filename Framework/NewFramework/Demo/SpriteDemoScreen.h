#pragma once

#include "BaseApplication/BaseScreen.h"
#include "Events/Observer.h"
#include "Graphics/Objects/AnimationEvents.h"
#include "Graphics/Objects/BasePositionableObject.h"

#include <memory>
#include <vector>

class CCompoundSprite;
class CSprite;

// An engine demo scene for the launcher's --demo sprites: a compound sprite from the stage file
// "Assets/JSON/Demo/sprite_demo.json" playing in a loop over the ui and loading_screen sheets,
// and a row of plain sprites below it, one of them missing from its sheet (the error sheet
// stands in). Each pass of the animation's timed event is logged.
class CSpriteDemoScreen : public CBaseScreen, public CObserver<CAnimationTimedEvent>
{
public:
    static constexpr const char* Name = "SpriteDemo";
    static constexpr const char* Sheets[] = {"ui", "loading_screen", "error"};

    CSpriteDemoScreen();
    ~CSpriteDemoScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void Draw() override;
    void HandleEvent(CAnimationTimedEvent* event) override;

private:
    CBasePositionableObject m_scene;
    std::unique_ptr<CCompoundSprite> m_compound;
    std::vector<std::unique_ptr<CSprite>> m_sprites;
};
