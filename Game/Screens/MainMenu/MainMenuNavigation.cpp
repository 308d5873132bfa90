// The main menu's presses: its own buttons, the answers of the popups it opens, the buildings it
// opens and builds, and the special-offer banner.
#include "Game/Screens/MainMenu/MainMenuScreen.h"

#include "BaseApplication/App.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Application/GameServiceReactions.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Objects/UI/Chest.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Objects/UI/SpecialtyBuilding.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/StoreProductTable.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/MainMenu/NewsBuilding.h"
#include "Game/Screens/Popups/BuyPopupData.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Screens/TrackSelect/TrackSelectData.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/BaseButton.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/CompoundSpriteButton.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <array>

namespace
{
// What follows this prefix in a button's name is the tower: "go_to_skin_for_Dart" asks for the
// skin of "Dart".
constexpr const char* SkinButtonPrefix = "go_to_skin_for_";
constexpr const char* OfferSticker = "yellow_sticker_icon_large";
constexpr const char* OfferGlowFolder = "Assets/JSON/ScreenDefinitions/MainMenu/";
constexpr const char* OfferGlowFile = "offer_rotating_glow_compoundsprite.json";
constexpr const char* IconLayoutFolder = "Assets/JSON/";
constexpr const char* MultiplierFontName = "oetztype_30_black_stroke";
// The label until a special is shown, and for a special that brings no text of its own.
constexpr uint32_t OfferDefaultText = 421;
constexpr float OfferTextScale = 0.8f;
constexpr float OfferPulseStep = 0.2f;

// Special codes of the offer banner.
constexpr int32_t ProAgentOffer = 112;
constexpr int32_t SaleOffer = 113;
// The event codes run without a gap, both ends included. IsEventOfferRunning and
// MakeEventOfferData count from the first one, so a new event code has to be added in both of them
// as well as here.
constexpr int32_t FirstEventOffer = 150;
constexpr int32_t LastEventOffer = 153;
constexpr int32_t SiblingMenuPromotion = 203;
constexpr int32_t SecondSiblingPromotion = 206;

// The multiplier question's texts: titles for x2 and more, bodies with the shop open or closed.
constexpr uint32_t DoubleTitle = 166;
constexpr uint32_t DoubleBodyOpen = 167;
constexpr uint32_t DoubleBodyClosed = 168;
constexpr uint32_t MultiplierTitle = 169;
constexpr uint32_t MultiplierBodyClosed = 170;
constexpr uint32_t MultiplierBodyOpen = 171;

// The screens a building opens over the menu, each as it is.
constexpr std::array DirectBuildingScreens = {"SpecialtiesScreen", "TowerInfoScreen", "UpgradeShop",
                                              "SettingsScreen",    "ZedezoLabScreen", "SpecialAgentScreen",
                                              "HallOfFameScreen"};

bool IsEventOffer(int32_t type)
{
    return type >= FirstEventOffer && type <= LastEventOffer;
}

// The event offers, in code order: preferred zedezo, zedezo team, crucible, mix-and-match.
bool IsEventOfferRunning(int32_t type, CGameSystemPointers* pointers)
{
    if (!pointers)
        return false;
    // Codes 150 to 153 become cases 0 to 3. Any other code, such as 149 with -1, falls to the
    // default and counts as not running.
    switch (type - FirstEventOffer)
    {
    case 0:
        return pointers->m_pPreferredZedezoManager &&
               pointers->m_pPreferredZedezoManager->GetCurrentEvent(std::string()) != nullptr;
    case 1:
        return pointers->m_pZedezoTeamManager &&
               pointers->m_pZedezoTeamManager->GetCurrentEvent(std::string()) != nullptr;
    case 2:
        return pointers->m_pCrucibleManager && pointers->m_pCrucibleManager->GetCurrentEvent(std::string()) != nullptr;
    case 3:
        return pointers->m_pMixNMatchManager && pointers->m_pMixNMatchManager->GetCurrentEvent(std::string()) != nullptr;
    default:
        return false;
    }
}

// The track selection an event offer opens: the one flag of its code set.
std::unique_ptr<CTrackSelectData> MakeEventOfferData(int32_t type)
{
    // For 152 only FromCrucibleOffer comes out true. A code outside the four leaves all four flags
    // false.
    auto data = std::make_unique<CTrackSelectData>();
    data->ShowPreferredZedezo = type == FirstEventOffer;
    data->ShowZedezoTeam = type == FirstEventOffer + 1;
    data->FromCrucibleOffer = type == FirstEventOffer + 2;
    data->FromMixNMatchOffer = type == FirstEventOffer + 3;
    return data;
}
} // namespace

// Tells the buttons apart by name, those of the menu and those of the popups that answer to it, so
// a name changed where a button is made has to change here too. All names are compared whole
// except the skin buttons, which are known by their prefix. An unlisted name does nothing.
void CMainMenuScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    if (name == "ZedezoMoney")
    {
        // With the shop closed the press has no effect.
        if (IsShopAvailable())
            OpenZedezoMoneyShop(this, this, false);
    }
    else if (name == "Tokens")
    {
        if (IsShopAvailable())
            OpenTokensShop(this, this);
    }
    else if (name == "BuyYes")
        m_bBuyConfirmed = true;
    else if (name == OfferButtonName)
    {
        // What opens depends on the special the banner shows. The input is reset afterwards in
        // either case, also when the offer opened nothing.
        OfferAction();
        if (m_pInput)
            m_pInput->Reset();
    }
    else if (name == "ShutDown")
        BackButtonPressed();
    else if (name == SGenericConfirmationScreenData::DefaultYesName)
    {
        // On a desktop the player's yes ends the application.
        m_bQuitConfirmationShown = false;
        if (m_pApp)
            m_pApp->RequestQuit(0);
    }
    else if (name == SGenericConfirmationScreenData::DefaultNoName)
        m_bQuitConfirmationShown = false;
    else if (name.starts_with(SkinButtonPrefix))
        OpenSkinShop(name.substr(std::char_traits<char>::length(SkinButtonPrefix)));
    else if (name == "GotoSaveDataScreen")
    {
        // Closed first, so that the next screen does not open on top of the information popup.
        DismissInfoBox();
        OpenMenuChild("SaveDataScreen", nullptr);
    }
}

void CMainMenuScreen::DismissInfoBox()
{
    // No such child and a child of another class both give null here, and nothing happens.
    if (auto* info = dynamic_cast<CInfoBoxPopUp*>(FindChildScreen(CInfoBoxPopUp::ScreenName)))
        info->Dismiss();
}

void CMainMenuScreen::OpenSkinShop(const std::string& tower)
{
    // Comes before the lookup, so the popup goes even when the tower has no skin and no shop
    // follows.
    DismissInfoBox();
    CProjectileSkinDataList* skins = m_pSystemPointers ? m_pSystemPointers->m_pTowerSkins : nullptr;
    const SProjectileSkinInfo* skin = skins ? skins->GetSkinForTower(tower) : nullptr;
    if (!skin)
        return;
    // The packet lives only as long as this call, so OpenMenuChild has to be done with it when it
    // returns. The same holds for the other packets passed by address below.
    const SUpgradeShopScreenPacket packet(skin->ID);
    OpenMenuChild(UpgradeShopName, &packet);
}

// Decides how a building's screen opens: a chest through its own popup, the listed screens and the
// play menu straight over the menu, the news by its current item, and any other name through the
// loading screen. Processing is switched off only when the play menu did open; otherwise there
// would be no closing menu to end the standstill.
void CMainMenuScreen::OpenBuilding(CCompoundSpriteButton* building)
{
    const std::string name = building ? building->GetName() : std::string();
    if (name.empty())
        return;
    // The class is asked before the name, so a chest gets its popup whatever it is called.
    if (auto* chest = dynamic_cast<CChest*>(building))
        OpenChest(*chest);
    else if (std::find(DirectBuildingScreens.begin(), DirectBuildingScreens.end(), name) !=
             DirectBuildingScreens.end())
        OpenMenuChild(name, nullptr);
    else if (name == GameSelectionName)
    {
        // The village stands still behind the play menu until it closes.
        if (OpenMenuChild(name, nullptr))
            m_bProcessingEnabled = false;
    }
    else if (name == "MoreGames")
        OpenNews(dynamic_cast<CNewsBuilding*>(building));
    else
        OpenThroughLoading(name);
}

// The chest's popup: the reward just collected when the chest was open, else the day's wait.
void CMainMenuScreen::OpenChest(CChest& chest)
{
    // While the chest is waiting, this goes to the popup with its default values; only a collected
    // chest fills in the reward and justClaimed.
    SDailyRewardPopupData packet;
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!chest.IsWaiting())
    {
        // The reward is collected and the profile saved before the popup opens, so the popup shows
        // something already granted. The log line comes after Collect and reads the next opening
        // time from the profile as it then stands.
        packet.reward = chest.Collect();
        packet.justClaimed = true;
        SavePlayerProfileOf(m_pSystemPointers);
        SKY_LOG("Money chest: collected, %d zedezo money and %d tokens; it opens again at %lld", packet.reward.ZedezoMoney,
                packet.reward.Tokens, static_cast<long long>(profile ? profile->Chest.NextTime : 0));
    }
    else
        SKY_LOG("Money chest: closed until %lld", static_cast<long long>(profile ? profile->Chest.NextTime : 0));
    OpenMenuChild("DailyRewardPopup", &packet);
}

// What the news building's shown item points to: its boss event, the premium store, or the item
// itself in the more-games popup.
void CMainMenuScreen::OpenNews(const CNewsBuilding* news)
{
    if (!news)
    {
        SKY_LOG("A more-games building that shows no news opens nothing");
        return;
    }
    const std::unique_ptr<CMoreGamesData> data = news->CreateMoreGamesData();
    // Empty for an item without event data, which then matches neither of the event types below.
    const std::string type = news->HasEventData() ? news->GetEventType() : std::string();
    // A boss event opens without any more-games data, while the other two ways need it. A news
    // event that links elsewhere than to the premium store falls through to the more-games popup
    // like an ordinary item.
    if (type == "zlt5_boss")
    {
        const SBossFightPopUpData boss(news->GetEventID(), true);
        OpenMenuChild("BossFightPopUp", &boss);
    }
    else if (type == "zlt5_news" && data && data->link == UpgradeShopName)
        OpenMenuChild(UpgradeShopName, nullptr);
    else if (data)
        OpenMenuChild("MoreGames", data.get());
    else
        SKY_LOG("The news building shows no item yet; nothing opens");
}

void CMainMenuScreen::OpenThroughLoading(const std::string& name)
{
    // Held by a unique_ptr until the loading screen takes it over. A name the screen table does
    // not know gives null, and nothing opens.
    std::unique_ptr<CPuffetsBaseScreen> target(
        MakeScreenFromTable(m_ScreenTable, name, CurrentParadigm(), m_pSystemPointers));
    if (target)
        OpenThroughLoadingScreen(m_pScreenManager, m_pSystemPointers, std::move(target), nullptr, {});
}

// Makes one building from its layout file and hands it back as a raw pointer for the caller to
// keep. It returns null when the layout is missing, so the caller has to test for that.
CCompoundSpriteButton* CMainMenuScreen::CreateBuilding(const std::string& spriteFile, const std::string& type,
                                                       const std::string& name)
{
    SCompoundSprite* definition =
        m_pTextureManager ? m_pTextureManager->LoadCompound(GetLayoutFolder(), spriteFile, false) : nullptr;
    if (!definition)
    {
        SKY_LOG("The building %s has no layout %s%s; left out", name, GetLayoutFolder(), spriteFile);
        return nullptr;
    }
    // The chest and the news building are returned as they are made; only the two kinds further
    // down have their animations started here.
    if (type == "Chest")
        return new CChest(definition, m_pSystemPointers, GetLayoutFolder(), 1.0f);
    // Every other kind shows the news.
    if (type != "Compound" && type != "Specialty")
        return new CNewsBuilding(m_pInput, name, true, definition, m_pSystemPointers);
    CCompoundSpriteButton* building =
        type == "Specialty" ? new CSpecialtyBuilding(m_pInput, name, definition, "", nullptr, m_pTextureManager)
                            : new CCompoundSpriteButton(m_pInput, name, definition, false, 0.0f, 0.0f);
    if (CAnimationSystem* animation = building->GetAnimation())
        animation->PlayLooping(false);
    RestartAnimations(building, true);
    return building;
}

// Builds the banner hidden and disabled; ShowSpecial fills it and brings it out. It can be called
// again, because the old banner is taken down first. The texture manager has to exist by now,
// while the font manager, the texts and the transitions are tested before use.
void CMainMenuScreen::CreateOfferButton()
{
    DestroyOfferBanner();
    if (m_pFontManager)
        m_pOfferFont = m_pFontManager->GetFont(OfferFontName);
    m_pOfferGroup = std::make_unique<CBasePositionableObject>();
    m_pOfferButton = new CSpriteButton(m_pInput, OfferButtonName,
                                       m_pTextureManager->GetSpriteInfoPtr(GetMenuSheet(), OfferSticker),
                                       true, 0.0f, 0.0f);
    m_pOfferTextGroup = new CBasePositionableObject();
    const std::string label = m_pLoc ? m_pLoc->GetText(OfferDefaultText) : std::string();
    SetupFontObject(&m_pOfferLabel, m_pOfferTextGroup, m_pOfferFont, CVec2(0.0f, 0.0f), SPRITE_ALIGN_CENTRE,
                    SPRITE_ALIGN_CENTRE, label, GameColours::White);
    SetupFontObject(&m_pOfferCountdown, m_pOfferTextGroup, m_pOfferFont, CVec2(0.0f, 10.0f),
                    SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE, "", GameColours::White);
    for (CTextObject* text : {m_pOfferLabel, m_pOfferCountdown})
        if (text)
            text->SetScale(OfferTextScale, OfferTextScale);
    // Only a special with an end time turns the countdown on.
    if (m_pOfferCountdown)
        m_pOfferCountdown->SetVisible(false);
    if (SCompoundSprite* glow = m_pTextureManager->LoadCompound(OfferGlowFolder, OfferGlowFile, false))
    {
        // No one hears its events: a looping compound with an event manager sends one each frame.
        m_pOfferGlow = new CCompoundSprite(CVec2(0.0f, 0.0f), glow, nullptr);
        m_pOfferGlow->GetAnimation()->PlayLooping(true);
        m_pOfferGroup->AddChild(m_pOfferGlow);
    }
    // From here on the button belongs to the group's tree, and DestroyOfferBanner takes it down
    // through the group.
    m_pOfferGroup->AddChild(m_pOfferButton);
    m_pOfferGroup->AddChild(m_pOfferTextGroup);
    m_pOfferButton->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
    m_pOfferButton->SetDisabled(true);
    m_pOfferGroup->SetVisible(false);
    if (m_pTransitions)
    {
        // Shown, the banner waits 0.2 s and then grows to its size in 0.2 s.
        m_OfferPulse = m_pTransitions->CreateTransition(0, true);
        m_pTransitions->AddStep(m_OfferPulse, 1, TRANSITION_LINEAR, 0.0f, 0.0f, OfferPulseStep);
        m_pTransitions->AddStep(m_OfferPulse, 1, TRANSITION_BACK_OUT, 0.0f, 1.0f, OfferPulseStep);
        // Held at its start until ShowSpecial resets and resumes it.
        m_pTransitions->PauseTransition(m_OfferPulse);
    }
}

// The group is the only owner. The other members point into its tree, the icon holder hanging
// under the button, so all of them are nulled together once the children are destroyed.
void CMainMenuScreen::DestroyOfferBanner()
{
    if (m_pOfferGroup)
        m_pOfferGroup->DestroyChildren();
    m_pOfferGroup.reset();
    m_pOfferButton = nullptr;
    m_pOfferIcon = nullptr;
    m_pOfferTextGroup = nullptr;
    m_pOfferLabel = nullptr;
    m_pOfferCountdown = nullptr;
    m_pOfferGlow = nullptr;
    // The handle is made invalid as it is passed on, so a second call does not delete the
    // transition again.
    if (m_pTransitions && m_OfferPulse != InvalidTransition)
        m_pTransitions->DeleteTransition(std::exchange(m_OfferPulse, InvalidTransition));
}

// Takes the current offer down and has the specials applied anew. The banner is emptied before the
// manager is called; the other way round, an offer shown as a result of that call would be wiped
// again.
void CMainMenuScreen::RefreshSpecials()
{
    m_bSpecialsPending = true;
    ShowSpecial(nullptr);
    CSpecialsManager::GetInstance()->ApplySubscriptionSpecials();
}

// The first displayed special the banner can show; event offers only while their event runs.
void CMainMenuScreen::OfferSpecial()
{
    for (const SSpecial& special : CSpecialsManager::GetInstance()->GetDisplayedSpecials())
    {
        if (IsEventOffer(special.type) && !IsEventOfferRunning(special.type, m_pSystemPointers))
            continue;
        // ShowSpecial can refuse a special, and the search then goes on with the next one. When
        // the last one tried is refused, the banner is already hidden.
        if (ShowSpecial(&special))
            return;
    }
}

bool CMainMenuScreen::IsSaleAlreadyOwned(const SSpecial& special) const
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // Only a sale can count as owned; without a profile nothing does.
    if (special.type != SaleOffer || !profile)
        return false;
    // A copy to strike from: the products of the player's premium upgrades are removed, and the
    // sale is owned when nothing is left. Ids A and B with A owned leave B, so the sale still
    // shows. A sale without ids counts as owned at once.
    std::vector<std::string> products = special.ids;
    for (const std::string& upgrade : profile->GetPremiumUpgrades())
        if (const SStoreProductInfo* product = GetStoreProductInfo(upgrade))
            StringHelper::RemoveStringFromVector(products, product->m_ProductID, true);
    return products.empty();
}

// Empties and hides the banner first and fills it only for a special that passes the tests, so
// once a banner exists each false return leaves it hidden and its button disabled. Passing null
// just hides it. True tells OfferSpecial to stop searching.
bool CMainMenuScreen::ShowSpecial(const SSpecial* special)
{
    if (!m_pOfferGroup)
        return false;
    if (m_pOfferIcon)
    {
        // The picture and the multiplier text hang from this holder, so they are destroyed before
        // the holder itself.
        m_pOfferIcon->DestroyChildren();
        delete std::exchange(m_pOfferIcon, nullptr);
    }
    m_pOfferGroup->SetVisible(false);
    m_pOfferButton->SetDisabled(true);
    if (m_pOfferCountdown)
        m_pOfferCountdown->SetVisible(false);
    m_OfferScale = 1.0f;
    m_ShownSpecialType = 0;
    if (!special)
        return false;
    m_ShownSpecialType = special->type;
    // Refused are a sale while the shop is closed, a sale the player owns completely, and a money
    // multiplier below 2: 1.5 is refused and 2.0 passes.
    if ((special->type == SaleOffer && !IsShopAvailable()) || IsSaleAlreadyOwned(*special) ||
        (special->type == CSpecialsManager::ZedezoMoneyModify && special->modifier < 2.0f))
        return false;
    if (m_pOfferLabel && m_pLoc)
    {
        // The special's text is a key to look up, not wording to show as it stands.
        UpdateTextObject(m_pOfferLabel, special->text.empty() ? m_pLoc->GetText(OfferDefaultText)
                                                              : m_pLoc->GetText(special->text));
        m_pOfferLabel->SetColour(special->colour, 0);
    }
    m_OfferEndTime = special->endTime;
    // An end time of 0 means the special has no countdown.
    if (m_pOfferCountdown)
        m_pOfferCountdown->SetVisible(m_OfferEndTime != 0);
    // Made even when no picture is found, because the multiplier text hangs from it too.
    m_pOfferIcon = new CBasePositionableObject();
    m_pOfferButton->AddChild(m_pOfferIcon);
    if (CBasePositionableObject* icon = MakeOfferIcon(special->icon))
        m_pOfferIcon->AddChild(icon);
    if (special->type == CSpecialsManager::ZedezoMoneyModify && m_pFontManager)
    {
        CTextObject* times = nullptr;
        // The cast drops the fraction, so a modifier of 2.5 reads "x2".
        SetupFontObject(&times, m_pOfferIcon, m_pFontManager->GetFont(MultiplierFontName),
                        CVec2(10.0f, 10.0f), SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE,
                        StringHelper::Format("x%d", static_cast<int32_t>(special->modifier)),
                        GameColours::Gold);
    }
    if (m_pOfferGlow)
        m_pOfferGlow->SetVisible(true);
    m_pOfferGroup->SetVisible(true);
    m_pOfferButton->SetDisabled(false);
    if (m_pTransitions)
    {
        // Reset before it resumes, so the banner grows from the beginning for each special, even
        // if the last run had not finished.
        m_pTransitions->ResetTransition(m_OfferPulse);
        m_pTransitions->ResumeTransition(m_OfferPulse);
    }
    return true;
}

// The special's picture: a sprite of the menu's sheets, else a layout of that name looping;
// null when neither exists.
CBasePositionableObject* CMainMenuScreen::MakeOfferIcon(const std::string& name) const
{
    if (name.empty() || !m_pTextureManager)
        return nullptr;
    // The first sheet that has the sprite wins, so a name found in several takes the menu sheet's
    // picture.
    for (const char* sheet : {GetMenuSheet(), "shared_sheet", "newshared"})
        if (m_pTextureManager->SpriteExists(sheet, name))
            return new CSprite(m_pTextureManager->GetSpriteInfoPtr(sheet, name), false, 0.0f, 0.0f);
    // Here the name is taken as a layout file under IconLayoutFolder instead of a sprite.
    SCompoundSprite* layout = m_pTextureManager->LoadCompound(IconLayoutFolder, name, false);
    if (!layout)
        return nullptr;
    auto* icon = new CCompoundSprite(CVec2(0.0f, 0.0f), layout, m_pEventManager);
    icon->GetAnimation()->PlayLooping(true);
    return icon;
}

// What a press on the banner opens. Event offers and the two promotions go by the special shown.
// For the rest the specials in force at the moment of the press decide, in this order: a
// multiplier of 2 or more, a sale, the agent offer.
void CMainMenuScreen::OfferAction()
{
    if (IsEventOffer(m_ShownSpecialType))
    {
        // Asked again at the press, because the event can end while its banner is up.
        if (!IsEventOfferRunning(m_ShownSpecialType, m_pSystemPointers))
            SKY_LOG("The offer's event of special %d has ended; nothing opens", m_ShownSpecialType);
        else
            OpenThroughLoadingScreen(m_pScreenManager, m_pSystemPointers, "TrackSelectionScreen",
                                     MakeEventOfferData(m_ShownSpecialType), {});
        return;
    }
    if (m_ShownSpecialType == SiblingMenuPromotion)
    {
        SKY_LOG("The promoted game has no store page on this platform; nothing opens");
        return;
    }
    if (m_ShownSpecialType == SecondSiblingPromotion)
    {
        const auto* game = dynamic_cast<const CSkyrallyGame*>(m_pApp);
        const CGameServiceReactions* reactions = game ? game->GetServiceReactions() : nullptr;
        // Without the reactions there is no address to ask for, and the second half is not
        // evaluated; one log line covers both cases.
        if (!reactions || !CCore::OpenURL(reactions->GetSiblingGameURL()))
            SKY_LOG("The sibling game's address could not be opened");
        return;
    }
    CSpecialsManager& specials = *CSpecialsManager::GetInstance();
    // The fraction is cut off: 1.9 becomes 1 and goes on to the sale, while 2.5 becomes 2 and asks
    // the x2 question.
    const auto multiplier = static_cast<int32_t>(specials.GetModifier(CSpecialsManager::ZedezoMoneyModify));
    if (multiplier >= 2)
        OpenMultiplierBuyPopup(multiplier);
    else if (const std::optional<SSpecial> sale = specials.GetSpecial(SaleOffer);
             sale && specials.GetModifier(SaleOffer) > 0.0f)
        OfferSale(*sale);
    else if (specials.GetSpecial(ProAgentOffer))
        OpenMenuChild("SpecialAgentScreen", nullptr);
}

// A sale of a skin opens the premium store; any other sale, the zedezo-money shop.
void CMainMenuScreen::OfferSale(const SSpecial& sale)
{
    // Either list can be null, and the loop then passes over it.
    CProjectileSkinDataList* lists[] = {m_pSystemPointers ? m_pSystemPointers->m_pTowerSkins : nullptr,
                                        m_pSystemPointers ? m_pSystemPointers->m_pProjectileSkins : nullptr};
    for (const std::string& product : sale.ids)
        for (CProjectileSkinDataList* skins : lists)
            if (skins && !product.empty() && skins->GetInfo(product, false))
            {
                // One skin among the products, found in either list, is enough. The store opens
                // without a packet, so no particular skin is named to it.
                OpenMenuChild(UpgradeShopName, nullptr);
                return;
            }
    // Reached when none of the products is a known skin, which includes a sale without products.
    OpenZedezoMoneyShop(this, this, true);
}

// Asks the question with the texts for the multiplier and the state of the shop. It opens while
// the shop is closed too; the body and the last argument of the packet then differ.
void CMainMenuScreen::OpenMultiplierBuyPopup(int32_t multiplier)
{
    const bool open = IsShopAvailable();
    // Without the loaded texts this gives an empty string, and the popup opens all the same.
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    // A multiplier of exactly 2 has bodies of its own with nothing to fill in. Anything higher
    // goes through the pattern, so 3 is written into the general multiplier text.
    const std::string body = multiplier == 2
                                 ? text(open ? DoubleBodyOpen : DoubleBodyClosed)
                                 : StringHelper::FormatDataPattern(
                                       text(open ? MultiplierBodyOpen : MultiplierBodyClosed), multiplier);
    const SBuyPopupData question(this, true, multiplier == 2 ? DoubleTitle : MultiplierTitle,
                                 SBuyPopupData::ZedezoMoneyCurrency, "", nullptr, body, !open);
    OpenMenuChild("BuyPopup", &question);
}
