/*
 * Shows labels in several fonts, an exploded title whose letters bob, and three buttons that log
 * their taps. LoadAssets registers the sheet and fonts with the asset bag and then builds the
 * scene, since the labels and buttons fetch from the managers as they are created. Process handles
 * the buttons, moves the title's letters and then processes the scene. m_title points into the
 * objects kept by m_nodes and is valid only between LoadAssets and Uninit.
 */
#include "Demo/TextDemoScreen.h"

#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/ExplodedTextObject.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <cmath>

namespace
{
constexpr const char* Fonts[] = {"main_menu_font", "oetztype_20", "oetztype_24_black_stroke", "oetztype_30",
                                 "skyrally_plain_20"};
const CRGBA TextPaper(255, 243, 214, 255);
const CRGBA TextInk(43, 34, 51, 255);
const CRGBA Gold(255, 204, 0, 255);
const CRGBA Red(229, 72, 61, 255);
const CRGBA Green(94, 214, 0, 255);
} // namespace

CTextDemoScreen::CTextDemoScreen() : CBaseScreen(Name) {}

CTextDemoScreen::~CTextDemoScreen() = default;

void CTextDemoScreen::LoadAssets()
{
    // The ui sheet is listed for after the splash screen, which this demo goes without.
    if (!m_pTextureManager->TextureExists("ui"))
        m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    StartUsingAsset(CAssetBag::Texture, "ui");
    for (const char* font : Fonts)
        StartUsingAsset(CAssetBag::Font, font);
    const CScreenInfo& info = *CScreenInfo::GetInstance();
    const float width = static_cast<float>(info.width), height = static_cast<float>(info.height);
    // The paper-coloured quad covers the whole screen and goes in first, so that everything else
    // lies over it.
    m_nodes.Add<CColouredQuad>(m_scene, width * 0.5f, height * 0.5f, width, height)
        ->SetColour(TextPaper, CColouredQuad::AllCorners);
    BuildLabels(width, height);
    BuildButtons(width, height);
}

void CTextDemoScreen::BuildLabels(float width, float height)
{
    m_title = m_nodes.Add<CExplodedTextObject>(m_scene, m_pFontManager->GetFont("main_menu_font"));
    m_title->SetText("Skyrally");
    m_title->SetXY(width * 0.5f, height * 0.13f);
    m_title->SetGradientColour(Gold, Red, 0);

    auto* plain = m_nodes.Add<CTextObject>(m_scene, CVec2(12, 12),
                                           m_pFontManager->GetFont("skyrally_plain_20"), "Bitmap font 20");
    // With this alignment the position (12, 12) is the label's top left corner, which keeps the
    // text inside the screen however long it is.
    plain->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    plain->SetColour(TextInk, 0);

    auto* gradient = m_nodes.Add<CTextObject>(m_scene, CVec2(width * 0.5f, height * 0.29f),
                                              m_pFontManager->GetFont("oetztype_30"), "Pop every puffet");
    gradient->SetGradientColour(CRGBA(72, 185, 255, 255), CRGBA(20, 60, 160, 255), 0);

    auto* wrapped = m_nodes.Add<CTextObject>(
        m_scene, CVec2(width * 0.5f, height * 0.5f), m_pFontManager->GetFont("oetztype_20"),
        "Place towers beside the lane and upgrade them between rounds; the last puffet of a "
        "round pays a bonus.");
    wrapped->SetWrapWidth(true, width * 0.85f);
    wrapped->SetColour(TextInk, 0);

    // As seconds, 90061 is one day, one hour, one minute and one second, so each unit is non-zero;
    // 3725 is 1 h 2 min 5 s. The escapes are multi-byte UTF-8 characters. The space before the 5
    // matters: a hex escape swallows all hex digits that follow it.
    const std::string times = m_pLoc->FormatTimeSpan(90061) + "   " + m_pLoc->FormatDuration(3725, false, 2) +
                              "   \xC3\xA9t\xC3\xA9 \xE2\x82\xAC 5";
    m_nodes.Add<CTextObject>(m_scene, CVec2(width * 0.5f, height * 0.7f),
                             m_pFontManager->GetFont("oetztype_24_black_stroke"), times);
}

void CTextDemoScreen::BuildButtons(float width, float height)
{
    const float y = height * 0.87f;
    const struct
    {
        uint32_t text;
        float x;
        CRGBA colour;
    } buttons[] = {{113, width * 0.3f, Green}, {114, width * 0.7f, Red}};
    for (const auto& b : buttons)
    {
        auto* button = m_nodes.Add<CColouredButton>(m_scene, m_pInput, m_pLoc->GetText(b.text), true, b.x, y,
                                                    120.0f, 40.0f);
        button->SetColour(b.colour, CColouredQuad::AllCorners);
        // Corners 2 and 3 are darkened to half after all four were set, as the reverse order would
        // wipe out the shading. Green (94, 214, 0) becomes (47, 107, 0) there.
        button->SetColour(CRGBA(b.colour.r / 2, b.colour.g / 2, b.colour.b / 2, 255), 2);
        button->SetColour(CRGBA(b.colour.r / 2, b.colour.g / 2, b.colour.b / 2, 255), 3);
        button->AddDelegate({0xF, BUTTON_EVENT_TAPPED, this});
        // A child of the button, so the label needs no position of its own and follows the button.
        m_nodes.Add<CTextObject>(*button, m_pFontManager->GetFont("oetztype_24_black_stroke"),
                                 m_pLoc->GetText(b.text));
    }
    auto* play = m_nodes.Add<CSpriteButton>(m_scene, m_pInput, "play",
                                            m_pTextureManager->GetSpriteInfoPtr("ui", "icon_play"), true,
                                            width * 0.5f, y);
    play->AddDelegate({0xF, BUTTON_EVENT_TAPPED, this});
}

void CTextDemoScreen::Uninit()
{
    // Buttons first: they leave this delegate as they go.
    m_scene.RemoveAllChildren();
    m_nodes.Clear();
    m_title = nullptr;
    CBaseScreen::Uninit();
}

void CTextDemoScreen::Process(const GameTime& time)
{
    ProcessButtons();
    m_clock += time.deltaSeconds;
    if (!m_title)
        return;
    // Done before the letters and their offsets are read; the two lists run in parallel, letter i
    // belonging to offset i.
    m_title->RefreshVertices();
    const auto& letters = m_title->GetLetters();
    const auto& offsets = m_title->GetLetterOffsets();
    for (size_t i = 0; i < letters.size(); ++i)
    {
        // Each letter swings 4 units either way, once in about 2.1 s (2 * Pi / 3). The 0.6 added
        // per letter shifts its phase, so a wave runs through the word in place of all letters
        // moving together.
        const float bob = std::sin(static_cast<float>(m_clock) * 3.0f + static_cast<float>(i) * 0.6f) * 4.0f;
        // Off the letter's own place on the line, so the word keeps its baseline.
        letters[i]->SetY(offsets[i].y + bob);
    }
    m_scene.ProcessRecursive(time);
}

void CTextDemoScreen::Draw()
{
    m_scene.Draw(true);
}

void CTextDemoScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    SKY_LOG("Text demo: '%s' tapped", button->GetName());
}
