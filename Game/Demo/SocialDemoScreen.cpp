/*
 * Opens two challenge popups one after the other over a white quad, taps one button on each and
 * logs when each is gone. Process drives it: it advances m_Frame, lets RunScript open or tap on
 * four fixed frames, then checks the popups that are marked as shown. A flag is set when its popup
 * opens and cleared by LogWhenGone, so each going is logged once.
 */
#include "Game/Demo/SocialDemoScreen.h"

#include "Game/Application/SkyrallyGame.h"
#include "Game/Screens/Social/ChallengeReceivedScreens.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/SpriteButton.h"
#include "BaseApplication/Input.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <limits>

namespace
{
// Shared by the begin and end of a tap, which makes them one touch.
constexpr TouchKey SocialDemoTouch = 1;
} // namespace

CSocialDemoScreen::CSocialDemoScreen() : CPuffetsBaseScreen(Name, nullptr) {}

CSocialDemoScreen::~CSocialDemoScreen()
{
    m_Scene.DestroyChildren();
}

void CSocialDemoScreen::LoadAssets()
{
    // The XML is read only while the sheet is still unknown.
    if (!m_pTextureManager->TextureExists(CChallengeReceivedScreen::Sheet))
        m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    StartUsingAsset(CAssetBag::Texture, CChallengeReceivedScreen::Sheet);
}

void CSocialDemoScreen::Init(const IScreenData* data)
{
    if (auto* game = dynamic_cast<CSkyrallyGame*>(m_pApp))
        m_pSystemPointers = game->GetSystemPointers();
    CPuffetsBaseScreen::Init(data);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    auto* picture = new CColouredQuad(static_cast<float>(screen.width) / 2.0f, static_cast<float>(screen.height) / 2.0f,
                                      static_cast<float>(screen.fullWidth), static_cast<float>(screen.fullHeight));
    picture->SetColour(CRGBA(255, 255, 255, 255), CColouredQuad::AllCorners);
    m_Scene.AddChild(picture);
}

void CSocialDemoScreen::Process(const GameTime& time)
{
    CPuffetsBaseScreen::Process(time);
    ++m_Frame;
    RunScript();
    // This also runs in the call that opened the popup, so FindChildScreen must already find a
    // newly added child; otherwise it would be logged as gone at once.
    if (m_bScoreShown)
        LogWhenGone(CChallengeScoreReceivedScreen::ScreenName);
    if (m_bAchievementShown)
        LogWhenGone(CChallengeAchievementReceivedScreen::ScreenName);
}

void CSocialDemoScreen::RunScript()
{
    if (m_Frame == ScoreFrame)
    {
        SChallengeScoreReceivedScreenData packet;
        packet.heading = "Score challenge";
        // This is 18446744073709551615, twenty digits, the longest number a 64-bit score can put
        // on the popup.
        packet.score = std::numeric_limits<uint64_t>::max();
        packet.line3 = "Total Puffets Popped";
        packet.line4 = "from Berit";
        AddChildScreen(new CChallengeScoreReceivedScreen(m_pSystemPointers), &packet, 0, PopupPriority);
        m_bScoreShown = true;
        SKY_LOG("Social demo: the score challenge popup opens");
    }
    else if (m_Frame == AcceptFrame)
        Tap(CChallengeScoreReceivedScreen::ScreenName, "AcceptChallenge");
    else if (m_Frame == AchievementFrame)
    {
        SChallengeAchievementReceivedScreenData packet;
        packet.heading = "Achievement challenge";
        packet.line2 = "Only One";
        packet.line3 = "Win a game with a single tower";
        packet.line4 = "from Caia";
        AddChildScreen(new CChallengeAchievementReceivedScreen(m_pSystemPointers), &packet, 0, PopupPriority);
        m_bAchievementShown = true;
        SKY_LOG("Social demo: the achievement challenge popup opens");
    }
    else if (m_Frame == LaterFrame)
        Tap(CChallengeAchievementReceivedScreen::ScreenName, "Later");
}

void CSocialDemoScreen::Tap(const char* screen, const char* button)
{
    // Filled in by FindTouchTarget, and used only when that returns true.
    CVec2 at;
    const CBaseScreen* popup = FindChildScreen(screen);
    if (!popup || !popup->FindTouchTarget(button, at))
    {
        SKY_LOG("Social demo: no button %s on %s to press", button, screen);
        return;
    }
    m_pInput->TouchBegan(0, SocialDemoTouch, 0, at.x, at.y, 1.0f);
    m_pInput->TouchEnded(0, SocialDemoTouch, 0, at.x, at.y);
}

void CSocialDemoScreen::LogWhenGone(const char* screen)
{
    // A popup counts as gone when it is no longer a child, or is still one but killed or stopped.
    const CBaseScreen* popup = FindChildScreen(screen);
    if (popup && popup->GetState() != STATE_KILLED && popup->GetState() != STATE_STOPPED)
        return;
    // The flag is chosen by comparing text, not pointers, because one side is a std::string. A
    // name other than the score popup's clears the achievement flag.
    SKY_LOG("Social demo: %s has gone", screen);
    (screen == std::string(CChallengeScoreReceivedScreen::ScreenName) ? m_bScoreShown : m_bAchievementShown) = false;
}

void CSocialDemoScreen::Draw()
{
    m_Scene.Draw(true);
}
