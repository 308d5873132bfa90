#pragma once

#include "BaseApplication/BaseScreen.h"
#include "BaseApplication/ScreenData.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Math/Transitions/Transitions.h"
#include "Platform/Keyboard.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CColouredButton;
class CCompoundSprite;
class CFont;
class CSpriteButton;
class CTextObject;

// Hears what the player types into a text input screen.
class ITextInputScreenDelegate
{
public:
    virtual ~ITextInputScreenDelegate() = default;
    // After every change, the first in Init; an emptied text is "".
    virtual void TextChanged(const std::string& text) {}
    // Once, just before the screen closes with the text. A cancelled screen calls neither.
    virtual void TextAccepted(const std::string& text) {}
};

// What a text input screen edits and how.
struct STextInputScreenData : public IScreenData
{
    STextInputScreenData(ITextInputScreenDelegate* delegate, const std::string& text,
                         const std::string& placeholder, const std::string& acceptText, float unused,
                         float maxWidth, int32_t maxLength, int32_t returnKeyType, int32_t caseMode)
        : delegate(delegate), unused(unused), maxWidth(maxWidth), maxLength(maxLength),
          returnKeyType(returnKeyType), acceptText(acceptText), placeholder(placeholder), text(text),
          caseMode(caseMode)
    {
    }

    ITextInputScreenDelegate* delegate; // not owned, may be null
    float unused;                       // carried; the screen does not read it
    float maxWidth;                     // widest text in points; -1 = no width limit
    int32_t maxLength;                  // longest text in bytes of UTF-8; -1 = no limit
    int32_t minLength = -1;             // shortest text (bytes) that may be accepted; below 0 = none
    int32_t returnKeyType;              // the platform's return-key kinds 0-10
    std::string acceptText;             // carried; the Accept label is localised text 113
    std::string placeholder;            // shown in the bar while the text is empty
    std::string text;                   // initial text
    std::vector<int32_t> excludedCodePoints;
    int32_t caseMode;            // 0 keep, 1 upper-case, 2 lower-case
    int32_t characterFilter = 0; // 0 all, 1 letters, 2 digits, 3 letters and digits
};

// One line of text typed with the platform keyboard: a panel with a text bar above the
// keyboard, rising and falling with it, and Cancel, Accept and Paste buttons. The text is
// edited at its end only: typing appends, delete removes whole characters from the end, paste
// replaces everything. Callers construct it directly, add it as a child screen with an
// STextInputScreenData, and learn the text through the packet's delegate.
//
// On the desktop the window's text reaches it through the launcher's event pump and the
// platform keyboard; OnText, OnBackspace and OnPaste are also the entry points of scripted
// typing. Main thread only.
class CTextInputScreen : public CBaseScreen, public IKeyboardListener, public IButtonDelegate
{
public:
    static constexpr const char* ScreenName = "TextInputScreen";
    static constexpr const char* AcceptName = "acceptkeyboard";
    static constexpr const char* CancelName = "cancelkeyboard";
    static constexpr const char* PasteName = "PasteFromClipboardKeyboard";
    static constexpr const char* PanelBackgroundName = "panelbg";
    static constexpr const char* DimBackgroundName = "bg";
    static constexpr const char* FontName = "oetztype_20_black_stroke";
    static constexpr const char* BarFile = "xp_progress_bar.json";
    static constexpr float FlashSeconds = 0.25f;
    static constexpr float SlideSeconds = 0.25f;
    // The keyboard's share of the screen height before any keyboard has told its own.
    static constexpr float DefaultKeyboardShare = 0.57f;

    CTextInputScreen();
    ~CTextInputScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    void OnText(const std::string& text, const KeyboardHeldKeys& heldKeys) override;
    void OnBackspace() override;
    void OnPaste(const char* text) override;

    // Every change of the text goes through here.
    void SetText(const std::string& text);

    const std::string& GetText() const { return m_Text; }
    bool IsShowingPlaceholder() const { return m_bShowingPlaceholder; }
    bool IsFlashing() const;
    float GetPanelOffset() const { return m_PanelOffset; }
    float GetKeyboardHeight() const { return m_KeyboardHeight; }
    IKeyboard* GetKeyboard() const { return m_pKeyboard.get(); }
    CSpriteButton* GetAcceptButton() const { return m_pAcceptButton; }
    CSpriteButton* GetCancelButton() const { return m_pCancelButton; }
    CSpriteButton* GetPasteButton() const { return m_pPasteButton; }
    CTextObject* GetTextObject() const { return m_pTextObject; }
    CBasePositionableObject* GetPanel() const { return m_pPanel; }
    // The keyboard height the text screens of this run open at; -1 before any screen opened.
    static float GetLearnedKeyboardHeight();

protected:
    // The platform keyboard, unless a subclass shows another.
    virtual std::unique_ptr<IKeyboard> MakeKeyboard();

private:
    void BuildPanel();
    void BuildButtons();
    void WatchKeyboard();
    void SetKeyboardHeight(float height);
    void ApplyPendingDeletes();
    void MovePanel();
    void Accept();
    void Cancel();
    void PasteClipboard();
    // Keeps the code points the font can draw and that are not excluded, up to the first
    // broken UTF-8 sequence.
    std::string Filter(const std::string& text) const;
    // The text within the length and width limits, cut at a whole code point; cut tells
    // whether anything was dropped.
    std::string Fit(const std::string& text, bool& cut);
    float MeasureWidth(const std::string& text);
    bool IsClosed() const { return m_state != STATE_RUNNING && m_state != STATE_LOADING; }

    CBasePositionableObject m_Root;
    CBasePositionableObject* m_pPanel = nullptr;
    CSpriteButton* m_pAcceptButton = nullptr;
    CSpriteButton* m_pCancelButton = nullptr;
    CSpriteButton* m_pPasteButton = nullptr;
    CCompoundSprite* m_pTextBar = nullptr;
    CTextObject* m_pTextObject = nullptr;
    CColouredButton* m_pPanelBackground = nullptr;
    CColouredButton* m_pDimBackground = nullptr;
    std::shared_ptr<CFont> m_pFont;
    std::unique_ptr<IKeyboard> m_pKeyboard;
    TRANS_ID m_SlideTransition = InvalidTransition;
    TRANS_ID m_FlashTransition = InvalidTransition;
    float m_PanelOffset = 0.0f;
    float m_KeyboardHeight = 0.0f;
    int32_t m_ReturnKeyType = 9;
    std::string m_AcceptText = "Accept";
    std::string m_Placeholder = "Enter text...";
    float m_Border = 0.0f;
    std::string m_Text;
    ITextInputScreenDelegate* m_pDelegate = nullptr;
    float m_MaxWidth = -1.0f;
    int32_t m_MaxLength = -1;
    int32_t m_MinLength = -1;
    bool m_bRefused = false;
    std::vector<int32_t> m_ExcludedCodePoints;
    int32_t m_CaseMode = 0;
    int32_t m_CharacterFilter = 0;
    int32_t m_PendingDeletes = 0;
    bool m_bShowingPlaceholder = false;
};
