/*
 * Sells agents from a deck of cards built out of a JSON list. Init prepares the fonts and the
 * glow, then builds the deck, because the cards take both. A tap on a buy button only records a
 * pending operation; the next Process carries it out, paying first and then adding the agent to
 * the profile. Money and purchase events come back to the screen as an observer, to refresh the
 * amount and to remember that a tip is due at closing. The centred card is the one that can be
 * bought, flipped and lit by the single glow, which the screen owns and lends out.
 */
#include "Game/Screens/Shops/SpecialAgentScreen.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/Input.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/AgentItem.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "IAP/StoreInterface.h"
#include "Loc/Loc.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
constexpr const char* AgentShopLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* AgentShopGlowFolder = "Assets/JSON/ScreenDefinitions/MapSelectScreen/";
constexpr const char* AgentShopGlowFile = "unlock_rotating_glow_compoundsprite.json";
constexpr const char* AgentShopMeasureCard = "wooden_card_w_med_parch.json";
constexpr const char* AgentShopCardBack = "wooden_card_w_hidden_parch.json";
constexpr const char* AgentShopHelpPicture = "special_agent_lineup.json";
constexpr const char* AgentShopHelpFont = "oetztype_44";
constexpr const char* AgentShopBuyIcon = "zedezo_money_icon_small_shared";
constexpr float AgentShopBuyIconX = 65.0f;
constexpr float AgentShopHelpPictureY = 130.0f;
constexpr float AgentShopHelpPictureScale = 0.95f;
} // namespace

CSpecialAgentScreen::CSpecialAgentScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
}

// Defined here because the unique_ptr members need the complete types of the money button and the
// glow to delete them.
CSpecialAgentScreen::~CSpecialAgentScreen() = default;

// One value shared by every instance, so it outlives the popup. Zero doubles as "not found yet"; a
// starter at index 3 is stored as -3.
float& CSpecialAgentScreen::StarterPosition()
{
    static float position = 0.0f;
    return position;
}

void CSpecialAgentScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    // Init and AddAgentCard look up sprites and fonts by these same names, so a sheet or font
    // newly used there belongs in these lists too.
    for (const char* sheet : {"shared_sheet", "newshared", "special_agent_hut", AvatarSheet, "map_select"})
        StartUsingAsset(CAssetBag::Texture, sheet);
    for (const char* font : {CardFont, CardStrokeFont})
        StartUsingAsset(CAssetBag::Font, font);
}

// The order matters towards the end: CreateAgents hands the card fonts to each card and may lend
// the glow to the first centred one, so both have to exist before it runs.
void CSpecialAgentScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_bProcessLayers = true;
    m_bInputToLayers = true;
    if (m_pFontManager)
    {
        m_pCardFont = m_pFontManager->GetFont(CardFont);
        m_pCardStrokeFont = m_pFontManager->GetFont(CardStrokeFont);
    }
    CObserver<CZedezoMoneyUpdated>::Subscribe(m_pEventManager);
    CObserver<CTowerPurchaseAgentEvent>::Subscribe(m_pEventManager);
    if (CGameScreen* game = FindRunningGameScreen(m_pSystemPointers))
        game->SetPopupOpen();
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // Process repeats this test and opens the help while the popup is in its waiting state.
    m_bStartWaiting = profile && !profile->HasViewedScreenHelp(ScreenName);
    SetForegroundCornerSprite("newshared", "newshared_vines", CornerTopLeft, 1, 1, 0);
    SetForegroundCornerSprite("newshared", "newshared_vines", CornerTopRight, 1, 1, 1);
    SetForegroundCornerSprite("special_agent_hut", "front_desk", CornerBottomLeft, 1, 1, 0);
    SetForegroundCornerSprite("special_agent_hut", "front_desk", CornerBottomRight, 1, 1, 1);
    CreateTitleFromLoc(TitleText);
    CreateCloseButton("");
    SCompoundSprite* glow =
        m_pTextureManager ? m_pTextureManager->LoadCompound(AgentShopGlowFolder, AgentShopGlowFile, false) : nullptr;
    if (!glow)
        SKY_LOG("The agent shop's glow %s%s is missing", AgentShopGlowFolder, AgentShopGlowFile);
    // Built even when the compound is missing, so m_pGlow is set from here on and the cards can
    // still be given it.
    m_pGlow = std::make_unique<CCompoundSprite>(CVec2(0.0f, 0.0f), glow, nullptr);
    if (CAnimationSystem* animation = m_pGlow->GetAnimation())
        animation->SetTime(0.0f, true);
    m_pGlow->SetVisible(true);
    // Without a packet of this type the flags stay as they are and the screens beneath are not
    // covered.
    if (const auto* packet = dynamic_cast<const SSpecialAgentScreenData*>(data); packet && packet->coverBeneath)
        SetFlags(GetFlags() | FLAG_HIDE_BENEATH | FLAG_HOLD_INPUT);
    const bool shop = m_pStore && m_pStore->m_bShopAvailable;
    // The screen holds this button itself, so Process, ProcessInput, Draw and ScreenResized each
    // have to pass their call on to it.
    m_pZedezoMoneyButton.reset(CreateZedezoMoneyButton(this, shop, ZedezoMoneyName, true));
    CreateAgents();
    m_pInfoButton = CreateHelpButton(this, InfoName);
    if (m_pInfoButton)
        m_pInfoButton->SetDisabled(false);
}

// Falls back to DefaultStarterAgent unless the settings are an object whose "starterAgent" is a
// string; a number or a missing entry counts as absent.
std::string CSpecialAgentScreen::ReadStarterAgent()
{
    const json_spirit::mValue settings = WMSKUSettings::GetInstance()->GetValue("settings", true);
    std::string starter = DefaultStarterAgent;
    if (settings.type() != json_spirit::obj_type)
        return starter;
    const auto found = settings.get_obj().find("starterAgent");
    if (found != settings.get_obj().end() && found->second.type() == json_spirit::str_type)
        starter = found->second.get_str();
    return starter;
}

bool CSpecialAgentScreen::IsProShown(uint64_t towerType) const
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // The comparison is strict: a modifier of 0.5 leaves the base card, 1.0 shows the Pro card.
    // Without a profile only the special can bring the Pro card up.
    return (profile && profile->HasMaxTowerXP(towerType)) ||
           CSpecialsManager::GetInstance()->GetModifier(ProAgentSpecial) > ProAgentModifier;
}

// Builds the deck, fills it from the shop file in list order and moves it to the starter's card.
// The list index is passed on to each card and also gives the starter position, so the order in
// the file decides both.
void CSpecialAgentScreen::CreateAgents()
{
    if (m_pGlow)
        m_pGlow->SetParent(nullptr);
    m_pDeck = CDeck::MakeScreenWide(m_pSystemPointers, AgentShopLayoutFolder, AgentShopMeasureCard);
    m_pDeck->AddDelegate(this);
    AddObject(m_pDeck, nullptr, true, 1);
    m_pDeck->CreateArrowButtons(this);

    const std::string starter = ReadStarterAgent();
    CJSONWrapper json(m_pFileIO);
    const json_spirit::mObject file = json.ReadObject(ShopFile, false);
    // A returned text is only logged; the deck goes on with the cards added so far.
    if (const std::optional<std::string> stop = ForEachListedObject(
            file, "Agents", [this, &starter](const json_spirit::mObject& agent, size_t index)
            { AddAgentCard(agent, static_cast<int32_t>(index), starter); }))
        SKY_LOG("%s: the agents read before stay: %s", ShopFile, stop->c_str());
    m_pDeck->SetScrollPosition(StarterPosition());
    // Called by hand so that the opening card gets its buttons, glow and viewed mark just like a
    // card the player scrolls to.
    CentredItemChanged(m_pDeck, m_pDeck->GetCentredIndex());
    m_pDeck->LayoutItems();
}

// Turns one list entry into a card. Both throws come before the first allocation, so an unknown
// tower name leaves no half-made card behind.
void CSpecialAgentScreen::AddAgentCard(const json_spirit::mObject& element, int32_t index,
                                       const std::string& starter)
{
    JSON_PropertyReader reader;
    reader.PropertyObject = &element;
    std::string typeName;
    uint32_t cost = 0;
    reader.Read(typeName, "Type");
    reader.Read(cost, "Cost");
    uint64_t type = BitOfName(TowerType::Names, typeName);
    if (type == 0)
        throw std::runtime_error("the agent '" + typeName + "' is no tower type");
    // The base type's name is compared, so the starter is found even when its Pro card is shown.
    // Positions go negative with the index: the third agent, index 2, gives -2. Once a non-zero
    // position is stored, later openings keep it until ResetStarterPosition.
    if (StarterPosition() == 0.0f && typeName == starter)
        StarterPosition() = -static_cast<float>(index);
    const bool pro = IsProShown(type);
    json_spirit::mObject proObject;
    JSON_PropertyReader look;
    // Name, pictures and offset come through this second reader, which points at the entry itself
    // or at its "Pro" object. The cost was read from the entry, so a Pro card has the same price.
    // proObject must live as long as this reader, which only holds its address.
    look.PropertyObject = &element;
    if (pro)
    {
        reader.Read(proObject, "Pro");
        look.PropertyObject = &proObject;
        std::string proName;
        look.Read(proName, "Type");
        // From here on the Pro type replaces the base type, so the card's name, description, count
        // and later purchase all concern the Pro agent.
        type = BitOfName(TowerType::Names, proName);
        if (type == 0)
            throw std::runtime_error("the Pro agent '" + proName + "' is no tower type");
    }
    std::string avatar;
    std::string icon;
    float offset = 0.0f;
    look.Read(avatar, "Avatar");
    look.Read(icon, "Icon");
    // Set only after the two pictures, so "Offset" alone may be missing, in which case it stays 0.
    look.Optional = true;
    look.Read(offset, "Offset");

    CTowerFactory* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    auto* picture = new CSprite(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(AvatarSheet, avatar) : nullptr,
                                false, offset, 0.0f);
    SCompoundSprite* back =
        m_pTextureManager ? m_pTextureManager->LoadCompound(AgentShopLayoutFolder, AgentShopCardBack, false) : nullptr;
    if (!back)
        SKY_LOG("The agent card's back %s%s is missing", AgentShopLayoutFolder, AgentShopCardBack);
    auto* card = new CAgentItem(picture, type, towers ? towers->GetTowerName(type) : typeName, cost, m_pCardFont,
                                new CCompoundSprite(CVec2(0.0f, 0.0f), back, nullptr), m_pSystemPointers, this,
                                index, icon, m_pCardStrokeFont);
    card->SetCount(profile ? static_cast<int32_t>(profile->GetTowerInventoryCount(type)) : 0, true);
    card->SetDescription(towers ? towers->GetTowerDescription(type) : std::string(), 0.0f,
                         pro ? ProDescriptionOffset : 0.0f);
    card->SetCardButtonIcon(
        m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr("shared_sheet", AgentShopBuyIcon) : nullptr,
        AgentShopBuyIconX, 0.0f);
    m_pDeck->AddItem(card);
    // Experience progress is put on base cards only.
    if (!pro && profile)
    {
        const CPlayerProfileV1::STowerXPProgress progress = profile->GetTowerXPProgress(type);
        card->SetXP(progress.xp, progress.threshold);
    }
    card->SetPro(pro);
}

// Takes the screen down in a fixed order: first the events, then the objects the screen owns
// itself, then the base class with its layers. The raw pointers to the deck and the info button
// are cleared after that, because those objects belong to the main layer.
void CSpecialAgentScreen::Uninit()
{
    CObserver<CZedezoMoneyUpdated>::Unsubscribe(m_pEventManager);
    CObserver<CTowerPurchaseAgentEvent>::Unsubscribe(m_pEventManager);
    if (m_pZedezoMoneyButton)
        m_pZedezoMoneyButton->DestroyChildren();
    m_pZedezoMoneyButton.reset();
    // The glow is not the deck's to delete.
    if (m_pGlow)
        m_pGlow->SetParent(nullptr);
    CPopupScreenBase::Uninit();
    m_pDeck = nullptr;
    m_pInfoButton = nullptr;
    if (CGameScreen* game = FindRunningGameScreen(m_pSystemPointers))
        game->RestoreMusicVolume();
    // The flag was set by the purchase event's handler. However many agents were bought, one tip
    // is sent, and clearing the flag keeps it from being sent again.
    if (m_bBought && m_pEventManager)
        m_pEventManager->SendEvent(new CTipPopupEvent(AgentTip));
    m_bBought = false;
}

// Null without a deck, or when the card there is not a CAgentItem; callers have to check.
CAgentItem* CSpecialAgentScreen::GetAgent(int32_t index) const
{
    return m_pDeck ? dynamic_cast<CAgentItem*>(m_pDeck->GetCard(index)) : nullptr;
}

int32_t CSpecialAgentScreen::GetAgentCount() const
{
    return m_pDeck ? m_pDeck->GetItemCount() : 0;
}

CAgentItem* CSpecialAgentScreen::GetCentredAgent() const
{
    return m_pDeck ? dynamic_cast<CAgentItem*>(m_pDeck->GetCentredCard()) : nullptr;
}

bool CSpecialAgentScreen::CanAffordAgent() const
{
    const CAgentItem* agent = GetCentredAgent();
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // Having exactly the price is enough: 300 money buys an agent that costs 300.
    return agent && profile && profile->ZedezoMoney >= agent->GetCost();
}

// The buttons hidden here come back in ChildScreenClosed.
void CSpecialAgentScreen::OpenZedezoMoneyShopOverButtons()
{
    HideAllButtons(nullptr);
    OpenZedezoMoneyShop(this, this, false);
}

// The deck sees each button event, while the screen itself acts on taps alone. Buying is not done
// here: the press sets m_CloseOperation and Process acts on it, so several presses before the next
// Process still make one purchase.
void CSpecialAgentScreen::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    if (m_pDeck)
        m_pDeck->HandleButtonPressed(button, callback);
    if (callback.event != BUTTON_EVENT_TAPPED)
        return;
    const std::string& name = button->GetName();
    if (button == m_pCloseButton)
        ClosePopup();
    else if (CCardUpgrades::IsBuyPress(name))
    {
        // Makes ItemTapped ignore the next tap on the centred card, so that pressing the buy
        // button does not also flip it.
        if (!m_bButtonsHidden)
            m_bTouched = true;
        // Too little money opens the money shop instead and leaves no purchase pending.
        if (CanAffordAgent())
            m_CloseOperation = ClosePurchase;
        else
            OpenZedezoMoneyShopOverButtons();
    }
    else if (name == InfoName)
    {
        HideAllButtons(nullptr);
        ShowHelp();
    }
    else if (name == "ConfirmNo" || name == "BuyNo")
        m_CloseOperation = CloseCancelled;
    else if (name == ZedezoMoneyName && m_pStore && m_pStore->m_bShopAvailable)
        OpenZedezoMoneyShopOverButtons();
    else if (name == CCardUpgrades::InfoButtonName || name == CCardUpgrades::BackButtonName)
        FlipCentredCard();
}

// Buys the centred agent. Affordability is checked again because time passes between the press and
// this call, and the centred card or the money may have changed meanwhile.
void CSpecialAgentScreen::PurchaseAgent()
{
    CAgentItem* agent = GetCentredAgent();
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!agent || !profile || !CanAffordAgent())
        return;
    CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    // The spend and the analytics event get the English name whatever language the player uses.
    // Without the localisation the name's key is used, and without the factory an empty string.
    std::string englishName = towers ? towers->GetTowerNameKey(agent->GetTowerType()) : std::string();
    if (m_pLoc && !englishName.empty())
        englishName = m_pLoc->GetText(englishName, m_pLoc->GetLanguage("en", true));
    // Paid first: an agent the spend refused is never handed out.
    if (!profile->SpendZedezoMoney(agent->GetCost(), englishName, "in_frontend"))
    {
        SKY_LOG("The agent %s could not be paid for; nothing was added", englishName);
        return;
    }
    profile->AddToTowerInventory(agent->GetTowerType());
    // Saved after both the payment and the new agent are in the profile, so that the two are
    // stored together.
    SavePlayerProfileOf(m_pSystemPointers);
    RefreshZedezoMoney(true);
    agent->SetCount(static_cast<int32_t>(profile->GetTowerInventoryCount(agent->GetTowerType())), false);
    C_GameSFXManager::GetInstance()->PlayCue(BuyCue);
    // The screen observes this event too: its handler sets m_bBought, which Uninit turns into the
    // tip.
    if (m_pEventManager)
        m_pEventManager->SendEvent(new CTowerPurchaseAgentEvent(nullptr, agent->GetTowerType(), false));
    SAnalyticsEvent event("Purchase Agent");
    event.AddParameter("Agent", englishName);
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, 2);
}

// Writes the profile's money on the corner button and, when post is set, tells the other
// observers. With a comma as separator, 1250 reads "$1,250".
void CSpecialAgentScreen::RefreshZedezoMoney(bool post)
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    if (m_pZedezoMoneyButton)
        m_pZedezoMoneyButton->SetAmountText(
            "$" + StringHelper::FormatNumberWithSeparator(profile->ZedezoMoney, ThousandsSeparator()));
    if (post && m_pEventManager)
        m_pEventManager->SendEvent(new CZedezoMoneyUpdated(profile->ZedezoMoney));
}

// Opens the help box with the agents' picture. The money button's add symbol is hidden meanwhile
// and ChildScreenClosed shows it again.
void CSpecialAgentScreen::ShowHelp()
{
    if (m_pZedezoMoneyButton)
        m_pZedezoMoneyButton->SetAddSymbolVisible(false);
    SCompoundSprite* lineup =
        m_pTextureManager ? m_pTextureManager->LoadCompound(AgentShopLayoutFolder, AgentShopHelpPicture, false)
                          : nullptr;
    if (!lineup)
        SKY_LOG("The agent help's picture %s%s is missing", AgentShopLayoutFolder, AgentShopHelpPicture);
    auto* picture = new CCompoundSprite(CVec2(0.0f, AgentShopHelpPictureY), lineup, nullptr);
    picture->SetUniformScale(AgentShopHelpPictureScale, false);
    picture->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_BOTTOM);
    SInfoBoxPopUpData help;
    help.titleLocId = HelpTitleText;
    help.textLocId = HelpText;
    help.fontName = AgentShopHelpFont;
    help.ExtraIcon = picture;
    // Once the box has opened, the picture is left to it. If it does not open, the picture still
    // belongs to this function and is deleted here, children first.
    if (!OpenInGamePopup(this, m_ScreenTable, "InfoBoxPopUp", m_pSystemPointers, &help))
    {
        picture->DestroyChildren();
        delete picture;
    }
    if (m_pInput)
        m_pInput->Reset();
}

void CSpecialAgentScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (m_iState == POPUP_WAITING_TO_OPEN && profile && !profile->HasViewedScreenHelp(ScreenName))
    {
        // Marked as viewed before the help opens, so the test above fails on the next frame and
        // the help comes up by itself only once.
        profile->SetViewedScreenHelp(ScreenName);
        SavePlayerProfileOf(m_pSystemPointers);
        ShowHelp();
    }
    if (m_pZedezoMoneyButton)
        m_pZedezoMoneyButton->Process(time);
    // Carries out what ButtonPressed recorded. A cancelled operation needs no work, and the value
    // is reset below in each case so that nothing runs twice.
    switch (m_CloseOperation)
    {
    case CloseNone:
    case CloseCancelled:
        break;
    case ClosePurchase:
        PurchaseAgent();
        break;
    default:
        SKY_LOG("Unhandled close operation: %d.", m_CloseOperation);
        break;
    }
    m_CloseOperation = CloseNone;
    CAgentItem* centred = GetCentredAgent();
    // The glow is advanced only while the centred card is the one holding it.
    if (centred && m_pGlow && centred->GetGlow() == m_pGlow.get())
    {
        m_pGlow->Process(time);
        const float distance = std::fabs(m_pDeck->GetX() - centred->GetX());
        // Full strength with the card at the deck's position, then linear: 15 points away gives 1
        // - 15 / 60 = 0.75, and from 60 points on the glow is invisible.
        m_pGlow->SetAlphaRecursive(1.0f - std::clamp(distance / GlowFadeDistance, 0.0f, 1.0f), AllCorners);
    }
}

void CSpecialAgentScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    // The money button takes input only while the popup stands still, not while it opens or
    // closes.
    if (m_iState != POPUP_STATIC)
        return;
    if (m_pZedezoMoneyButton)
        m_pZedezoMoneyButton->ProcessInput();
}

void CSpecialAgentScreen::Draw()
{
    // The layers are drawn first, so the money button ends up on top of them.
    CPopupScreenBase::Draw();
    if (m_pZedezoMoneyButton)
        m_pZedezoMoneyButton->Draw(true);
}

// Keeps at most the centred card's buttons enabled: the whole deck is disabled first, then this
// one card is enabled again if the deck is visible and not animating. A new agent also receives
// the glow and is recorded as viewed.
void CSpecialAgentScreen::CentredItemChanged(CDynamicScroller* scroller, int32_t index)
{
    if (scroller != m_pDeck || index < 0)
        return;
    m_pDeck->SetCardButtonsDisabled(true);
    CAgentItem* agent = GetAgent(index);
    if (!agent)
        return;
    if (m_pDeck->IsVisible() && !m_pDeck->IsAnimating())
        agent->SetButtonsDisabled(false);
    if (!agent->IsNew() || !m_pGlow)
        return;
    agent->SetGlow(m_pGlow.get());
    if (CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr)
        profile->SetViewedAgent(agent->GetTowerType());
}

// A touch that lands while the deck is still moving is meant for the scrolling. The mark tells
// ItemTapped not to flip the card for it.
void CSpecialAgentScreen::ItemTouched(CDynamicScroller* scroller, int32_t index)
{
    if (scroller == m_pDeck && (m_pDeck->IsScrollAnimationRunning() || m_pDeck->IsPaging()))
        m_bTouched = true;
}

void CSpecialAgentScreen::ItemTapped(CDynamicScroller* scroller, int32_t index)
{
    if (scroller != m_pDeck)
        return;
    CAgentItem* agent = GetAgent(index);
    if (!agent || agent != GetCentredAgent() || agent->IsBusy())
        return;
    // Uses up the mark set by ItemTouched or by a buy press: this tap does nothing, and the next
    // one flips the card.
    if (m_bTouched)
    {
        m_bTouched = false;
        return;
    }
    m_pDeck->StopScrollTransition();
    FlipCentredCard();
}

void CSpecialAgentScreen::FlipCentredCard()
{
    if (CAgentItem* agent = GetCentredAgent())
        agent->Flip();
}

void CSpecialAgentScreen::HandleEvent(CZedezoMoneyUpdated* /*event*/)
{
    // Must not post: the event sent would arrive here again and the refresh would never end.
    RefreshZedezoMoney(false);
}

void CSpecialAgentScreen::HandleEvent(CTowerPurchaseAgentEvent* /*event*/)
{
    m_bBought = true;
}

void CSpecialAgentScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    // A child that is merely hidden changes nothing; the buttons return only when it has really
    // closed.
    if (hidden)
        return;
    ShowAllButtons();
    if (m_pZedezoMoneyButton)
        m_pZedezoMoneyButton->SetAddSymbolVisible(true);
}

void CSpecialAgentScreen::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    const CBaseScreen* holder = GetParent();
    // Back closes the shop only when it stands still with its buttons showing, no child is open
    // over it and the parent has no loading screen up.
    if (m_iState == POPUP_STATIC && !m_bButtonsHidden && !HasOpenChildScreen() &&
        !(holder && holder->FindChildScreen("LoadingScreen")))
        ClosePopup();
}

void CSpecialAgentScreen::ScreenResized()
{
    if (m_pDeck)
        m_pDeck->ScreenSizeChanged();
    if (m_pZedezoMoneyButton)
        m_pZedezoMoneyButton->CalculatePosition();
    CPopupScreenBase::ScreenResized();
}

// Maps a name to the centre of a button on screen. An agent's name matches only while its card is
// centred, and a Pro card answers to its Pro type's name. When the target is missing or invisible,
// the result is false and point is left unchanged.
bool CSpecialAgentScreen::FindTouchTarget(const std::string& name, CVec2& point) const
{
    CSpriteButton* target = nullptr;
    if (name == ZedezoMoneyName)
        target = m_pZedezoMoneyButton.get();
    else if (name == InfoName)
        target = m_pInfoButton;
    else if (name == "Close")
        target = m_pCloseButton;
    else if (const CAgentItem* centred = GetCentredAgent();
             centred && (name == CCardUpgrades::CardButtonName || BitOfName(TowerType::Names, name) ==
                                                                      centred->GetTowerType()))
        target = centred->GetCardButton();
    if (!target || !target->IsVisible())
        return false;
    const CVec3 world = target->GetWorldPosition();
    point = CVec2(world.x, world.y);
    return true;
}
