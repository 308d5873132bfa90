/*
 * Plays a fixed script of popups over a small row of widgets, pressing their buttons itself. Init
 * builds the backdrop and widgets into m_Scene; after that Process advances m_Frame by one a call
 * and RunScript opens or presses whatever belongs to that frame. Presses are fed to m_pInput as
 * touches, so they take the same path as a player's and come back through ButtonPressed where this
 * screen is the delegate. The steps depend on each other: the information and paged popups are
 * opened on the confirmation, so it must stay open until they have run.
 */
#include "Game/Demo/PopupsDemoScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/NewSashNotification.h"
#include "Game/Objects/UI/ObjectScrollerItem.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Game/Screens/Generic/Menu/PromoScreen.h"
#include "Game/Screens/Generic/Menu/ToggleUnlockPopup.h"
#include "Game/Screens/Popups/BaseUnlockPopup.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/Popups/ProcessingScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr const char* PopupsDemoSheets[] = {"newshared", "shared_sheet"};
// The overlay each button of the demo's row shows, and where.
constexpr struct
{
    int32_t slot;
    const char* sheet;
    const char* sprite;
    float x;
    float y;
} DemoOverlays[] = {
    {CMainButton::PadlockSlot, "shared_sheet", "padlock_shared", 0.0f, 0.0f},
    {CMainButton::NewSashSlot, "shared_sheet", "new_sash", -10.0f, -27.0f},
    {CMainButton::CrossSlot, "newshared", "newshared_large_cross", 0.0f, 0.0f},
};
constexpr TouchKey DemoTouch = 1;

CGameSystemPointers* PopupsDemoRegistry(CApp* app)
{
    // A null app or one of another class gives null here, since dynamic_cast returns null for
    // both.
    auto* game = dynamic_cast<CSkyrallyGame*>(app);
    return game ? game->GetSystemPointers() : nullptr;
}

// The button of that name in a layer tree.
CBaseButton* FindDemoButton(CBasePositionableObject* root, const std::string& name)
{
    if (!root)
        return nullptr;
    // Depth first, the object itself before its children, so of two buttons with one name the
    // first met wins. The cast is needed because the tree holds positionable objects, which need
    // not be buttons.
    if (auto* button = dynamic_cast<CBaseButton*>(root); button && button->GetName() == name)
        return button;
    // GetChildren hands out const references while the result is a non-const button, so constness
    // is cast away for the descent.
    for (const CBasePositionableObject& child : root->GetChildren())
        if (CBaseButton* found = FindDemoButton(const_cast<CBasePositionableObject*>(&child), name))
            return found;
    return nullptr;
}
// Three pages of text over the paged popup's scroller, one screen wide each.
class CPopupsDemoPagedPopup : public CBaseUnlockPopup
{
public:
    static constexpr const char* ScreenName = "PopupsDemoPages";
    static constexpr int32_t Pages = 3;

    CPopupsDemoPagedPopup() : CBaseUnlockPopup(ScreenName, nullptr) {}

    void Init(const IScreenData* data) override
    {
        CBaseUnlockPopup::Init(data);
        CreatePageArrows();
        CreateTitle("Unlocked");
        CDynamicScroller* scroller = CreatePageScroller();
        for (int32_t page = 1; page <= Pages; ++page)
        {
            auto* text = new CTextObject(CVec2(0.0f, 0.0f), m_pBodyFont,
                                         StringHelper::Format("Page %d of %d", page, Pages));
            text->SetColour(CRGBA(255, 255, 255, 255), 0);
            scroller->AddItem(new CObjectScrollerItem(text));
        }
        scroller->SetScrollPosition(0.0f);
    }
};
} // namespace

CPopupsDemoScreen::CPopupsDemoScreen() : CPuffetsBaseScreen(Name, nullptr) {}

CPopupsDemoScreen::~CPopupsDemoScreen()
{
    // m_pTitle and m_pSash point at children of m_Scene and must not be deleted apart from it.
    m_Scene.DestroyChildren();
}

void CPopupsDemoScreen::LoadAssets()
{
    if (!m_pTextureManager->TextureExists("newshared"))
        m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    for (const char* sheet : PopupsDemoSheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
}

void CPopupsDemoScreen::Init(const IScreenData* data)
{
    m_pSystemPointers = PopupsDemoRegistry(m_pApp);
    CPuffetsBaseScreen::Init(data);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto width = static_cast<float>(screen.fullWidth);
    const auto height = static_cast<float>(screen.fullHeight);
    // Centred on the width and height but sized by the full ones, so it also covers what lies
    // outside them. With a width of 480 and a full width of 568 it spans -44 to 524.
    auto* picture = new CColouredQuad(static_cast<float>(screen.width) / 2.0f,
                                      static_cast<float>(screen.height) / 2.0f, width, height);
    picture->SetColour(CRGBA(255, 255, 255, 255), CColouredQuad::AllCorners);
    m_Scene.AddChild(picture);
    BuildWidgets();
}

void CPopupsDemoScreen::BuildWidgets()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // Halved as an integer, so a width of 481 gives 240, not 240.5.
    const float centreX = static_cast<float>(screen.width / 2);
    const float bottom = static_cast<float>(screen.height) - 40.0f;
    SButtonStyle style;
    style.font = m_pMainFont;
    // Each button moves x on by 100, so the three stand at centreX - 200, centreX - 100 and
    // centreX, and the toggle after them takes centreX + 100.
    float x = centreX - 200.0f;
    for (const auto& overlay : DemoOverlays)
    {
        auto* button = new CMainButton(m_pInput, this, overlay.sprite, "",
                                       m_pTextureManager->GetSpriteInfoPtr("newshared", "newshared_button"),
                                       nullptr, style);
        button->AddOverlaySprite(overlay.slot,
                                 m_pTextureManager->GetSpriteInfoPtr(overlay.sheet, overlay.sprite),
                                 overlay.x, overlay.y);
        button->SetOverlayVisible(overlay.slot, true);
        button->SetXY(x, bottom);
        m_Scene.AddChild(button);
        x += 100.0f;
    }
    auto* toggle = new CToggleButton(
        m_pInput, this, "DemoToggle", m_pTextureManager->GetSpriteInfoPtr("newshared", "newshared_button"),
        nullptr, m_pTextureManager->GetSpriteInfoPtr("newshared", "newshared_lightON"), false,
        CVec2(0.0f, 0.0f), CVec2(-2.0f, 0.0f));
    toggle->SetToggled(true);
    toggle->SetXY(x, bottom);
    m_Scene.AddChild(toggle);

    m_pTitle = new CBuildingName(m_pMainFont, m_pTransitions, 0.0f);
    m_pTitle->SetText("POPUPS");
    m_pTitle->SetColour(CRGBA(65, 175, 248, 255), 0);
    m_pTitle->SetXY(centreX, 40.0f);
    m_pTitle->HideImmediately();
    m_pTitle->Show();
    m_Scene.AddChild(m_pTitle);

    m_pSash = new CNewSashNotification(m_pTextureManager, m_pMainFont, 3);
    m_pSash->SetXY(centreX + 180.0f, 40.0f);
    m_pSash->PlayReveal(0.5f);
    m_Scene.AddChild(m_pSash);
}

void CPopupsDemoScreen::Process(const GameTime& time)
{
    CPuffetsBaseScreen::Process(time);
    m_Scene.ProcessRecursive(time);
    // Starts a new wave whenever the last has ended, but not before the title is fully in.
    if (m_pTitle->IsFullyShown() && !m_pTitle->IsWaving())
        m_pTitle->PlayWave();
    // Counted before the script runs, so the first call is frame 1 and the script does not see
    // frame 0.
    ++m_Frame;
    RunScript();
}

void CPopupsDemoScreen::RunScript()
{
    // Each case matches a single frame, and two cases given the same frame would not compile. Keep
    // a popup's opening ahead of the presses meant for it: a press that finds no popup is logged
    // and dropped, not tried again.
    switch (m_Frame)
    {
    case ConfirmationFrame:
        OpenConfirmation();
        break;
    case InformationFrame:
        OpenInformation();
        break;
    case ActionFrame:
        PressButtonOf(CInfoBoxPopUp::ScreenName, ActionName);
        break;
    case CloseInformationFrame:
        PressButtonOf(CInfoBoxPopUp::ScreenName, CInfoBoxPopUp::CloseName);
        break;
    case PagedFrame:
        OpenPagedPopup();
        break;
    // With three pages, two presses lead from the first to the last.
    case FirstNextFrame:
    case SecondNextFrame:
        PressButtonOf(CPopupsDemoPagedPopup::ScreenName, "Next");
        break;
    case ClosePagedFrame:
        PressButtonOf(CPopupsDemoPagedPopup::ScreenName, "Close");
        break;
    case AnswerFrame:
        PressButtonOf(CConfirmationScreen::ScreenName, CConfirmationScreen::YesName);
        break;
    case ToggleFrame:
        OpenToggle();
        break;
    case FirstToggleFrame:
    case SecondToggleFrame:
        PressButtonOf(CToggleUnlockPopup::ScreenName, CToggleUnlockPopup::ToggleName);
        break;
    case CloseToggleFrame:
        PressButtonOf(CToggleUnlockPopup::ScreenName, "Close");
        break;
    case PromoFrame:
        OpenPromo();
        break;
    case DeclinePromoFrame:
        PressButtonOf(CPromoScreen::ScreenName, CPromoScreen::DeclineName);
        break;
    default:
        break;
    }
    // Outside the switch because this frame is known only at run time. It stays -1 until Yes is
    // answered, which m_Frame, counting up from 0, cannot equal.
    if (m_Frame == m_ProcessingEnd)
    {
        SKY_LOG("Popups demo: the processing overlay goes");
        KillScreen(FindChildScreen(CProcessingScreen::ScreenName));
    }
}

void CPopupsDemoScreen::OpenConfirmation()
{
    SKY_LOG("Popups demo: a confirmation opens");
    // Passing this makes ButtonPressed receive the answer. The data is a local, gone once this
    // method returns.
    SConfirmationScreenData data(this, "Leave the track?", "Your towers stay where they are.");
    OpenChildScreen(this, CConfirmationScreen::ScreenName, m_pSystemPointers, &data, 0, PopupPriority);
}

void CPopupsDemoScreen::OpenInformation()
{
    // The information popup becomes a child of the confirmation rather than of this screen.
    // PressButtonOf still looks for it from here, so it relies on FindChildScreen reaching below
    // direct children.
    CBaseScreen* confirmation = FindChildScreen(CConfirmationScreen::ScreenName);
    if (!confirmation)
        return;
    SKY_LOG("Popups demo: an information popup opens over the confirmation");
    SInfoBoxPopUpData data;
    data.title = "Towers";
    data.text = "Towers pop the puffets that float past them.";
    data.hasActionButton = true;
    data.actionButtonName = ActionName;
    data.actionButtonText = "More";
    data.actionButtonY = 60.0f;
    data.buttonDelegate = this;
    OpenChildScreen(confirmation, CInfoBoxPopUp::ScreenName, m_pSystemPointers, &data, 0, PopupPriority);
}

void CPopupsDemoScreen::OpenPagedPopup()
{
    CBaseScreen* confirmation = FindChildScreen(CConfirmationScreen::ScreenName);
    if (!confirmation)
        return;
    SKY_LOG("Popups demo: a paged popup of %d pages opens over the confirmation",
            CPopupsDemoPagedPopup::Pages);
    // Built here and added directly, since the class is local to this file and cannot be named by
    // a factory elsewhere.
    confirmation->AddChildScreen(new CPopupsDemoPagedPopup(), nullptr, 0, PopupPriority);
}

void CPopupsDemoScreen::PressButtonOf(const char* screen, const std::string& name)
{
    auto* popup = dynamic_cast<CPopupScreenBase*>(FindChildScreen(screen));
    CBaseButton* button = popup ? FindDemoButton(popup->GetMainLayer(), name) : nullptr;
    // The foreground layer is searched only when the main layer has no such button.
    if (!button && popup)
        button = FindDemoButton(popup->GetForegroundLayer(), name);
    // The position is asked of the positionable side of the button. A missing popup or button is
    // still null after the cast, so one test covers them all.
    auto* drawable = dynamic_cast<CBasePositionableObject*>(button);
    if (!drawable)
    {
        SKY_LOG("Popups demo: no button %s on %s to press", name, screen);
        return;
    }
    // A tap at the button's place, heard in the next frame's input pass.
    const CVec3 at = drawable->GetWorldPosition();
    m_pInput->TouchBegan(0, DemoTouch, 0, at.x, at.y, 1.0f);
    m_pInput->TouchEnded(0, DemoTouch, 0, at.x, at.y);
}

// Only Yes leads to a further step; the other answers are just logged.
void CPopupsDemoScreen::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    SKY_LOG("Popups demo: answer %s", button->GetName());
    // The answer may open the next popup at once, while the confirmation closes.
    if (button->GetName() == CConfirmationScreen::YesName)
        OpenProcessing();
}

void CPopupsDemoScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    SKY_LOG("Popups demo: %s %s", name, hidden ? "hidden" : "closed");
}

void CPopupsDemoScreen::OpenProcessing()
{
    SKY_LOG("Popups demo: a processing overlay for a second");
    SProcessingScreenData data(m_pTextureManager->GetSpriteInfoPtr("newshared", "newshared_loading_spinner"));
    OpenChildScreen(this, CProcessingScreen::ScreenName, m_pSystemPointers, &data, 0, PopupPriority);
    // If Yes arrives while m_Frame is 410, the overlay is killed at frame 470.
    m_ProcessingEnd = m_Frame + ProcessingFrames;
}

void CPopupsDemoScreen::OpenToggle()
{
    SKY_LOG("Popups demo: a toggle popup opens");
    SToggleUnlockPopupData data;
    data.delegate = this;
    data.title = "Double cash";
    data.picture = m_pTextureManager->GetSpriteInfoPtr("shared_sheet", "money_shared");
    data.caption = "x2";
    data.captionColour = CRGBA(94, 214, 0, 255);
    data.note = "Every pop pays twice";
    OpenChildScreen(this, CToggleUnlockPopup::ScreenName, m_pSystemPointers, &data, 0, PopupPriority);
}

void CPopupsDemoScreen::OpenPromo()
{
    SKY_LOG("Popups demo: a promotion opens");
    // CPromoData carries the picture by name, so the texture is registered before the screen
    // opens; one that already exists is left alone.
    if (!m_pTextureManager->TextureExists(PromoPicture))
        m_pTextureManager->AddTexture("Assets/Textures/", PromoPicture, TEXTURE_TYPE_PNG, false);
    CPromoData data;
    data.title = "Play together";
    data.text = "Team up with a friend on one map.";
    data.link = "https://promotions.test/coop";
    data.appId = 12;
    data.imageTexture = PromoPicture;
    data.imagePosition = CVec2(0.0f, -10.0f);
    data.acceptLabel = "Play";
    data.declineLabel = "Later";
    OpenChildScreen(this, CPromoScreen::ScreenName, m_pSystemPointers, &data, 0, PopupPriority);
}

void CPopupsDemoScreen::Draw()
{
    // Popups are child screens and not part of m_Scene, so this draws just the backdrop and
    // widgets.
    m_Scene.Draw(true);
}
