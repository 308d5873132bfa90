/*
 * Lets the player type one line of text in a panel that stands on top of the keyboard. Typed and
 * pasted text runs through Filter into SetText, which sets the case, applies the character filter
 * and the limits, shows the result and reports it to the delegate. Backspaces are counted as they
 * arrive and taken off in Process, which also follows the keyboard's height and flashes the text
 * after a refusal. Accept and Cancel both hide the keyboard and kill the screen, and callbacks
 * that come after that are ignored. Text is held as UTF-8: the length limits count bytes, while
 * cuts and deletions work on whole code points.
 */
#include "Game/Screens/Popups/TextInputScreen.h"

#include "BaseApplication/Input.h"
#include "Graphics/Font/Font.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <utf8.h>

#include <algorithm>

namespace
{
constexpr const char* TextInputNewSharedSheet = "newshared";
constexpr const char* TextInputLayoutFolder = "Assets/JSON/UILayout/";
constexpr uint32_t TextInputAcceptText = 113;
constexpr uint32_t TextInputCancelText = 114;
const CRGBA TextInputStripColour(45, 30, 10, 255);
const CRGBA TextInputPanelColour(220, 180, 88, 255);
const CRGBA TextInputDimColour(0, 0, 0, 128);
constexpr float TextInputButtonScale = 0.6f;
constexpr float TextInputLabelScale = 1.3f;
constexpr float TextInputBarLift = 5.0f;
constexpr float TextInputBarMargin = 187.0f;
constexpr float TextInputPasteInset = 10.0f;
constexpr uint32_t TextInputAnyTouch = 0xF;

// Shared by every text screen of the run: the next one opens where the last keyboard stood.
float learnedKeyboardHeight = -1.0f;

// An empty text is blank too, as the search then finds nothing.
bool TextInputIsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\n\r") == std::string::npos;
}

bool TextInputIsAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool TextInputIsAsciiDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// 1 keeps ASCII letters, 2 digits and 3 both; other values keep the text as it is. The bytes of a
// multi-byte character are all above 0x7F and fail both tests, so the character goes as a whole:
// "Zoë7" under 3 becomes "Zo7".
std::string TextInputFilterCharacters(const std::string& text, int32_t filter)
{
    if (filter < 1 || filter > 3)
        return text;
    std::string kept;
    for (const char byte : text)
    {
        const auto c = static_cast<unsigned char>(byte);
        const bool letter = TextInputIsAsciiLetter(c);
        const bool digit = TextInputIsAsciiDigit(c);
        if ((filter == 1 && letter) || (filter == 2 && digit) || (filter == 3 && (letter || digit)))
            kept.push_back(byte);
    }
    return kept;
}

// The offsets where the code points of a valid UTF-8 text start, and its length.
std::vector<size_t> TextInputCodePointStarts(const std::string& text)
{
    std::vector<size_t> starts;
    // The unchecked step does no bounds or validity test, so a broken sequence could carry it past
    // the end.
    for (auto it = text.begin(); it != text.end(); utf8::unchecked::next(it))
        starts.push_back(static_cast<size_t>(it - text.begin()));
    // With the length as last entry, starts[n] is the size in bytes of the first n characters, and
    // the character count is starts.size() - 1. "aé" gives 0, 1, 3.
    starts.push_back(text.size());
    return starts;
}

// A byte cut moved back to the start of the code point it falls in (the text is valid UTF-8).
size_t TextInputWholeCodePoints(const std::string& text, size_t bytes)
{
    // Continuation bytes have the form 10xxxxxx. Cutting "aé" at 2 lands on the second byte of the
    // é and moves back to 1; a cut at or beyond the end stays where it is.
    while (bytes > 0 && bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return bytes;
}

std::string TextInputValidUtf8Prefix(const std::string& text)
{
    // For a wholly valid text find_invalid returns the end, so all of it is kept.
    return text.substr(0, static_cast<size_t>(utf8::find_invalid(text.begin(), text.end()) - text.begin()));
}

bool TextInputHolds(const KeyboardHeldKeys& held, int32_t key)
{
    return held.count(key) > 0;
}
} // namespace

// Negative until a first screen has been opened; 0 after an external keyboard.
float CTextInputScreen::GetLearnedKeyboardHeight()
{
    return learnedKeyboardHeight;
}

CTextInputScreen::CTextInputScreen() : CBaseScreen(ScreenName)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
}

CTextInputScreen::~CTextInputScreen()
{
    // The keyboard holds this screen as its listener, so it goes before the objects its callbacks
    // work on. Accept or Cancel may already have hidden it.
    if (m_pKeyboard)
        m_pKeyboard->Hide();
    m_pKeyboard.reset();
    m_Root.DestroyChildren();
}

std::unique_ptr<IKeyboard> CTextInputScreen::MakeKeyboard()
{
    return CreateKeyboard();
}

void CTextInputScreen::Init(const IScreenData* data)
{
    CBaseScreen::Init(data);
    // Without a packet of this type the settings keep their initial values and there may be no
    // delegate, hence the null tests before each call to it.
    if (const auto* packet = dynamic_cast<const STextInputScreenData*>(data))
    {
        m_pDelegate = packet->delegate;
        m_MaxWidth = packet->maxWidth;
        m_MaxLength = packet->maxLength;
        m_MinLength = packet->minLength;
        m_ReturnKeyType = packet->returnKeyType;
        m_AcceptText = packet->acceptText;
        m_Placeholder = packet->placeholder;
        m_Text = packet->text;
        m_ExcludedCodePoints = packet->excludedCodePoints;
        m_CaseMode = packet->caseMode;
        m_CharacterFilter = packet->characterFilter;
    }
    StartUsingAsset(CAssetBag::Font, FontName);
    StartUsingAsset(CAssetBag::Texture, TextInputNewSharedSheet);
    if (m_pFontManager)
        m_pFont = m_pFontManager->GetFont(FontName);
    const eQualityClass quality = CScreenInfo::GetInstance()->qualityClass;
    // Half of this shows at each side of the panel and along its top.
    m_Border = quality == QUALITY_LOW ? 4.0f : quality == QUALITY_ULTRA ? 16.0f : 8.0f;
    // The order matters: the buttons are placed from the bar's scaled size and become children of
    // the panel, and SetText needs the text object and the accept button.
    BuildPanel();
    BuildButtons();
    // A broken text handed in keeps what comes before its first bad byte.
    SetText(TextInputValidUtf8Prefix(m_Text));

    m_pKeyboard = MakeKeyboard();
    // The return key type can be set on a CBaseKeyboard; another kind of keyboard goes without it.
    if (auto* keyboard = dynamic_cast<CBaseKeyboard*>(m_pKeyboard.get()))
        keyboard->SetReturnKeyType(m_ReturnKeyType);
    if (m_pKeyboard)
    {
        // The listener is in place before Show, so a callback made while the keyboard appears
        // already reaches this screen.
        m_pKeyboard->SetListener(this);
        m_pKeyboard->Show();
    }
    // Asked before the transitions are made, so a height the keyboard already knows is just
    // stored, and the panel opens there without a slide.
    WatchKeyboard();

    const float screenHeight = static_cast<float>(CScreenInfo::GetInstance()->height);
    // The first text screen has no measured height to go by and starts from a share of the
    // screen's height.
    if (learnedKeyboardHeight < 0.0f)
        learnedKeyboardHeight = DefaultKeyboardShare * screenHeight;
    m_KeyboardHeight = learnedKeyboardHeight;
    if (m_pTransitions)
    {
        m_SlideTransition =
            m_pTransitions->AddTransition(TRANSITION_QUAD_OUT, 0, true, 0.0f, m_KeyboardHeight, SlideSeconds);
        // Both transitions are made once, finished at once and restarted when needed. Left
        // running, they would slide the panel and flash the text on opening.
        m_pTransitions->FinishTransition(m_SlideTransition);
        m_FlashTransition =
            m_pTransitions->AddTransition(TRANSITION_QUAD_OUT, 0, true, 0.0f, 1.0f, FlashSeconds);
        m_pTransitions->FinishTransition(m_FlashTransition);
    }
    m_PanelOffset = m_KeyboardHeight;
    MovePanel();
}

void CTextInputScreen::BuildPanel()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto height = static_cast<float>(screen.height);
    const auto fullWidth = static_cast<float>(screen.fullWidth);
    // The origin is the middle of the bottom edge, so everything on the screen has a negative y.
    m_Root.SetXY(static_cast<float>(screen.width) / 2.0f, height);

    m_pDimBackground =
        new CColouredButton(m_pInput, DimBackgroundName, false, 0.0f, -height / 2.0f, fullWidth, height);
    m_pDimBackground->SetColour(TextInputDimColour, CColouredQuad::AllCorners);
    m_pDimBackground->AddDelegate({TextInputAnyTouch, BUTTON_EVENT_TAPPED, this});
    m_Root.AddChild(m_pDimBackground);

    m_pPanel = new CBasePositionableObject();
    m_Root.AddChild(m_pPanel);
    // The dark strip frames the panel on its top and sides; the keyboard takes its open edge.
    auto* strip = new CColouredQuad(0.0f, -height / 4.0f, fullWidth, height / 2.0f);
    strip->SetColour(TextInputStripColour, CColouredQuad::AllCorners);
    m_pPanel->AddChild(strip);
    // The panel is lower than the strip by half the border and narrower by the whole of it. On a
    // 720 high screen with a border of 8 the strip is 360 high and the panel 356, which leaves 4
    // at the top and 4 at each side.
    const float panelHeight = height / 2.0f - m_Border / 2.0f;
    m_pPanelBackground = new CColouredButton(m_pInput, PanelBackgroundName, false, 0.0f, -panelHeight / 2.0f,
                                             fullWidth - m_Border, panelHeight);
    m_pPanelBackground->SetColour(TextInputPanelColour, CColouredQuad::AllCorners);
    m_pPanelBackground->AddDelegate({TextInputAnyTouch, BUTTON_EVENT_TAPPED, this});
    m_pPanel->AddChild(m_pPanelBackground);

    SCompoundSprite* bar =
        m_pTextureManager ? m_pTextureManager->LoadCompound(TextInputLayoutFolder, BarFile, false) : nullptr;
    // A missing layout is logged and the bar is still made, since the text and the buttons take
    // their places from it.
    if (!bar)
        SKY_LOG("The text bar %s%s is missing", TextInputLayoutFolder, BarFile);
    m_pTextBar = new CCompoundSprite(CVec2(0.0f, 0.0f), bar, nullptr);
    const float barWidth = m_pTextBar->GetW();
    // With insets the bar keeps to the inner width, otherwise it may use the full one.
    const float wanted =
        (screen.hasInsets ? static_cast<float>(screen.width) : fullWidth) - TextInputBarMargin;
    // A bar without width would divide by zero. Just the width is stretched: 1280 − 187 = 1093
    // wanted from a bar 1000 wide gives 1.093, with the height unchanged.
    if (barWidth > 0.0f)
        m_pTextBar->SetScale(wanted / barWidth, 1.0f);
    // The bar's lower edge stands 5 above the panel's origin, where the keyboard begins: a bar 60
    // high is centred at −35.
    m_pTextBar->SetXY(0.0f, -TextInputBarLift - m_pTextBar->GetScaledH() / 2.0f);
    m_pPanel->AddChild(m_pTextBar);

    // Starts empty; SetText fills it, and MeasureWidth also borrows it for measuring.
    m_pTextObject = new CTextObject(m_pTextBar->GetXY(), m_pFont, "");
    m_pPanel->AddChild(m_pTextObject);
}

void CTextInputScreen::BuildButtons()
{
    SSpriteInfo* wide = m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(TextInputNewSharedSheet,
                                                                                "newshared_button_wide")
                                          : nullptr;
    const float barHalf = m_pTextBar->GetScaledW() / 2.0f;
    const float barY = m_pTextBar->GetY();
    const std::string acceptLabel = m_pLoc ? m_pLoc->GetText(TextInputAcceptText) : "";
    const std::string cancelLabel = m_pLoc ? m_pLoc->GetText(TextInputCancelText) : "";
    const struct
    {
        // The member that receives the finished button.
        CSpriteButton** button;
        const char* name;
        // 1 for the right end of the bar, −1 for the left.
        float side;
        const std::string& label;
    } ends[] = {{&m_pAcceptButton, AcceptName, 1.0f, acceptLabel},
                {&m_pCancelButton, CancelName, -1.0f, cancelLabel}};
    for (const auto& end : ends)
    {
        auto* button = new CSpriteButton(m_pInput, end.name, wide, true, 0.0f, barY);
        // Scaled before it is placed, because the position below uses the scaled width.
        button->SetUniformScale(TextInputButtonScale, false);
        // Beside its end of the bar, as far out as the screen lets it.
        const float half = button->GetScaledW() / 2.0f;
        const float screenHalf = static_cast<float>(CScreenInfo::GetInstance()->fullWidth) / 2.0f;
        // A button 120 wide by a bar 1093 wide on a 1280 wide screen: 546.5 + 60 = 606.5 against
        // 640 − 60 − 2 = 578. The smaller wins, so the button overlaps the bar and stays 2 inside
        // the screen's edge.
        button->SetX(end.side * std::min(barHalf + half, screenHalf - half - 2.0f));
        button->AddDelegate({TextInputAnyTouch, BUTTON_EVENT_TAPPED, this});
        m_pPanel->AddChild(button);
        auto* label = new CTextObject(CVec2(0.0f, 0.0f), m_pFont, end.label);
        label->SetScale(TextInputLabelScale, TextInputLabelScale);
        button->AddChild(label);
        *end.button = button;
    }
    // Without a clipboard the paste button stays null, which ProcessInput skips.
    if (!CCore::IsClipboardSupported())
        return;
    SSpriteInfo* paste =
        m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(TextInputNewSharedSheet, "paste") : nullptr;
    m_pPasteButton = new CSpriteButton(m_pInput, PasteName, paste, true, 0.0f, barY);
    // Inside the right end of the bar: with half widths of 546 and 20 its centre is at 546 − 10 −
    // 20 = 516.
    m_pPasteButton->SetX(barHalf - TextInputPasteInset - m_pPasteButton->GetHalfW());
    m_pPasteButton->AddDelegate({TextInputAnyTouch, BUTTON_EVENT_TAPPED, this});
    m_pPanel->AddChild(m_pPasteButton);
}

void CTextInputScreen::Uninit()
{
    CBaseScreen::Uninit();
    // This deletes the whole tree, so the pointers into it are cleared below. The keyboard lives
    // on until the destructor, and a late SetText then stops at its null test.
    m_Root.DestroyChildren();
    m_pPanel = nullptr;
    m_pAcceptButton = m_pCancelButton = m_pPasteButton = nullptr;
    m_pTextBar = nullptr;
    m_pTextObject = nullptr;
    m_pPanelBackground = m_pDimBackground = nullptr;
    if (m_pInput)
        m_pInput->Reset();
    if (m_pTransitions)
    {
        m_pTransitions->DeleteTransition(m_SlideTransition);
        m_pTransitions->DeleteTransition(m_FlashTransition);
    }
    // An invalid slide also tells SetKeyboardHeight to leave the transitions alone.
    m_SlideTransition = m_FlashTransition = InvalidTransition;
}

// The delegate gets no TextAccepted, though it has already heard each edit through TextChanged and
// must restore an old text itself.
void CTextInputScreen::Cancel()
{
    if (m_pKeyboard)
        m_pKeyboard->Hide();
    KillScreen(this);
}

void CTextInputScreen::BackButtonPressed()
{
    CBaseScreen::BackButtonPressed();
    Cancel();
}

// ---- editing ----

std::string CTextInputScreen::Filter(const std::string& text) const
{
    // Anything from the first bad byte on is dropped, which the unchecked decoding below relies
    // on.
    const std::string valid = TextInputValidUtf8Prefix(text);
    std::string kept;
    for (auto it = valid.begin(); it != valid.end();)
    {
        const auto start = it;
        const uint32_t codePoint = utf8::unchecked::next(it);
        // Without a font there is nothing to test against, so each code point passes. A character
        // dropped here does not count as a refusal and causes no flash.
        const bool drawable = !m_pFont || m_pFont->HasChar(codePoint);
        // Compared before SetText changes the case, so upper and lower case forms are excluded
        // separately.
        const bool excluded = std::find(m_ExcludedCodePoints.begin(), m_ExcludedCodePoints.end(),
                                        static_cast<int32_t>(codePoint)) != m_ExcludedCodePoints.end();
        if (drawable && !excluded)
            kept.append(start, it);
    }
    return kept;
}

// Leaves the measured text in the visible text object; SetText puts the final one back after Fit.
// The vertices are refreshed so that the width belongs to the new text.
float CTextInputScreen::MeasureWidth(const std::string& text)
{
    m_pTextObject->SetText(text);
    m_pTextObject->RefreshVertices();
    return m_pTextObject->GetScaledW();
}

std::string CTextInputScreen::Fit(const std::string& text, bool& cut)
{
    const size_t length = text.size();
    // A negative limit means none. The limit counts bytes: with 5, "abcdé" (6 bytes) would be cut
    // inside the é, so it falls back to 4 and gives "abcd".
    const bool longer = m_MaxLength >= 0 && length >= static_cast<size_t>(m_MaxLength);
    // A cut never splits a character: it falls back to the last whole one.
    const size_t kept = TextInputWholeCodePoints(text, longer ? static_cast<size_t>(m_MaxLength) : length);
    std::string fitted = text.substr(0, kept);
    cut = fitted.size() != length;
    // A width limit of −1 or less means none, and an empty text is returned before the search
    // below, which needs at least one character.
    if (m_MaxWidth <= -1.0f || fitted.empty() || MeasureWidth(fitted) <= m_MaxWidth)
        return fitted;
    // The longest run of whole characters that is not wider than the limit.
    const std::vector<size_t> starts = TextInputCodePointStarts(fitted);
    size_t lo = 0;
    // The whole text is known to be too wide, so the most that can fit is one character less: the
    // entries number one more than the characters, hence the 2.
    size_t hi = starts.size() - 2;
    // One character too many, as after a key press, is settled by this one measurement; a longer
    // excess is searched for by halves.
    if (MeasureWidth(fitted.substr(0, starts[hi])) > m_MaxWidth)
        while (lo < hi)
        {
            // Rounded up so that lo moves on when it is next to hi: 3 and 4 give 4, where 3 would
            // loop forever. With 10 characters of which 6 fit, hi starts at 9 and the tries are 5,
            // 7 and 6.
            const size_t mid = lo + (hi - lo + 1) / 2;
            if (MeasureWidth(fitted.substr(0, starts[mid])) <= m_MaxWidth)
                lo = mid;
            else
                hi = mid - 1;
        }
    else
        lo = hi;
    cut = true;
    return fitted.substr(0, starts[lo]);
}

void CTextInputScreen::SetText(const std::string& text)
{
    // There is no text object before BuildPanel or after Uninit; the delegate hears nothing then.
    if (!m_pTextObject)
        return;
    // White space alone counts as no text, so a space typed into an empty field is dropped, the
    // placeholder shows and accepting is disabled.
    if (TextInputIsBlank(text))
    {
        m_Text.clear();
        m_bShowingPlaceholder = true;
        m_pTextObject->SetText(m_Placeholder);
        if (m_pAcceptButton)
            m_pAcceptButton->SetDisabled(true);
    }
    else
    {
        // The case is set first and the filter applied next, because both can change the width and
        // length that Fit then measures.
        std::string changed = m_CaseMode == 1   ? StringHelper::ToUpper(text)
                              : m_CaseMode == 2 ? StringHelper::ToLower(text)
                                                : text;
        changed = TextInputFilterCharacters(changed, m_CharacterFilter);
        if (m_MaxWidth > -1.0f || m_MaxLength >= 0)
        {
            bool cut = false;
            changed = Fit(changed, cut);
            // Process turns this into a flash, also when the text handed to Init was too long.
            if (cut)
                m_bRefused = true;
        }
        m_Text = changed;
        m_bShowingPlaceholder = false;
        m_pTextObject->SetText(m_Text);
        if (m_pAcceptButton)
            m_pAcceptButton->SetDisabled(false);
    }
    // Told after each pass, even when the text came out unchanged, and once during Init before the
    // keyboard exists.
    if (m_pDelegate)
        m_pDelegate->TextChanged(m_Text);
}

void CTextInputScreen::OnText(const std::string& text, const KeyboardHeldKeys& heldKeys)
{
    if (IsClosed())
        return;
    // With Control held nothing is typed: V pastes, in any of the three forms a keyboard may send,
    // and other keys are swallowed.
    if (TextInputHolds(heldKeys, KEYBOARD_HELD_LEFT_CONTROL) ||
        TextInputHolds(heldKeys, KEYBOARD_HELD_RIGHT_CONTROL))
    {
        if ((text == "v" || text == "V" || text == "^V") && CCore::IsClipboardSupported())
            PasteClipboard();
        return;
    }
    // Return accepts, but with nothing entered it closes the screen as Cancel does.
    if (text == "\n")
    {
        if (m_bShowingPlaceholder)
            Cancel();
        else
            Accept();
        return;
    }
    std::string typed = text;
    if (m_CaseMode == 0)
    {
        // One Shift gives upper case and both together lower case; with neither the text stays as
        // the keyboard sent it. Modes 1 and 2 skip this, since SetText sets their case.
        const bool left = TextInputHolds(heldKeys, KEYBOARD_HELD_LEFT_SHIFT);
        const bool right = TextInputHolds(heldKeys, KEYBOARD_HELD_RIGHT_SHIFT);
        if (left != right)
            typed = StringHelper::ToUpper(typed);
        else if (left && right)
            typed = StringHelper::ToLower(typed);
    }
    // There is no cursor: typing adds at the end, and the joined text goes through all the rules
    // again.
    SetText(Filter(m_Text + typed));
}

void CTextInputScreen::OnBackspace()
{
    // Several presses between two frames add up and cost a single SetText.
    if (!IsClosed())
        ++m_PendingDeletes;
}

void CTextInputScreen::OnPaste(const char* text)
{
    // Pasting replaces the whole text instead of adding to it; null works like an empty text and
    // brings the placeholder back.
    if (!IsClosed())
        SetText(Filter(text ? text : ""));
}

void CTextInputScreen::PasteClipboard()
{
    OnPaste(CCore::GetClipboardText().c_str());
}

void CTextInputScreen::ApplyPendingDeletes()
{
    const int32_t deletes = m_PendingDeletes;
    m_PendingDeletes = 0;
    if (deletes <= 0)
        return;
    // Deletes count characters, not bytes: "caffé" has 5 characters in 6 bytes, and two deletes
    // keep starts[3] = 3 bytes, "caf".
    const std::vector<size_t> starts = TextInputCodePointStarts(m_Text);
    const size_t count = starts.size() - 1;
    // Compared before subtracting because size_t would wrap below zero; more deletes than
    // characters empty the text.
    const size_t keep = count > static_cast<size_t>(deletes) ? count - static_cast<size_t>(deletes) : 0;
    SetText(m_Text.substr(0, starts[keep]));
}

void CTextInputScreen::Accept()
{
    // The minimum counts bytes, and a negative one means none. A text that is too short leaves the
    // screen open and flashes.
    if (m_MinLength >= 0 && m_Text.size() < static_cast<size_t>(m_MinLength))
    {
        m_bRefused = true;
        return;
    }
    if (m_pKeyboard)
        m_pKeyboard->Hide();
    // The delegate is told before the screen is killed.
    if (m_pDelegate)
        m_pDelegate->TextAccepted(m_Text);
    KillScreen(this);
}

// ---- frame ----

void CTextInputScreen::ButtonPressed(CBaseButton* button, SButtonCB& /*callback*/)
{
    if (IsClosed())
        return;
    // The input is reset after a paste so that the same tap does not go on to the panel or the
    // dimming underneath. A tap on the bare panel is used up in the same way, as the dimming,
    // asked after it, cancels the screen.
    if (button == m_pPasteButton)
    {
        PasteClipboard();
        if (m_pInput)
            m_pInput->Reset();
    }
    else if (button == m_pAcceptButton)
        Accept();
    else if (button == m_pCancelButton || button == m_pDimBackground)
        Cancel();
    else if (button == m_pPanelBackground && m_pInput)
        m_pInput->Reset();
}

void CTextInputScreen::ProcessInput(const GameTime& /*time*/)
{
    // Asked from front to back: the small buttons, then the panel they lie on, then the dimming
    // that fills the screen.
    for (CBaseButton* button :
         {static_cast<CBaseButton*>(m_pCancelButton), static_cast<CBaseButton*>(m_pAcceptButton),
          static_cast<CBaseButton*>(m_pPasteButton), static_cast<CBaseButton*>(m_pPanelBackground),
          static_cast<CBaseButton*>(m_pDimBackground)})
    {
        // Tested on each round, because the button just asked may have closed the screen.
        if (IsClosed())
            return;
        if (button)
            button->ProcessInput();
    }
}

void CTextInputScreen::WatchKeyboard()
{
    if (!m_pKeyboard || IsClosed())
        return;
    // A CBaseKeyboard reports its dismissal and its size. For another kind the one question is
    // whether it is external, in which case the panel goes down to the screen's bottom edge.
    if (auto* keyboard = dynamic_cast<CBaseKeyboard*>(m_pKeyboard.get()))
    {
        // Putting the keyboard away counts as cancelling.
        if (keyboard->WasDismissed())
        {
            Cancel();
            return;
        }
        const float height = keyboard->GetKeyboardRect().height;
        // A height of 0 is passed over, so the panel keeps its place while the keyboard has no
        // size to report.
        if (height > 0.0f && height != m_KeyboardHeight)
            SetKeyboardHeight(height);
    }
    else if (m_pKeyboard->IsExternal() && m_KeyboardHeight != 0.0f)
        SetKeyboardHeight(0.0f);
}

void CTextInputScreen::SetKeyboardHeight(float height)
{
    // A height above the screen's own is ignored and not remembered for the next screen.
    if (height > static_cast<float>(CScreenInfo::GetInstance()->height))
        return;
    m_KeyboardHeight = height;
    // The slide starts from where the panel is now, so a change halfway does not make it jump: at
    // 200 on the way to 300, a new height of 250 slides from 200 to 250.
    if (m_pTransitions && m_SlideTransition != InvalidTransition)
        m_pTransitions->RestartTransition(m_SlideTransition, TRANSITION_QUAD_OUT, 0, true, m_PanelOffset,
                                          height, SlideSeconds);
    learnedKeyboardHeight = height;
}

void CTextInputScreen::MovePanel()
{
    // The offset is counted upwards from the bottom edge, while y grows downwards.
    if (m_pPanel)
        m_pPanel->SetY(-m_PanelOffset);
}

bool CTextInputScreen::IsFlashing() const
{
    return m_pTransitions && m_pTransitions->IsRunning(m_FlashTransition);
}

void CTextInputScreen::Process(const GameTime& time)
{
    CBaseScreen::Process(time);
    m_Root.ProcessRecursive(time);
    // This can cancel the screen, hence the test that follows.
    WatchKeyboard();
    if (IsClosed())
        return;
    // Comes before the refusal test below, so a refusal raised by this edit flashes in the same
    // frame.
    ApplyPendingDeletes();
    if (m_pTransitions && m_pTransitions->IsRunning(m_SlideTransition))
    {
        m_PanelOffset = m_pTransitions->GetValue(m_SlideTransition);
        MovePanel();
    }
    if (m_bRefused)
    {
        // Cleared as it is taken, so one refusal gives one flash; a new one during a flash starts
        // it over.
        m_bRefused = false;
        if (m_pTransitions)
            m_pTransitions->RestartTransition(m_FlashTransition, TRANSITION_QUAD_OUT, 0, true, 0.0f, 1.0f,
                                              FlashSeconds);
    }
    if (!m_pTextObject)
        return;
    if (IsFlashing())
    {
        // As v runs from 0 to 1 the red part rises from 235 to 255, with 245 halfway, while green
        // and blue stay at 100. Once the flash ends the text is white again.
        const float v = m_pTransitions->GetValue(m_FlashTransition);
        m_pTextObject->SetColour(CRGBA(static_cast<uint8_t>(235.0f + 20.0f * v), 100, 100, 255), 0);
    }
    else
        m_pTextObject->SetColour(CTextObject::White, 0);
}

void CTextInputScreen::Draw()
{
    m_Root.Draw(true);
}
