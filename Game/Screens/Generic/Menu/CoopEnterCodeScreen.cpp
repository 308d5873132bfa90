/*
 * Collects an invite code and reports it to a delegate. Text comes from an external keyboard
 * (OnText), from the text input child screen (TextChanged, TextAccepted) or from the clipboard
 * (OnPaste), and all of it passes through SetCode, which filters, cuts, displays and reports it.
 * SubmitCode hands on a complete code and closes the popup. Backspaces and flashes are only noted
 * when they occur; Process acts on them once a frame.
 */
#include "Game/Screens/Generic/Menu/CoopEnterCodeScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/PoppingObject.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/Font.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/CompoundSpriteButton.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Management/TextureManager.h"
#include "Loc/Loc.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"

#include <cctype>

namespace
{
constexpr uint32_t CodeTitleText = 434;
constexpr uint32_t CodeLabelText = 428;
constexpr uint32_t CodePlaceholderText = 430;
constexpr uint32_t CodeJoinText = 439;
constexpr uint32_t CodeAcceptText = 113;
constexpr const char* CodeFont = "oetztype_20_black_stroke";
constexpr const char* CodeLabelFont = "oetztype_20";
constexpr const char* CodeSheet = "newshared";
constexpr const char* CodePanelFolder = "Assets/JSON/UILayout/Totem/";
constexpr const char* CodeTextboxFolder = "Assets/JSON/UILayout/";
constexpr int32_t CodeTextInputReturnKey = 9;
constexpr float CodeTextInputPriority = -10.0f;
const CRGBA CodeLabelColour{65, 38, 21, 255};
const CRGBA CodeFlashColour{235, 100, 100, 255};
const CRGBA CodeColour{255, 255, 255, 255};

// True for an empty string too, since the search then finds nothing.
bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\n\r") == std::string::npos;
}
} // namespace

CCoopEnterCodeScreen::CCoopEnterCodeScreen(CGameSystemPointers* pointers)
    : CPopupScreenBase(ScreenName, pointers)
{
    m_bInputToLayers = true;
    m_bProcessLayers = true;
}

CCoopEnterCodeScreen::~CCoopEnterCodeScreen()
{
    // Uninit leaves the keyboard alone, so it is hidden here. The pointer is set only while an
    // external keyboard is in use.
    if (m_pKeyboard)
        m_pKeyboard->Hide();
}

std::string CCoopEnterCodeScreen::Text(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

void CCoopEnterCodeScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    if (const auto* code = dynamic_cast<const SCoopEnterCodeScreenData*>(data))
        m_pDelegate = code->delegate;
    // The placeholder and the font come before BuildPanel and SetCode: the panel's texts are made
    // with this font, and SetCode shows the placeholder for an empty code.
    m_Placeholder = Text(CodePlaceholderText);
    m_pCodeFont = m_pFontManager ? m_pFontManager->GetFont(CodeFont) : nullptr;
    CreateTitleFromLoc(CodeTitleText);
    SetBackgroundCornerSprite(CodeSheet, "newshared_vines", 0, 1, 1, 0);
    SetBackgroundCornerSprite(CodeSheet, "newshared_vines", 1, 1, 1, 1);
    CreateCloseButton("");
    BuildPanel();
    // Needs the text object made by BuildPanel. It puts the placeholder on show for an empty code
    // and already reports the code to the delegate once.
    SetCode(m_Code);
    // Only an external keyboard is kept. Otherwise the pointer goes back to null, which is also
    // how ButtonPressed knows that a tap on the textbox must open the text input screen.
    m_pKeyboard = CreateKeyboard();
    if (m_pKeyboard && m_pKeyboard->IsExternal())
    {
        m_pKeyboard->SetListener(this);
        m_pKeyboard->Show();
    }
    else
    {
        m_pKeyboard.reset();
        OpenTextInput(true);
    }
}

void CCoopEnterCodeScreen::BuildPanel()
{
    // Parent of the whole panel, so that Draw can draw all of it again with one call.
    m_pCodeContainer = new CBasePositionableObject();
    AddObject(m_pCodeContainer, nullptr, true, 1);
    auto compound = [this](const char* folder, const char* file)
    {
        SCompoundSprite* definition = m_pTextureManager ? m_pTextureManager->LoadCompound(folder, file, false) : nullptr;
        if (!definition)
            SKY_LOG("The code entry's layout %s%s is missing", folder, file);
        return definition;
    };
    m_pPanelBack = new CCompoundSprite(CVec2(0.0f, 0.0f), compound(CodePanelFolder, "panel_back.json"), m_pEventManager);
    // Scale first: the positions below are worked out from GetScaledH.
    m_pPanelBack->SetScale(0.65f, 0.65f);
    m_pCodeContainer->AddChild(m_pPanelBack);
    m_pParchment = new CCompoundSprite(CVec2(0.0f, 10.0f - m_pPanelBack->GetScaledH()),
                                       compound(CodePanelFolder, "panel_parchment.json"), m_pEventManager);
    m_pParchment->SetScale(1.25f, 1.25f);
    // The parchment's own height counts only after its scale is set, so y is finished in a second
    // step. With a back 200 high and a parchment 150 high, y goes from 10 - 200 = -190 to -40.
    m_pParchment->SetY(m_pParchment->GetY() + m_pParchment->GetScaledH());
    m_pCodeContainer->AddChild(m_pParchment);
    const std::shared_ptr<CFont> labelFont = m_pFontManager ? m_pFontManager->GetFont(CodeLabelFont) : nullptr;
    m_pLabel = new CTextObject(CVec2(0.0f, -2.0f), labelFont, Text(CodeLabelText));
    m_pLabel->SetColour(CodeLabelColour, 0);
    m_pParchment->AddChild(m_pLabel);

    m_pTextbox = new CCompoundSpriteButton(m_pInput, TextboxName, compound(CodeTextboxFolder, "xp_progress_bar.json"),
                                           true, 0.0f, 17.0f);
    RegisterButtonTapDelegate(*m_pTextbox, this);
    m_pCodeContainer->AddChild(m_pTextbox);

    m_pJoinButton = MakeButton(JoinName, "newshared_button_wide", 0.75f);
    m_pJoinButton->SetY(m_pPanelBack->GetScaledH() - 10.0f - m_pJoinButton->GetScaledH());
    m_pCodeContainer->AddChild(m_pJoinButton);
    m_pJoinLabel = new CTextObject(m_pCodeFont, Text(CodeJoinText));
    m_pJoinLabel->SetScale(1.25f, 1.25f);
    m_pJoinButton->AddChild(m_pJoinLabel);

    m_pCodeText = new CTextObject(m_pCodeFont, "");
    m_pTextbox->AddChild(m_pCodeText);

    // Without a clipboard the paste container and button stay null, and their users must allow for
    // that. Anything the panel needs on every platform has to be added above this return.
    if (!CCore::IsClipboardSupported())
        return;
    m_pPasteContainer = new CPoppingObject(m_pSystemPointers, CPoppingObject::HIDDEN, 6, 1, 0.2f);
    m_pPasteContainer->SetXY(m_pTextbox->GetScaledW() - 5.0f, 0.0f);
    m_pTextbox->AddChild(m_pPasteContainer);
    // Popped in whatever the clipboard holds; Process takes the button away again if there is no
    // text to paste.
    m_pPasteContainer->PopIn();
    m_pPasteButton = MakeButton(PasteName, "paste", 0.7f);
    m_pPasteButton->SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_CENTRE);
    m_pPasteContainer->AddChild(m_pPasteButton);
}

CSpriteButton* CCoopEnterCodeScreen::MakeButton(const char* name, const char* sprite, float scale)
{
    // The button starts at the origin and without a parent; the caller places it and adds it to
    // the panel.
    auto* button = new CSpriteButton(m_pInput, name, FindButtonFrame(CodeSheet, sprite), true, 0.0f, 0.0f);
    button->SetScale(scale, scale);
    RegisterButtonTapDelegate(*button, this);
    return button;
}

void CCoopEnterCodeScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    // These objects belong to the panel's tree, so the pointers are only cleared. SetCode, Process
    // and Draw test theirs for null.
    m_pCodeContainer = nullptr;
    m_pPasteContainer = nullptr;
    m_pPasteButton = m_pJoinButton = nullptr;
    m_pJoinLabel = m_pLabel = m_pCodeText = nullptr;
    m_pPanelBack = m_pParchment = nullptr;
    m_pTextbox = nullptr;
}

std::string CCoopEnterCodeScreen::KeepDrawable(const std::string& text) const
{
    std::string kept;
    for (const char byte : text)
    {
        // The unsigned value is needed because isalpha and toupper are undefined for negative
        // chars. Bytes from 0x80 up, such as both bytes of a UTF-8 "é", are dropped, so each kept
        // character is one byte: "a1-b" gives "AB".
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x80 || !std::isalpha(c))
            continue;
        const auto upper = static_cast<char>(std::toupper(c));
        // The capital is what gets drawn, so the font is asked about it and not about the typed
        // letter. Without a font each letter is kept.
        if (!m_pCodeFont || m_pCodeFont->HasChar(static_cast<uint32_t>(static_cast<unsigned char>(upper))))
            kept.push_back(upper);
    }
    return kept;
}

void CCoopEnterCodeScreen::SetCode(const std::string& text)
{
    if (IsBlank(text))
    {
        m_Code.clear();
        if (m_pCodeText)
            m_pCodeText->SetText(m_Placeholder);
    }
    else
    {
        m_Code = KeepDrawable(text);
        // The length is judged after filtering, so only kept letters count: "ab-cd-efg" becomes
        // "ABCDEFG", is cut to "ABCDEF" and flashes. Exactly six letters do not flash.
        if (m_Code.size() > CodeLength)
        {
            m_Code.resize(CodeLength);
            m_bFlashRequested = true;
        }
        if (m_pCodeText)
            m_pCodeText->SetText(m_Code);
    }
    // Reported on each call, even if the code came out the same as before.
    if (m_pDelegate)
        m_pDelegate->OnCodeChanged(m_Code);
}

void CCoopEnterCodeScreen::SubmitCode()
{
    // SetCode cuts longer codes, so too short is the only wrong length left. Five letters flash
    // and leave the popup open.
    if (m_Code.size() < CodeLength)
    {
        m_bFlashRequested = true;
        return;
    }
    if (m_pDelegate)
        m_pDelegate->OnCodeEntered(m_Code);
    if (m_pInput)
        m_pInput->Reset();
    ClosePopup();
}

void CCoopEnterCodeScreen::OnText(const std::string& text, const KeyboardHeldKeys& heldKeys)
{
    // With Control held, text is a shortcut and not input: paste is the one that acts, and Ctrl+A
    // does not add an A.
    if (heldKeys.count(KEYBOARD_HELD_LEFT_CONTROL) || heldKeys.count(KEYBOARD_HELD_RIGHT_CONTROL))
    {
        if ((text == "v" || text == "V" || text == "^V") && CCore::IsClipboardSupported())
            OnPaste(CCore::GetClipboardText().c_str());
        return;
    }
    // A newline on its own submits. Other text is appended, so a seventh letter is cut off again
    // by SetCode and flashes.
    if (text == "\n")
        SubmitCode();
    else
        SetCode(m_Code + text);
}

void CCoopEnterCodeScreen::OnBackspace()
{
    // Only counted here; DeleteLastCharacters removes them all with a single SetCode in the next
    // Process.
    ++m_PendingBackspaces;
}

void CCoopEnterCodeScreen::OnPaste(const char* text)
{
    // A paste replaces the whole code instead of adding to it; null clears it.
    SetCode(text ? text : "");
}

void CCoopEnterCodeScreen::TextChanged(const std::string& text)
{
    SetCode(text);
}

void CCoopEnterCodeScreen::TextAccepted(const std::string& text)
{
    // The accepted text is stored first because SubmitCode judges m_Code, not its caller's text.
    // If it is too short, this popup stays open.
    SetCode(text);
    SubmitCode();
}

void CCoopEnterCodeScreen::DeleteLastCharacters()
{
    const int32_t count = m_PendingBackspaces;
    m_PendingBackspaces = 0;
    // Without this return the delegate would be told of the code every frame. Otherwise the end is
    // cut: "ABCD" with three backspaces leaves "A", and with five it leaves an empty code.
    if (count <= 0)
        return;
    // The code holds letters only: one byte a character.
    SetCode(m_Code.substr(0, m_Code.size() > static_cast<size_t>(count) ? m_Code.size() - count : 0));
}

void CCoopEnterCodeScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    DeleteLastCharacters();
    if (m_pPasteContainer)
    {
        const bool hasText = CCore::HasClipboardText();
        // The state is checked so that a pop is started only when the button is not already shown
        // or hidden, or on its way there; otherwise it would be started anew each frame.
        const int32_t state = m_pPasteContainer->GetState();
        if (hasText && (state == CPoppingObject::HIDDEN || state == CPoppingObject::POPPING_OUT))
            m_pPasteContainer->PopIn();
        else if (!hasText && (state == CPoppingObject::SHOWN || state == CPoppingObject::POPPING_IN))
            m_pPasteContainer->PopOut();
    }
    // A request sets the full time and also restarts a flash that is running. The starting frame
    // takes nothing off: at 0.1 s a frame the time left goes 0.25, 0.15, 0.05, -0.05, so the code
    // is red for three frames.
    if (m_bFlashRequested)
    {
        m_bFlashRequested = false;
        m_fFlashLeft = FlashSeconds;
    }
    else if (m_fFlashLeft > 0.0f)
        m_fFlashLeft -= time.deltaSeconds;
    if (m_pCodeText)
        m_pCodeText->SetColour(IsFlashing() ? CodeFlashColour : CodeColour, 0);
}

void CCoopEnterCodeScreen::Draw()
{
    CPopupScreenBase::Draw();
    // The panel lies over the title layer.
    if (m_pCodeContainer)
        m_pCodeContainer->Draw(true);
}

void CCoopEnterCodeScreen::BackButtonPressed()
{
    // Ignored unless the popup is at rest.
    if (GetPopupState() != POPUP_STATIC)
        return;
    if (m_pInput)
        m_pInput->Reset();
    ClosePopup();
}

void CCoopEnterCodeScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    if (button == GetCloseButton())
        ClosePopup();
    else if (button == m_pJoinButton)
    {
        // While the placeholder is on show nothing has been entered, and the press is dropped
        // without a flash.
        if (!m_pCodeText || m_pCodeText->GetText() != m_Placeholder)
            SubmitCode();
    }
    else if (button == m_pPasteButton)
        OnPaste(CCore::GetClipboardText().c_str());
    else if (button->GetName() == TextboxName && !m_pKeyboard)
        OpenTextInput(false);
}

void CCoopEnterCodeScreen::OpenTextInput(bool fromInit)
{
    // Keeps repeated taps on the textbox from stacking a second text input screen.
    if (FindChildScreen(CTextInputScreen::ScreenName))
        return;
    // The input starts from the current code and reports back to this object. The data is a local
    // variable, so the child must not hold on to its address after AddChildScreen returns.
    STextInputScreenData data(this, m_Code, m_Placeholder, Text(CodeAcceptText), 1.0f, 10000.0f,
                              static_cast<int32_t>(CodeLength), CodeTextInputReturnKey, 1);
    data.minLength = static_cast<int32_t>(CodeLength);
    data.characterFilter = 1;
    SKY_LOG("Code entry: the text input opens%s", fromInit ? " with the popup" : "");
    AddChildScreen(new CTextInputScreen(), &data, 0, CodeTextInputPriority);
}
