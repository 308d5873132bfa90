/*
 * Rotates news pictures on a building and keeps a badge with the number of items still unseen.
 * ProcessNews drives it with one timer: above zero a picture stands, crossing zero brings in the
 * next item, and below zero the new picture fades in over the old one until the timer is reset.
 * m_PendingItems works as a ring whose front is next; ShowNextItem moves each item it takes to the
 * back. News from the feed waits in m_IncomingItems until ProcessNews can put it at the front
 * between blends. Each picture is held with its record, which must outlive the sprite made from
 * it.
 */
#include "Game/Screens/MainMenu/NewsBuilding.h"

#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/NotificationDot.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Render/RenderSystem.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>

namespace
{
constexpr int32_t SaleSpecial = 113;
constexpr CVec2 BadgePosition(73.0f, -88.0f);
constexpr CVec2 FullSizeImagePosition(-6.0f, -63.0f);
constexpr CVec2 HalfSizeImagePosition(-3.5f, -36.5f);
constexpr float HalfSizeImageScale = 0.5f;
// The middle of the screen, where a full-size building rotates its news.
constexpr float CentreStart = 0.4f;
constexpr float CentreEnd = 0.6f;
} // namespace

// Starts with all the feed's items if event news is already there; otherwise it starts with the
// local items and listens for the rest. Without a feed the rotation is empty and nothing is shown.
CNewsBuilding::CNewsBuilding(CInput* input, const std::string& name, bool fullSize,
                             SCompoundSprite* definition, CGameSystemPointers* pointers)
    : CCompoundSpriteButton(input, name, definition, false, 0.0f, 0.0f), m_pSystemPointers(pointers),
      m_pNewsFeed(pointers ? pointers->m_pNewsFeed : nullptr), m_pLoc(pointers ? pointers->m_pLoc : nullptr),
      m_bFullSize(fullSize)
{
    if (m_pNewsFeed && m_pNewsFeed->IsEventNewsAvailable() && m_pNewsFeed->GetEventItemCount() > 0)
        m_PendingItems = m_pNewsFeed->GetAllItems();
    else if (m_pNewsFeed)
    {
        m_bWaitingForNews = true;
        m_PendingItems = m_pNewsFeed->GetLocalItems();
        m_pNewsFeed->AddListener(this);
    }
    ShowNextItem();
    // The first picture stands at once.
    SetImageAlpha(m_pNewImage, 1.0f);

    std::shared_ptr<CFont> font =
        pointers && pointers->m_pFontManager ? pointers->m_pFontManager->GetFont(BadgeFont) : nullptr;
    CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
    if (!font || !textures)
    {
        // The building works on without a badge; UpdateBadge still keeps the count and skips the
        // drawing part.
        SKY_LOG("!!! %s used on newsbuilding notification is missing", BadgeFont);
        return;
    }
    m_pBadge = new CNotificationDot(0, textures,
                                    textures->GetSpriteInfoPtr("shared_sheet", "notification_icon_shared"),
                                    font, BadgePosition.x, BadgePosition.y);
    // The badge first appears at the first change of picture, because ShowNextItem had no earlier
    // item to count when it was called above.
    m_pBadge->SetVisible(false);
    AddChild(m_pBadge);
}

CNewsBuilding::~CNewsBuilding()
{
    // The feed was given this object as a listener, so it must let go before the object is gone.
    if (m_pNewsFeed)
    {
        m_pNewsFeed->RemoveListener(this);
        m_pNewsFeed->UnloadImages();
    }
    // Still children when the building goes on its own rather than with its tree.
    delete m_pBadge;
    delete m_pNewImage;
    delete m_pOldImage;
}

// Once the tree has taken over the children, the destructor must not delete them again. With the
// pointers null, its deletes do nothing.
void CNewsBuilding::PreDestroyChildren()
{
    CCompoundSpriteButton::PreDestroyChildren();
    // The tree deletes them.
    m_pBadge = nullptr;
    m_pNewImage = nullptr;
    m_pOldImage = nullptr;
}

void CNewsBuilding::SetImageAlpha(CSprite* image, float alpha)
{
    if (image)
        image->SetColour(1.0f, 1.0f, 1.0f, alpha, CColouredQuad::AllCorners);
}

// Used for the timer as well as for drawing: a picture still loading is neither drawn nor timed.
bool CNewsBuilding::IsTextureReady(const std::shared_ptr<SNewsImage>& record)
{
    return record && record->texture && record->texture->m_loadState == TEXTURE_STATE_READY;
}

// One non-empty id of the sale found in either skin list is enough. No running sale or no system
// pointers means false.
bool CNewsBuilding::IsSaleOfKnownSkin() const
{
    const std::optional<SSpecial> sale = CSpecialsManager::GetInstance()->GetSpecial(SaleSpecial);
    if (!sale || !m_pSystemPointers)
        return false;
    for (CProjectileSkinDataList* skins :
         {m_pSystemPointers->m_pTowerSkins, m_pSystemPointers->m_pProjectileSkins})
        if (skins)
            for (const std::string& id : sale->ids)
                if (!id.empty() && skins->GetInfo(id, false))
                    return true;
    return false;
}

// Only an event item, with both an id and a type, that leads to the premium store depends on the
// sale. An item missing either one passes whatever its address.
bool CNewsBuilding::IsShowable(const SNewsItem& item) const
{
    const bool eventItem = !item.eventId.empty() && !item.eventType.empty();
    return !eventItem || item.targetUrl != UpgradeShopAddress || IsSaleOfKnownSkin();
}

// Does nothing while m_pNewImage is set, so ProcessNews must first move that picture to the old
// slot. The badge is updated for the item that is leaving, before the next one is chosen.
void CNewsBuilding::ShowNextItem()
{
    UpdateBadge(m_pCurrentItem);
    if (m_pNewImage || m_PendingItems.empty())
        return;
    // Each try moves the front item to the back, so the size stays the same and every item is
    // tried at most once. With A, B, C and only B showable, A and B move back, B is shown and the
    // order becomes C, A, B.
    for (size_t tried = 0; tried < m_PendingItems.size(); ++tried)
    {
        std::shared_ptr<SNewsItem> front = m_PendingItems.front();
        m_PendingItems.erase(m_PendingItems.begin());
        m_PendingItems.push_back(front);
        m_pCurrentItem = front;
        if (IsShowable(*front))
        {
            MakeNewImage(*front);
            return;
        }
    }
}

void CNewsBuilding::MakeNewImage(const SNewsItem& item)
{
    if (item.images.empty() || !item.images.front() || !item.images.front()->spriteInfo)
        return;
    m_pNewRecord = item.images.front();
    if (m_pNewRecord->texture)
        RenderSystem::LoadTexture(m_pNewRecord->texture->m_name);
    const CVec2 at = m_bFullSize ? FullSizeImagePosition : HalfSizeImagePosition;
    m_pNewImage = new CSprite(m_pNewRecord->spriteInfo.get(), false, at.x, at.y);
    if (!m_bFullSize)
        m_pNewImage->SetScale(HalfSizeImageScale, HalfSizeImageScale);
    // A new picture starts invisible; the blend raises it, or the caller sets it to full when
    // there is nothing to blend from.
    SetImageAlpha(m_pNewImage, 0.0f);
    AddChild(m_pNewImage);
}

void CNewsBuilding::DeleteImage(CSprite*& image, std::shared_ptr<SNewsImage>& record)
{
    if (!image)
        return;
    if (record && record->texture)
        RenderSystem::UnloadTexture(record->texture->m_name);
    // The sprite goes before the record, because it was built on a bare pointer to the sprite info
    // the record owns.
    delete std::exchange(image, nullptr);
    record.reset();
}

void CNewsBuilding::UpdateBadge(const std::shared_ptr<SNewsItem>& item)
{
    if (!item)
        return;
    m_ShownItems.push_back(item);
    m_ShownItems.erase(std::unique(m_ShownItems.begin(), m_ShownItems.end()), m_ShownItems.end());
    // The count covers items in the rotation that have not yet been on show. With A, B and C, the
    // change from A to B still counts B and gives 2, the next change gives 1, and the one after
    // that hides the badge.
    m_UnseenCount = static_cast<int32_t>(std::count_if(
        m_PendingItems.begin(), m_PendingItems.end(),
        [this](const std::shared_ptr<SNewsItem>& pending)
        { return std::find(m_ShownItems.begin(), m_ShownItems.end(), pending) == m_ShownItems.end(); }));
    if (!m_pBadge)
        return;
    m_pBadge->SetVisible(m_UnseenCount >= 1);
    if (m_UnseenCount >= 1)
        m_pBadge->SetCount(m_UnseenCount);
}

// On a screen 1000 wide the building is centred while its x lies between 400 and 600, both ends
// excluded.
bool CNewsBuilding::IsCentred() const
{
    const float width = static_cast<float>(CScreenInfo::GetInstance()->width);
    const float x = GetAbsolutePosition().x;
    return x > CentreStart * width && x < CentreEnd * width;
}

void CNewsBuilding::ProcessNews(float dt)
{
    // A single item never rotates. A negative timer means a blend is under way, and it runs to its
    // end even if a full-size building has left the middle.
    const bool advances = m_PendingItems.size() > 1 && (IsCentred() || !m_bFullSize || m_fTimer < 0.0f);
    if (advances && IsTextureReady(m_pNewRecord))
    {
        const float old = m_fTimer;
        m_fTimer -= dt;
        // This frame carries the timer past zero: 0.01 less a step of 0.016 gives -0.006. The
        // current picture becomes the old one, which empties the new slot for ShowNextItem.
        if (old >= 0.0f && m_fTimer <= 0.0f)
        {
            DeleteImage(m_pOldImage, m_pOldRecord);
            m_pOldImage = std::exchange(m_pNewImage, nullptr);
            m_pOldRecord = std::move(m_pNewRecord);
            ShowNextItem();
        }
        else if (m_fTimer < 0.0f)
        {
            // Half-way through the blend the timer is -0.125, which gives an alpha of 0.5.
            SetImageAlpha(m_pNewImage, -m_fTimer / BlendSeconds);
            if (m_fTimer < -BlendSeconds)
            {
                DeleteImage(m_pOldImage, m_pOldRecord);
                // The last step can go past the end of the blend, so the alpha is set to exactly 1
                // here.
                SetImageAlpha(m_pNewImage, 1.0f);
                m_fTimer = ShowSeconds;
            }
        }
    }
    // New items join only while the timer is above zero, never during a blend. They go in front in
    // their own order: X, Y before B, A gives X, Y, B, A, so X is next.
    if (m_fTimer > 0.0f && !m_IncomingItems.empty())
    {
        m_PendingItems.insert(m_PendingItems.begin(), m_IncomingItems.begin(), m_IncomingItems.end());
        m_IncomingItems.clear();
    }
    // With nothing on show (no item at first, or none that could be shown) the next showable
    // item stands at once: the rotation itself only moves on from a picture.
    if (m_fTimer > 0.0f && !m_pNewImage && !m_pOldImage && !m_PendingItems.empty())
    {
        ShowNextItem();
        SetImageAlpha(m_pNewImage, 1.0f);
    }
}

void CNewsBuilding::Process(const GameTime& time)
{
    CCompoundSpriteButton::Process(time);
    ProcessNews(time.deltaSeconds);
}

void CNewsBuilding::ProcessRecursive(const GameTime& time)
{
    CCompoundSpriteButton::ProcessRecursive(time);
    ProcessNews(time.deltaSeconds);
}

// The pictures are hidden while the base class draws, or it could draw them as children before
// their textures are ready. Their own visibility is put back before they are drawn here on top of
// the building.
void CNewsBuilding::Draw(bool drawChildren)
{
    const bool oldShown = m_pOldImage && m_pOldImage->IsVisible();
    const bool newShown = m_pNewImage && m_pNewImage->IsVisible();
    for (CSprite* image : {m_pOldImage, m_pNewImage})
        if (image)
            image->SetVisible(false);
    CCompoundSpriteButton::Draw(drawChildren);
    if (m_pOldImage)
        m_pOldImage->SetVisible(oldShown);
    if (m_pNewImage)
        m_pNewImage->SetVisible(newShown);
    if (oldShown && IsTextureReady(m_pOldRecord))
        m_pOldImage->Draw(true);
    if (newShown && IsTextureReady(m_pNewRecord))
        m_pNewImage->Draw(true);
}

void CNewsBuilding::NewsReceived()
{
    if (!m_pNewsFeed)
        return;
    // The items are only stored here; ProcessNews adds them to the rotation at a moment that suits
    // the blend.
    m_IncomingItems = m_pNewsFeed->GetNewEventItems();
    m_pNewsFeed->RemoveListener(this);
    m_bWaitingForNews = false;
}

// Text containing the local feed prefix is used whole as a key; other text comes back unchanged,
// as does all text when there is no localiser.
std::string CNewsBuilding::Localised(const std::string& text) const
{
    return m_pLoc && text.find(LocalFeedTextPrefix) != std::string::npos ? m_pLoc->GetText(text) : text;
}

std::unique_ptr<CMoreGamesData> CNewsBuilding::CreateMoreGamesData() const
{
    if (!m_pCurrentItem)
        return nullptr;
    const SNewsItem& item = *m_pCurrentItem;
    std::string text = Localised(item.content);
    // The longer text replaces the content only for local feed items, in the default language, and
    // when it exists: LOC_LOCAL_FEED_A would look for LOC_LOCAL_FEED_A_long. Otherwise the normal
    // text stays.
    const std::string longId = item.content + "_long";
    if (m_pLoc && item.content.find(LocalFeedTextPrefix) != std::string::npos &&
        m_pLoc->GetCurrentLanguageCode() == CLoc::DefaultLanguageCode && m_pLoc->HasText(longId))
        text = m_pLoc->GetText(longId);
    return std::make_unique<CMoreGamesData>(Localised(item.title), text, Localised(item.targetUrl),
                                            item.appId, item.imageContent);
}

bool CNewsBuilding::HasEventData() const
{
    return m_pCurrentItem && !m_pCurrentItem->eventId.empty() && !m_pCurrentItem->eventType.empty();
}

// With no current item this and GetEventID return an empty string, so callers need no check of
// their own.
std::string CNewsBuilding::GetEventType() const
{
    return m_pCurrentItem ? m_pCurrentItem->eventType : std::string();
}

std::string CNewsBuilding::GetEventID() const
{
    return m_pCurrentItem ? m_pCurrentItem->eventId : std::string();
}
