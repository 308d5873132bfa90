#pragma once

#include "Graphics/Objects/Sprite.h"

#include <cstdint>
#include <memory>

class CFont;
class CTextObject;
class CTextureManager;

// A dot with a number on it (the count of unread items), the number red on the dot's centre.
class CNotificationDot : public CSprite
{
public:
    // The texture manager is not used.
    CNotificationDot(int32_t count, CTextureManager* textures, SSpriteInfo* dotFrame,
                     const std::shared_ptr<CFont>& font, float x, float y);
    ~CNotificationDot() override;

    void SetCount(int32_t count);
    int32_t GetCount() const { return m_Count; }
    CTextObject* GetCountText() const { return m_pCountText; }

private:
    int32_t m_Count;
    CTextObject* m_pCountText;
};
