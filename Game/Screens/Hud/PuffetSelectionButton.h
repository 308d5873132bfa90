#pragma once

#include "Graphics/Objects/SpriteButton.h"

#include <memory>
#include <string>

class CPuffet;

// One puffet type's button of the Sandbox spawning panels: the thumb box with a small live preview
// of the type, scaled into [minimum, maximum] height and centred on the box, its status effects
// animating. Named by the type; no press animation. A type whose puffet could not be made has no
// preview. The box and the preview draw apart, so that a panel draws all its boxes from one sheet
// before all its previews from the puffets' own.
class CPuffetSelectionButton : public CSpriteButton
{
public:
    CPuffetSelectionButton(CInput* input, SSpriteInfo* frame, const std::string& typeName,
                           std::unique_ptr<CPuffet> preview, float x, float y, float minimumHeight,
                           float maximumHeight);
    ~CPuffetSelectionButton() override;
    CPuffetSelectionButton(const CPuffetSelectionButton&) = delete;
    CPuffetSelectionButton& operator=(const CPuffetSelectionButton&) = delete;

    // The box alone.
    void Draw(bool drawChildren) override;
    // The preview's status effects step, so camo and regrowth show.
    void Process(const GameTime& time) override;

    const std::string& GetTypeName() const { return m_TypeName; }
    CPuffet* GetPreview() const { return m_pPreview.get(); }

private:
    std::unique_ptr<CPuffet> m_pPreview;
    std::string m_TypeName;
};
