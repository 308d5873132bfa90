/*
 * Builds the yes-or-no question shown before a path starts, from a packet that carries the title,
 * the question and the delegate. Init passes the delegate to the base class through InitAnswers
 * and then adds the texts, the note and the two buttons; the No button doubles as the answer to
 * back.
 */
#include "Game/Screens/Generic/Menu/OdysseyConfirmationScreen.h"

#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"

namespace
{
enum eOdysseyConfirmText : uint32_t
{
    StartNoteText = 313,
    NotYetText = 314,
    SetSailText = 315,
};
constexpr const char* AnswerSprite = "newshared_button_wide";
constexpr const char* NoteFont = "oetztype_24";
const CRGBA AnswerWhite(255, 255, 255, 255);
} // namespace

COdysseyConfirmationScreen::COdysseyConfirmationScreen(CGameSystemPointers* pointers)
    : CAnsweringPopup(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

void COdysseyConfirmationScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    const auto* packet = dynamic_cast<const SOdysseyConfirmationScreenData*>(data);
    // Without the packet nothing is laid out: both button pointers stay null, and GetBackAnswer
    // returns null.
    if (!packet)
    {
        SKY_LOG("%s opened without its packet", GetName());
        return;
    }
    InitAnswers(packet->delegate, CVec2(0.0f, 100.0f));
    m_BodyTextPosition = CVec2(0.0f, -60.0f);
    SetAnimationGroupSettings(2, false, false, 0.5f);
    CreateTitle(packet->title);
    CreateBodyText(packet->bodyText, AnswerWhite);
    // Without localisation the captions are empty strings.
    const auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    m_pNoButton = AddLockableButton(CConfirmationScreen::NoName, AnswerSprite, "", text(NotYetText), 0.0f, 0.0f);
    m_pYesButton = AddLockableButton(CConfirmationScreen::YesName, AnswerSprite, "", text(SetSailText), 0.0f, 0.0f);
    m_pNote = new CTextObject(CVec2(0.0f, 10.0f), m_pFontManager ? m_pFontManager->GetFont(NoteFont) : nullptr,
                              text(StartNoteText));
    AddObject(m_pNote, nullptr, true, 2);
    // Both buttons were created at 0, 0, so arranging them comes after the second one exists.
    ArrangeButtons();
}
