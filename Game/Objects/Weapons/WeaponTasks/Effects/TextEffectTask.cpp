/*
 * Shows a line of text that can move, fade and carry an icon. ReadKeys fills a task from a
 * definition, Clone copies it and FireAt places it; Process then advances the fade and the
 * movement while DrawTask draws. m_Text holds the text as written, marker included, while the text
 * object holds the formatted result, so a changed display value needs another SetText to be seen.
 * The text object exists only with a font, so it is checked for null before use.
 */
#include "Game/Objects/Weapons/WeaponTasks/Effects/TextEffectTask.h"

#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t TextDrawLayer = 8; // "Text"
constexpr float IconOffsetPerTextWidth = -0.8f;

// "Colour": three channels from 0 to 1, truncated to bytes; white without the key.
CRGBA ReadTextColour(const SWeaponTaskReadContext& context)
{
    std::vector<double> channels;
    if (!context.Reader->ReadIfPresent(channels, "Colour"))
        return CRGBA(255, 255, 255, 255);
    if (channels.size() < 3)
    {
        SKY_LOG("%s: \"Colour\" needs three numbers; the text stays white", context.Definition);
        return CRGBA(255, 255, 255, 255);
    }
    // Clamping comes before scaling so that the cast to a byte stays in range: 0.5 gives 127 and
    // 1.5 gives 255. Numbers after the third are ignored.
    auto byte = [](double channel) { return static_cast<uint8_t>(std::clamp(channel, 0.0, 1.0) * 255.0); };
    return CRGBA(byte(channels[0]), byte(channels[1]), byte(channels[2]), 255);
}

std::shared_ptr<CFont> FindTextFont(const SWeaponTaskReadContext& context, const std::string& name)
{
    // Without a factory, registry or font manager the result is null, which SetFont takes as no
    // text object.
    CGameSystemPointers* registry = context.Factory ? context.Factory->GetSystemPointers() : nullptr;
    if (!registry || !registry->m_pFontManager)
    {
        SKY_LOG("%s: no font manager for \"Font\" %s; the text effect shows nothing", context.Definition,
                name);
        return nullptr;
    }
    return registry->m_pFontManager->GetFont(name);
}
} // namespace

CTextEffectTask::CTextEffectTask(CWeaponFactory* factory) : CWeaponTask(factory)
{
    m_DrawLayers = TextDrawLayer;
}

CTextEffectTask::CTextEffectTask(const CTextEffectTask& source)
    : CWeaponTask(source), m_DisplayValue(source.m_DisplayValue)
{
    // The copy starts its fade from the beginning: SetFade resets the elapsed time and takes the
    // full m_FadeDelay, not what the source has left of it.
    SetFade(source.m_Fade, source.m_EaseFade, source.m_FadeTime, source.m_FadeDelay);
    SetFont(source.m_pFont, source.m_Text, source.m_Colour);
    // SetFont formats with the current display value, but the source may still show an older one.
    // If it shows 5 and its value has since become 4, this keeps the copy at 5.
    if (m_pTextObject && source.m_pTextObject)
        m_pTextObject->SetText(source.m_pTextObject->GetText());
    if (source.m_pIcon)
        PlaceIcon(std::make_unique<CSprite>(source.m_pIcon->GetSpriteInfo(), false, 0.0f, 0.0f),
                  source.m_pIcon->GetX());
}

CTextEffectTask::~CTextEffectTask() = default;

void CTextEffectTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    const bool fresh = context.Mode == eTaskReadMode::New;
    std::string text;
    std::string fontName;
    bool hasText = true;
    bool hasFont = true;
    if (fresh)
    {
        reader.Read(text, "Text");
        reader.Read(fontName, "Font");
    }
    else
    {
        hasText = reader.ReadIfPresent(text, "Text");
        hasFont = reader.ReadIfPresent(fontName, "Font");
    }
    m_Colour = ReadTextColour(context);
    bool fade = false;
    if (reader.ReadIfPresent(fade, "Fade") && fade)
    {
        float fadeTime = 1.0f;
        bool ease = false;
        float fadeDelay = 0.0f;
        reader.ReadIfPresent(fadeTime, "FadeTime");
        reader.ReadIfPresent(ease, "EaseFade");
        reader.ReadIfPresent(fadeDelay, "FadeDelay");
        SetFade(true, ease, fadeTime, fadeDelay);
    }
    if (hasFont)
        SetFont(FindTextFont(context, fontName), "", m_Colour);
    // SetFont stores the text it is passed and builds a new text object, so the definition's text
    // has to be set after it.
    if (hasText)
        SetText(text);
}

std::unique_ptr<CWeaponTask> CTextEffectTask::Clone() const
{
    return std::make_unique<CTextEffectTask>(*this);
}

void CTextEffectTask::FireAt(CPuffet* target, CVec2 position, CVec2 direction)
{
    SetXY(position);
    if (CWeaponTaskMovement* movement = GetMovement())
        movement->Start(this, target, position, direction);
}

void CTextEffectTask::Process(const GameTime& time)
{
    if (m_Fade)
        ProcessFade(time.deltaSeconds);
    if (CWeaponTaskMovement* movement = GetMovement())
        movement->Process(time);
}

void CTextEffectTask::ProcessFade(float seconds)
{
    // The frame that ends the delay counts in full toward the fade: with a delay of 0.5 and frames
    // of 0.2 seconds, the third frame leaves -0.1 here and sets m_FadeElapsed to 0.2.
    m_FadeDelayLeft -= seconds;
    if (m_FadeDelayLeft > 0.0f)
        return;
    m_FadeElapsed += seconds;
    // A fade of no length is over at once.
    const float t = m_FadeTime > 0.0f ? std::clamp(m_FadeElapsed / m_FadeTime, 0.0f, 1.0f) : 1.0f;
    float alpha = 1.0f - t;
    // The fourth power drops fast and then flattens: halfway through, alpha is 0.0625 instead of
    // 0.5.
    if (m_EaseFade)
        alpha = alpha * alpha * alpha * alpha;
    if (m_pTextObject)
        m_pTextObject->SetAlpha(alpha);
}

void CTextEffectTask::DrawTask()
{
    UpdateMatrix(false);
    if (m_pTextObject)
        m_pTextObject->Draw(false);
    if (m_pIcon)
        m_pIcon->Draw(true);
}

void CTextEffectTask::SetDisplayValue(float value)
{
    // Whole numbers: a change within the same whole number is no change.
    if (std::trunc(m_DisplayValue) != std::trunc(value))
        m_DisplayValue = std::trunc(value);
}

void CTextEffectTask::SetFont(const std::shared_ptr<CFont>& font, const std::string& text,
                              const CRGBA& colour)
{
    m_pTextObject.reset();
    m_pFont = font;
    m_Text = text;
    m_Colour = colour;
    if (!font)
        return;
    m_pTextObject = std::make_unique<CTextObject>(font, FormatText(text));
    AddChild(m_pTextObject.get());
    m_pTextObject->SetColour(colour, 0);
}

void CTextEffectTask::SetText(const std::string& text)
{
    m_Text = text;
    if (m_pTextObject)
        m_pTextObject->SetText(FormatText(text));
}

std::string CTextEffectTask::FormatText(const std::string& text) const
{
    if (text.find(TimeMarker) == std::string::npos)
        return text;
    // The value was truncated in SetDisplayValue, so the format has no fraction to round: 2.7
    // shows as 2, not 3.
    return StringHelper::ReplaceAll(text, TimeMarker, StringHelper::Format("%.0f", m_DisplayValue));
}

void CTextEffectTask::SetIcon(const std::string& sheet, const std::string& frame)
{
    m_pIcon.reset();
    CGameSystemPointers* registry = GetSystemPointers();
    CTextureManager* textures = registry ? registry->m_pTextureManager : nullptr;
    if (!textures)
    {
        SKY_LOG("No texture manager for the icon %s/%s of a text effect", sheet, frame);
        return;
    }
    // The icon's place depends on the width at this moment: a text 50 wide puts it at x -40, and
    // no text object puts it at 0. A later SetText does not move it, so the text has to be set
    // before the icon.
    float textWidth = 0.0f;
    if (m_pTextObject)
    {
        m_pTextObject->RefreshVertices();
        textWidth = m_pTextObject->GetScaledW();
    }
    PlaceIcon(std::make_unique<CSprite>(textures->GetSpriteInfoPtr(sheet, frame), false, 0.0f, 0.0f),
              IconOffsetPerTextWidth * textWidth);
}

void CTextEffectTask::PlaceIcon(std::unique_ptr<CSprite> icon, float x)
{
    m_pIcon = std::move(icon);
    AddChild(m_pIcon.get());
    m_pIcon->SetX(x);
}

void CTextEffectTask::SetFade(bool fade, bool ease, float fadeTime, float fadeDelay)
{
    m_Fade = fade;
    m_EaseFade = ease;
    m_FadeTime = fadeTime;
    m_FadeDelay = fadeDelay;
    // Both clocks restart, so a call during a fade begins it again, delay included.
    m_FadeElapsed = 0.0f;
    m_FadeDelayLeft = fadeDelay;
}
