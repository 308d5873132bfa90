/*
 * Turns one sprite on the spot at the middle of the screen: Init takes its frame from the opener's
 * packet, and Process and Draw do nothing until Init has made it.
 */
#include "Game/Screens/Popups/ProcessingScreen.h"

#include "Graphics/Objects/Sprite.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

CProcessingScreen::CProcessingScreen(CGameSystemPointers* pointers) : CPuffetsBaseScreen(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CProcessingScreen::~CProcessingScreen() = default;

void CProcessingScreen::Init(const IScreenData* data)
{
    // None of the common screen furniture: no fonts.
    CBaseScreen::Init(data);
    const auto* packet = dynamic_cast<const SProcessingScreenData*>(data);
    if (!packet)
        SKY_LOG("%s opened without a frame to turn", GetName());
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // Made even without a packet, then with a null frame.
    m_pSpinner = std::make_unique<CSprite>(packet ? packet->frame : nullptr, false,
                                           static_cast<float>(screen.width / 2),
                                           static_cast<float>(screen.height / 2));
}

void CProcessingScreen::Process(const GameTime& time)
{
    // The step follows the elapsed time: a frame of 0.05 s adds 360 × 0.05 = 18 degrees.
    if (m_pSpinner)
        m_pSpinner->SetAngle(m_pSpinner->GetAngle() + DegreesPerSecond * time.deltaSeconds);
}

void CProcessingScreen::Draw()
{
    if (m_pSpinner)
        m_pSpinner->Draw(true);
}
