/*
 * Shows a received challenge as a plank with texts and two buttons. The two concrete screens
 * differ in Init, where each turns its own packet into four strings and hands them to Build, which
 * makes everything shown. Processing and input go straight to the buttons, whose taps come back
 * through ButtonPressed, while drawing starts at the plank, the parent of the rest.
 */
#include "Game/Screens/Social/ChallengeReceivedScreens.h"

#include "Game/Objects/UI/MainButton.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

CChallengeReceivedScreen::CChallengeReceivedScreen(const std::string& name, CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(name, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
}

CChallengeReceivedScreen::~CChallengeReceivedScreen()
{
    // The buttons and lines hang under the plank, so they go with its children and are not deleted
    // one by one. The plank is null if Build never ran.
    if (m_pPlank)
    {
        m_pPlank->DestroyChildren();
        delete m_pPlank;
    }
}

void CChallengeReceivedScreen::LoadAssets()
{
    CPuffetsBaseScreen::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, Sheet);
    StartUsingAsset(CAssetBag::Font, HeadingFont);
    StartUsingAsset(CAssetBag::Font, LineFont);
}

// Expects that there is no plank yet, since it sets m_pPlank without freeing an earlier one. The
// plank is made first because the places of the buttons and lines and the wrap width come from its
// scaled size.
void CChallengeReceivedScreen::Build(const std::array<std::string, 4>& lines)
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    auto frame = [this](const char* sprite) { return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(Sheet, sprite) : nullptr; };
    m_pPlank = new CSprite(frame("planks"), false, static_cast<float>(screen.width / 2),
                           static_cast<float>(screen.height / 2));
    const float pw = m_pPlank->GetScaledW();
    const float ph = m_pPlank->GetScaledH();
    // The offsets are from the plank: at 400 by 200, accept stands at (100, 50) and later at
    // (-100, 50).
    m_pAccept = new CSpriteButton(m_pInput, "AcceptChallenge", frame("save_icon"), true, 0.25f * pw, 0.25f * ph);
    m_pLater = new CSpriteButton(m_pInput, "Later", frame("delete_icon"), true, -0.25f * pw, 0.25f * ph);
    for (CSpriteButton* button : {m_pAccept, m_pLater})
    {
        RegisterButtonTapDelegate(*button, this);
        button->SetParent(m_pPlank);
    }
    // For a plank 240 high these are -80, -60, 0 and 40.
    const float heights[] = {-ph / 3.0f, -0.25f * ph, 0.0f, ph / 6.0f};
    for (size_t i = 0; i < m_Lines.size(); ++i)
    {
        const auto font = m_pFontManager ? m_pFontManager->GetFont(i == 0 ? HeadingFont : LineFont) : nullptr;
        SetupFontObject(&m_Lines[i], m_pPlank, font, CVec2(0.0f, heights[i]), SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE,
                        lines[i], CRGBA(255, 255, 255, 255));
        if (m_Lines[i])
            m_Lines[i]->SetWrapWidth(true, pw);
    }
}

void CChallengeReceivedScreen::Process(const GameTime& time)
{
    for (CSpriteButton* button : {m_pAccept, m_pLater})
        if (button)
            button->Process(time);
}

void CChallengeReceivedScreen::ProcessInput(const GameTime&)
{
    for (CSpriteButton* button : {m_pAccept, m_pLater})
        if (button)
            button->ProcessInput();
}

void CChallengeReceivedScreen::Draw()
{
    if (m_pPlank)
        m_pPlank->Draw(true);
}

void CChallengeReceivedScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    // The names must match those given to the buttons in Build.
    if (button && (button->GetName() == "AcceptChallenge" || button->GetName() == "Later"))
        KillScreen(this);
}

bool CChallengeReceivedScreen::FindTouchTarget(const std::string& name, CVec2& point) const
{
    for (CSpriteButton* button : {m_pAccept, m_pLater})
        if (button && button->GetName() == name)
        {
            // The button was placed by an offset from its parent, so a touch point has to come
            // from its world position.
            const CVec3 world = button->GetWorldPosition();
            point = CVec2(world.x, world.y);
            return true;
        }
    return false;
}

CChallengeScoreReceivedScreen::CChallengeScoreReceivedScreen(CGameSystemPointers* pointers)
    : CChallengeReceivedScreen(ScreenName, pointers)
{
}

void CChallengeScoreReceivedScreen::Init(const IScreenData* data)
{
    CChallengeReceivedScreen::Init(data);
    const auto* packet = dynamic_cast<const SChallengeScoreReceivedScreenData*>(data);
    // Stands in when data is null or a packet of another type, giving empty texts and a score of
    // 0. It is a local because the reference below must not outlive it.
    const SChallengeScoreReceivedScreenData empty;
    const SChallengeScoreReceivedScreenData& lines = packet ? *packet : empty;
    // The cast makes the argument fit %llu on platforms where uint64_t is another type.
    Build({lines.heading, StringHelper::Format("%llu", static_cast<unsigned long long>(lines.score)), lines.line3,
           lines.line4});
}

CChallengeAchievementReceivedScreen::CChallengeAchievementReceivedScreen(CGameSystemPointers* pointers)
    : CChallengeReceivedScreen(ScreenName, pointers)
{
}

void CChallengeAchievementReceivedScreen::Init(const IScreenData* data)
{
    CChallengeReceivedScreen::Init(data);
    const auto* packet = dynamic_cast<const SChallengeAchievementReceivedScreenData*>(data);
    // With no fitting packet all four lines are empty.
    const SChallengeAchievementReceivedScreenData empty;
    const SChallengeAchievementReceivedScreenData& lines = packet ? *packet : empty;
    Build({lines.heading, lines.line2, lines.line3, lines.line4});
}
