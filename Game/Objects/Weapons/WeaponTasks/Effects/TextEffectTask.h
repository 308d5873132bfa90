#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Math/RGBA.h"

#include <memory>
#include <string>

class CFont;
class CSprite;
class CTextObject;
struct SWeaponTaskReadContext;

// A line of text in a font and colour ("TextEffect"), optionally with a small icon to its left,
// moved by its movement and faded out: floating numbers and labels. It never ends by itself;
// its movement or its owner ends it. Drawn in the "Text" layer.
class CTextEffectTask : public CWeaponTask
{
public:
    static constexpr const char* TimeMarker = "%time%";

    explicit CTextEffectTask(CWeaponFactory* factory);
    CTextEffectTask(const CTextEffectTask& source);
    ~CTextEffectTask() override;

    void ReadKeys(const SWeaponTaskReadContext& context);

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void DrawTask() override;
    // The value "%time%" shows from the next SetText on, as a whole number.
    void SetDisplayValue(float value) override;

    // A new text object in the font (none without a font) showing the text, in the colour.
    void SetFont(const std::shared_ptr<CFont>& font, const std::string& text, const CRGBA& colour);
    void SetText(const std::string& text);
    // The text with every "%time%" replaced by the display value.
    std::string FormatText(const std::string& text) const;
    // A frame of a sheet shown left of the text; not faded.
    void SetIcon(const std::string& sheet, const std::string& frame);
    void SetFade(bool fade, bool ease, float fadeTime, float fadeDelay);

    CTextObject* GetTextObject() const { return m_pTextObject.get(); }
    CSprite* GetIcon() const { return m_pIcon.get(); }
    const std::string& GetText() const { return m_Text; }
    float GetDisplayValue() const { return m_DisplayValue; }

private:
    void PlaceIcon(std::unique_ptr<CSprite> icon, float x);
    void ProcessFade(float seconds);

    std::unique_ptr<CTextObject> m_pTextObject;
    std::shared_ptr<CFont> m_pFont;
    std::unique_ptr<CSprite> m_pIcon;
    std::string m_Text;
    CRGBA m_Colour{255, 255, 255, 255};
    float m_DisplayValue = 0.0f;
    bool m_Fade = false;
    bool m_EaseFade = false;
    float m_FadeTime = 1.0f;
    float m_FadeElapsed = 0.0f;
    float m_FadeDelayLeft = 0.0f;
    float m_FadeDelay = 0.0f;
};
