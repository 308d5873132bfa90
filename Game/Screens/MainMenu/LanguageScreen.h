#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Objects/UI/ObjectScrollerItem.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"

#include <map>
#include <string>

class CDynamicScroller;

// The packet the settings popup opens the language chooser with: where its language button
// stood when pressed. The chooser does not read it.
struct SLanguageScreenData : public IScreenData
{
    SLanguageScreenData(float x, float y) : x(x), y(y) {}
    float x = 0.0f;
    float y = 0.0f;
};

// One language's button in the chooser's column, drawn clipped to the column.
class CLanguageScrollerItem : public CObjectScrollerItem
{
public:
    explicit CLanguageScrollerItem(CMainButton* button);
    // The button takes its input through the popup; the item has nothing to do of its own.
    void Process(const GameTime&) override {}
    CMainButton* GetButton() const { return m_pButton; }

private:
    CMainButton* m_pButton;
};

// "LanguageScreen": the column of the languages "Languages.xml" lists, opened over the settings
// popup. Picking one loads it, saves it in the profile and rebuilds the main menu through the
// loading screen; its fonts are applied when the chooser goes. A language whose file will not load
// leaves everything as it was. Main thread only.
class CLanguageScreen : public CPopupScreenBase, public CDynamicScrollerDelegate
{
public:
    static constexpr const char* ScreenName = "LanguageScreen";
    static constexpr const char* Sheet = "languages_selection";
    static constexpr const char* ButtonFont = "oetztype_30_black_stroke";
    static constexpr const char* CloseName = "LanguageClose";
    // Five and a half items fill the column.
    static constexpr float ItemsInView = 5.5f;

    explicit CLanguageScreen(CGameSystemPointers* pointers);
    ~CLanguageScreen() override;

    // The language's tile in the sheet "languages_selection"; empty for a code outside the table.
    static std::string GetLanguageSprite(const std::string& code);

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    // The new language's fonts once a language was picked.
    void Uninit() override;
    // Closes only while standing still with its buttons shown.
    void BackButtonPressed() override;
    // The column takes its drags, flings and wheel steps while the popup stands still.
    void ProcessInput(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    bool HasLanguageChanged() const { return m_bLanguageChanged; }
    const std::map<std::string, std::string>& GetLanguages() const { return m_Languages; }
    CDynamicScroller* GetScroller() const { return m_pScroller; }
    // The button of the code; null when the column has none.
    CMainButton* FindLanguageButton(const std::string& code) const;

private:
    void CreateScroller();
    void FillColumn();
    void PickLanguage(const std::string& code);
    // Loads the language and makes it current, then unloads the one it replaces (never English);
    // false, with everything as it was, when its file will not load.
    bool SwitchLanguage(const std::string& code);
    void RebuildMainMenu();

    bool m_bLanguageChanged = false;
    // By code, in the order of the codes' bytes.
    std::map<std::string, std::string> m_Languages;
    CDynamicScroller* m_pScroller = nullptr;
};
