#pragma once

#include "BaseApplication/BaseScreen.h"
#include "Demo/DemoNodes.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/ButtonDelegate.h"

#include <memory>
#include <vector>

class CExplodedTextObject;

// An engine demo scene for the launcher's --demo text: labels in the shipped fonts (plain,
// distance field, outlined, gradient, wrapped), localised texts and a time span, a bobbing
// exploded title, and coloured and sprite buttons whose presses are logged. Its sheet and fonts
// go through the screen's asset bag, so it starts once they are uploaded.
class CTextDemoScreen : public CBaseScreen, public IButtonDelegate
{
public:
    static constexpr const char* Name = "TextDemo";

    CTextDemoScreen();
    ~CTextDemoScreen() override;

    void LoadAssets() override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

private:
    void BuildLabels(float width, float height);
    void BuildButtons(float width, float height);

    CBasePositionableObject m_scene;
    CDemoNodes m_nodes;
    CExplodedTextObject* m_title = nullptr;
    double m_clock = 0.0;
};
