#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/Popups/TextInputScreen.h"
#include "Platform/Keyboard.h"

#include <memory>
#include <string>

class CCompoundSprite;
class CCompoundSpriteButton;
class CPoppingObject;
class CSpriteButton;
class CTextObject;

// Told what the player makes of an invite code.
class ICoopEnterCodeScreenDelegate
{
public:
    virtual void OnCodeChanged(const std::string& code) = 0;
    virtual void OnCodeEntered(const std::string& code) = 0;

protected:
    ~ICoopEnterCodeScreenDelegate() = default;
};

struct SCoopEnterCodeScreenData : public IScreenData
{
    explicit SCoopEnterCodeScreenData(ICoopEnterCodeScreenDelegate* delegate) : delegate(delegate) {}
    ICoopEnterCodeScreenDelegate* delegate; // not owned, may be null
};

// The small popup on which the joiner enters the host's six-letter invite code: typed (through
// the text input screen where the keyboard does not take text directly) or pasted. The code
// keeps capitals A to Z only, at most six; a cut or a too-short submit flashes the code red. A
// complete code is reported to the delegate and closes the popup. Main thread only.
class CCoopEnterCodeScreen : public CPopupScreenBase, public IKeyboardListener, public ITextInputScreenDelegate
{
public:
    static constexpr const char* ScreenName = "CoopEnterCodeScreen";
    static constexpr const char* PasteName = "PasteFromClipboard";
    static constexpr const char* JoinName = "join";
    static constexpr const char* TextboxName = "textbox";
    static constexpr size_t CodeLength = 6;
    static constexpr float FlashSeconds = 0.25f;

    explicit CCoopEnterCodeScreen(CGameSystemPointers* pointers);
    ~CCoopEnterCodeScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void Process(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    // IKeyboardListener
    void OnText(const std::string& text, const KeyboardHeldKeys& heldKeys) override;
    void OnBackspace() override;
    void OnPaste(const char* text) override;
    // ITextInputScreenDelegate
    void TextChanged(const std::string& text) override;
    void TextAccepted(const std::string& text) override;

    // The single place where the code changes.
    void SetCode(const std::string& text);
    void SubmitCode();

    const std::string& GetCode() const { return m_Code; }
    CTextObject* GetCodeText() const { return m_pCodeText; }
    CSpriteButton* GetJoinButton() const { return m_pJoinButton; }
    CSpriteButton* GetPasteButton() const { return m_pPasteButton; }
    CCompoundSpriteButton* GetTextbox() const { return m_pTextbox; }
    const std::string& GetPlaceholder() const { return m_Placeholder; }
    bool IsFlashing() const { return m_fFlashLeft > 0.0f; }

private:
    void BuildPanel();
    CSpriteButton* MakeButton(const char* name, const char* sprite, float scale);
    void OpenTextInput(bool fromInit);
    void DeleteLastCharacters();
    // The letters of the text the code font can draw.
    std::string KeepDrawable(const std::string& text) const;
    std::string Text(uint32_t id) const;

    CBasePositionableObject* m_pCodeContainer = nullptr; // in the main layer
    CPoppingObject* m_pPasteContainer = nullptr;
    CSpriteButton* m_pPasteButton = nullptr;
    CSpriteButton* m_pJoinButton = nullptr;
    CTextObject* m_pJoinLabel = nullptr;
    CTextObject* m_pLabel = nullptr;
    std::unique_ptr<IKeyboard> m_pKeyboard;
    CTextObject* m_pCodeText = nullptr;
    CCompoundSprite* m_pPanelBack = nullptr;
    CCompoundSpriteButton* m_pTextbox = nullptr;
    CCompoundSprite* m_pParchment = nullptr;
    std::shared_ptr<CFont> m_pCodeFont;
    std::string m_Placeholder;
    std::string m_Code;
    ICoopEnterCodeScreenDelegate* m_pDelegate = nullptr;
    bool m_bFlashRequested = false;
    float m_fFlashLeft = 0.0f;
    int32_t m_PendingBackspaces = 0;
};
