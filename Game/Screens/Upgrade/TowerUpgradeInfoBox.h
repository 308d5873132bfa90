#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/Transitions/Transitions.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <string>

class CCompoundSprite;
class IBasePointers;
class CTextObject;

// A panel of a line or a few lines that slides out sideways from under the upgrade menu: one per
// path for the next upgrade's description, a narrow one for mode messages. It lies beneath the
// menu's background until it has slid out by its own width, sizes itself to its text, stays out
// for a while or until told, and turns a slide around from wherever it is. Main thread only.
class CTowerUpgradeInfoBox : public CBasePositionableObject
{
public:
    enum eState : int32_t
    {
        Hidden = 0,
        SlidingOut = 1,
        Out = 2,
        SlidingBack = 3,
    };
    static constexpr const char* LayoutFolder = "Assets/JSON/UILayout/";
    static constexpr const char* NormalLayout = "upgrade_panel_phone.json";
    static constexpr const char* NarrowLayout = "upgrade_panel_phone_narrow.json";
    static constexpr const char* FontName = "oetztype_20";
    static constexpr float SlideSeconds = 0.25f;
    // A phone box widens its text by this factor until the text fits, trying this often.
    static constexpr float WidenFactor = 1.5f;
    static constexpr int32_t WidenTries = 5;
    static constexpr float NoLimit = -1.0f;

    // The mirror flag is read once: set when the menu's panel is on the right edge.
    CTowerUpgradeInfoBox(IBasePointers* pointers, const bool* mirror, const bool* narrow, float directionX,
                         float directionY, float initialWidth);
    ~CTowerUpgradeInfoBox() override;

    // By localisation id; the same id again changes nothing.
    void SetTextId(const std::string& id);
    // A literal text; the same text again changes nothing.
    void SetText(const std::string& text);
    void SetTextOffset(float x, float y);
    void SetWidth(float width);
    // Slides out and stays out for the duration (NoLimit: until Hide).
    void Show(float duration);
    void Hide();

    void Process(const GameTime& time) override;
    void Draw(bool drawChildren) override;

    int32_t GetState() const { return m_State; }
    float GetDisplayTimer() const { return m_DisplayTimer; }
    float GetWidth() const { return m_Width; }
    const std::string& GetText() const { return m_Text; }
    const std::string& GetTextId() const { return m_TextId; }
    CTextObject* GetTextObject() const { return m_pText.get(); }
    // How far the box has slid out, 0 to its width.
    float GetSlideOffset() const;
    // The wrap width the last phone layout settled on, and how often the text was laid out.
    float GetWrapWidth() const { return m_WrapWidth; }
    uint32_t GetLayoutCount() const { return m_LayoutCount; }

private:
    void Layout();
    void WrapForPhone();
    void ApplySlide();
    // Restarts the slide between the two values, already advanced by the given seconds.
    void StartSlide(float from, float to, float advance);
    float SlideFraction() const;

    IBasePointers* m_pPointers;
    int32_t m_State = Hidden;
    CVec2 m_Margin{18.0f, 10.0f};
    std::string m_TextId;
    std::string m_Text;
    CVec2 m_Direction;
    float m_Width;
    CTransition m_Slide{0, true};
    bool m_bSliding = false;
    std::unique_ptr<CBasePositionableObject> m_pContainer;
    std::unique_ptr<CCompoundSprite> m_pLayoutSprite;
    std::unique_ptr<CTextObject> m_pText;
    bool m_bMirror;
    float m_DisplayTimer = NoLimit;
    float m_WrapWidth = 0.0f;
    uint32_t m_LayoutCount = 0;
};
