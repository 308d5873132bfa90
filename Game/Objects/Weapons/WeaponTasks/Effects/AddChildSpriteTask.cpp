/*
 * Carries a compound sprite from a weapon definition to a tower. ReadKeys checks the name, loads
 * the compound and has SetDecoration build the sprite; FireAt moves that sprite to the tower and
 * terminates. A clone builds its own sprite from the same compound, so firing the clone leaves the
 * source's decoration in place.
 */
#include "Game/Objects/Weapons/WeaponTasks/Effects/AddChildSpriteTask.h"

#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

CAddChildSprite::CAddChildSprite(const CAddChildSprite& source) : CWeaponTask(source)
{
    if (source.m_pDecoration)
        SetDecoration(source.m_pDecoration->GetCompound());
}

// Defined here, where CCompoundSprite is complete: the unique_ptr could not delete the type that
// the header only forward-declares.
CAddChildSprite::~CAddChildSprite() = default;

std::unique_ptr<CWeaponTask> CAddChildSprite::Clone() const
{
    return std::make_unique<CAddChildSprite>(*this);
}

void CAddChildSprite::ReadKeys(const SWeaponTaskReadContext& context)
{
    // Required in a definition; an upgrade that gives none keeps the decoration.
    std::string name;
    context.Reader->Read(name, "SpriteName");
    if (name.empty())
        return;
    // The name is a file of the tower sprites' folder, never a way out of it.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    {
        SKY_LOG("%s: \"SpriteName\" %s is not a file name; the decoration is left out", context.Definition,
                name);
        return;
    }
    CTextureManager* textures = context.Factory ? context.Factory->GetTextureManager() : nullptr;
    SCompoundSprite* definition = textures ? textures->LoadCompound(SpriteFolder, name, false) : nullptr;
    if (!definition)
    {
        SKY_LOG("%s: \"SpriteName\" %s%s was not found; the decoration is left out", context.Definition,
                SpriteFolder, name);
        return;
    }
    SetDecoration(definition);
}

CSprite* CAddChildSprite::GetSkinnedSprite()
{
    // The task keeps ownership. The result is null until a decoration is made and again once
    // FireAt has moved it to the tower.
    return m_pDecoration.get();
}

void CAddChildSprite::SetDecoration(SCompoundSprite* definition)
{
    if (m_pDecoration || !definition)
        return;
    m_pDecoration = std::make_unique<CCompoundSprite>(CVec2(0.0f, 0.0f), definition, nullptr);
    m_pDecoration->SetVisible(true);
}

void CAddChildSprite::FireAt(CPuffet* /*target*/, CVec2 /*position*/, CVec2 /*direction*/)
{
    // Without a tower the sprite is not moved and is destroyed with the task.
    if (CBaseTower* tower = GetTower(); tower && m_pDecoration)
        tower->AddDecoration(std::move(m_pDecoration));
    Terminate();
}
