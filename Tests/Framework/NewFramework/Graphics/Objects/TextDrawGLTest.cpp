/*
 * Opens a screen in an application that renders to a headless 240 by 160 GL view, and judges its
 * labels by the pixels they leave. The fixture brings the application up and drives it one frame
 * at a time, while a frame observer supplies the picture for the colour counts. The screen builds
 * its scene during loading and notes in Start whether its textures already have GL ids. The test
 * therefore pumps frames until Start has run before it reads pixels, and searches the log for
 * shader errors only after killing the screen.
 */
#include "BaseApplication/App.h"
#include "BaseApplication/BaseScreen.h"
#include "BaseApplication/ScreenManager.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderSystem.h"
#include "Platform/Linux/HeadlessGLView.h"
#include "Support/FrameReader.h"
#include "Support/LogCapture.h"
#include "Support/SheetFixture.h"
#include "TestPaths.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

// A headless application over the shipped content opens a screen whose asset bag holds a sprite
// sheet and two fonts, and draws a plain bitmap label and an outlined distance-field label.
namespace
{
class TextDrawApp : public CApp
{
public:
    std::string GetGameCode() const override { return "test"; }
};

const CRGBA Grey(128, 128, 128, 255);
const CRGBA Gold(255, 204, 0, 255);
const CRGBA Ink(43, 34, 51, 255); // the outline colour of the black-stroke fonts

// Alpha is not compared, so colours that differ only there count as near. The bound is inclusive:
// with tolerance 4 a red of 132 is still near 128.
bool Near(const CRGBA& a, const CRGBA& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Its nodes and counters are public so the test can measure the labels, fade one of them and see
// how often Start ran.
class CLabelScreen : public CBaseScreen
{
public:
    static constexpr const char* PlainFont = "skyrally_plain_20";
    static constexpr const char* OutlinedFont = "oetztype_30_black_stroke";
    static constexpr const char* FadedFont = "oetztype_30";

    CLabelScreen() : CBaseScreen("Labels") {}

    void LoadAssets() override
    {
        // The sheet description is loaded only when no texture named "ui" is known yet, so a
        // second run would not load it again.
        if (!m_pTextureManager->TextureExists("ui"))
            m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
        StartUsingAsset(CAssetBag::Texture, "ui");
        StartUsingAsset(CAssetBag::Font, PlainFont);
        StartUsingAsset(CAssetBag::Font, OutlinedFont);
        StartUsingAsset(CAssetBag::Font, FadedFont);
        background.SetColour(Grey, CColouredQuad::AllCorners);
        background.SetParent(&scene);
        // This label gets no SetColour call: it keeps the default, which the test looks for as
        // white pixels.
        plain = std::make_unique<CTextObject>(CVec2(120, 40), m_pFontManager->GetFont(PlainFont), "PLAIN");
        outlined =
            std::make_unique<CTextObject>(CVec2(120, 100), m_pFontManager->GetFont(OutlinedFont), "SDF");
        outlined->SetColour(Gold, 0);
        faded = std::make_unique<CTextObject>(CVec2(195, 125), m_pFontManager->GetFont(FadedFont), "H");
        faded->SetColour(Gold, 0);
        icon =
            std::make_unique<CSprite>(m_pTextureManager->GetSpriteInfoPtr("ui", "icon_play"), false, 20, 20);
        // The casts give the list one common element type, which a braced list of different
        // pointer types would lack.
        for (CBasePositionableObject* node : {static_cast<CBasePositionableObject*>(plain.get()),
                                              static_cast<CBasePositionableObject*>(outlined.get()),
                                              static_cast<CBasePositionableObject*>(faded.get()),
                                              static_cast<CBasePositionableObject*>(icon.get())})
            node->SetParent(&scene);
    }

    void Start() override
    {
        CBaseScreen::Start();
        ++starts;
        // These are texture names, not font names. The result is accumulated with &&, so one
        // texture that is absent or has id 0 leaves the flag false for good.
        for (const std::string texture : {"ui", "skyrally_plain_20", "skyrally_sdf"})
        {
            const CTexture* uploaded = m_pTextureManager->GetTexture(texture);
            uploadedBeforeStart = uploadedBeforeStart && uploaded && uploaded->m_textureId != 0;
        }
    }

    void Uninit() override
    {
        // The nodes belong to this screen's members, so they are detached from the scene while
        // they still exist, before the base class tears down.
        scene.RemoveAllChildren();
        CBaseScreen::Uninit();
    }

    void Draw() override { scene.Draw(true); }

    CBasePositionableObject scene;
    CColouredQuad background{120, 80, 240, 160};
    std::unique_ptr<CTextObject> plain;
    std::unique_ptr<CTextObject> outlined;
    std::unique_ptr<CTextObject> faded;
    std::unique_ptr<CSprite> icon;
    int starts = 0;
    bool uploadedBeforeStart = true;
};

class TextDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // CScreenInfo is a process-wide instance, so the whole of it is copied here and written
        // back in TearDown; otherwise the scale and quality set below would leak into later tests.
        savedScreen = *CScreenInfo::GetInstance();
        CScreenInfo::GetInstance()->contentScale = 1.0f;
        CScreenInfo::GetInstance()->qualityClass = QUALITY_LOW;
        std::string error;
        ASSERT_TRUE(view.Create(error)) << error;
        // The observer is added before the render thread starts and removed after Shutdown, so the
        // first frame drawn can already be seen.
        RenderSystem::AddFrameObserver(&frame);
        app.SetAssetRoot(SKYRALLY_ASSET_ROOT);
        app.PreInit();
        app.StartRenderThread(&view);
        app.Initialise();
        app.SetupSprites();
        app.SetupFonts();
    }
    void TearDown() override
    {
        app.Shutdown();
        RenderSystem::RemoveFrameObserver(&frame);
        *CScreenInfo::GetInstance() = savedScreen;
    }

    void RunFrame()
    {
        app.BeginFrame();
        app.Process();
        app.EndFrame();
    }

    // Pixels of the box (screen points are pixels here, the box clipped to the frame) near the colour.
    int CountNear(float left, float top, float right, float bottom, const CRGBA& colour, int tolerance)
    {
        // Clamping comes before the cast because converting a negative float to an unsigned type
        // is undefined. With a width of 240, -3 becomes 0 and 250 becomes 240; the right and
        // bottom limits are exclusive.
        auto clip = [](float v, uint32_t size)
        { return static_cast<uint32_t>(std::clamp(v, 0.0f, float(size))); };
        int count = 0;
        for (uint32_t y = clip(top, frame.height); y < clip(bottom, frame.height); ++y)
            for (uint32_t x = clip(left, frame.width); x < clip(right, frame.width); ++x)
                count += Near(frame.At(x, y), colour, tolerance) ? 1 : 0;
        return count;
    }

    CScreenInfo savedScreen;
    // Members are destroyed in reverse order, so the application goes before the frame reader and
    // the view it was given.
    CHeadlessGLView view{240, 160};
    FrameReader frame;
    TextDrawApp app;
    LogCapture log;
};
} // namespace

TEST_F(TextDrawTest, AScreenStartsOnceItsTexturesAndFontsAreUploadedAndShowsItsLabels)
{
    auto* screen = new CLabelScreen;
    app.m_pScreenManager->AddChildScreen(screen, nullptr, 0, 0.0f);
    // The labels are dereferenced right after this with no frame run in between, so LoadAssets has
    // to run inside AddChildScreen.
    ASSERT_EQ(screen->GetState(), CBaseScreen::STATE_LOADING);
    ASSERT_TRUE(screen->plain->GetFont() && screen->outlined->GetFont());

    // The deadline keeps the loop from hanging if loading fails to finish; the assertion after it
    // then reports zero starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (screen->starts == 0 && std::chrono::steady_clock::now() < deadline)
        RunFrame();
    ASSERT_EQ(screen->starts, 1);
    EXPECT_TRUE(screen->uploadedBeforeStart);
    // Faded once laid out and drawn, as a fading transition does.
    RunFrame();
    screen->faded->SetAlpha(0.5f);
    for (int i = 0; i < 3; ++i)
        RunFrame();

    // The plain label: white glyph pixels on the grey, inside its box only.
    const CTextObject& plain = *screen->plain;
    EXPECT_GT(CountNear(plain.GetX() - plain.GetW() / 2, plain.GetY() - plain.GetH() / 2,
                        plain.GetX() + plain.GetW() / 2, plain.GetY() + plain.GetH() / 2,
                        CRGBA(255, 255, 255, 255), 8),
              40);
    EXPECT_EQ(CountNear(40, 60, 200, 75, CRGBA(255, 255, 255, 255), 8), 0);

    // The distance-field label: gold fill inside an ink outline.
    const CTextObject& outlined = *screen->outlined;
    // The position is the label's centre, so half the size on either side gives its box.
    const float left = outlined.GetX() - outlined.GetW() / 2, right = outlined.GetX() + outlined.GetW() / 2;
    const float top = outlined.GetY() - outlined.GetH() / 2, bottom = outlined.GetY() + outlined.GetH() / 2;
    EXPECT_GT(CountNear(left, top, right, bottom, Gold, 12), 60);
    // The box grows by 3 pixels on each side so that outline pixels beyond the measured size are
    // counted too.
    EXPECT_GT(CountNear(left - 3, top - 3, right + 3, bottom + 3, Ink, 12), 60);
    EXPECT_TRUE(Near(frame.At(230, 150), Grey, 4));

    // Half alpha blends the gold halfway into the grey: the glyph's inside is the half blend, not
    // the quarter blend an alpha counted twice would give (edges pass through both).
    const CTextObject& faded = *screen->faded;
    auto countFaded = [&](const CRGBA& colour)
    {
        return CountNear(faded.GetX() - faded.GetW() / 2, faded.GetY() - faded.GetH() / 2,
                         faded.GetX() + faded.GetW() / 2, faded.GetY() + faded.GetH() / 2, colour, 6);
    };
    // Halfway from grey to gold is 128 + 127 / 2 = 191 for red, 166 for green and 64 for blue. A
    // quarter of the way gives 160, 147 and 96. The half blend must outnumber the quarter blend by
    // more than two to one.
    EXPECT_GT(countFaded(CRGBA(191, 166, 64, 255)), 2 * countFaded(CRGBA(160, 147, 96, 255)));
    if (HasFailure())
        ADD_FAILURE() << "frame kept in " << frame.Keep("text_draw");

    app.m_pScreenManager->KillScreen(screen);
    for (int i = 0; i < 3; ++i)
        RunFrame();
    // The capture is a fixture member, so it exists before SetUp and this check covers start-up,
    // drawing and the frames after the kill.
    EXPECT_FALSE(log.Contains("ShaderError"));
}
