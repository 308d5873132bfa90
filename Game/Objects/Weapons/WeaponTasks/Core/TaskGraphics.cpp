#include "Game/Objects/Weapons/WeaponTasks/Core/TaskGraphics.h"

#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Utilities/Logger.h"

namespace
{
CTextureManager* TaskTextures(const SWeaponTaskReadContext& context)
{
    return context.Factory ? context.Factory->GetTextureManager() : nullptr;
}

bool LeavesAssetFolder(const std::string& value)
{
    return value.starts_with('/') || value.find("..") != std::string::npos;
}
} // namespace

SSpriteInfo* FindTaskFrame(const SWeaponTaskReadContext& context, const std::string& frame, const char* key)
{
    CTextureManager* textures = TaskTextures(context);
    if (!textures || frame.empty())
        return nullptr;
    if (!textures->SpriteExists(TaskFrameSheet, frame))
    {
        SKY_LOG("%s: \"%s\" %s is not a frame of sheet %s; the task has no picture", context.Definition, key,
                frame, TaskFrameSheet);
        return nullptr;
    }
    return textures->GetSpriteInfoPtr(TaskFrameSheet, frame);
}

SCompoundSprite* LoadTaskSpriteFile(const SWeaponTaskReadContext& context, const std::string& value)
{
    CTextureManager* textures = TaskTextures(context);
    if (!textures || value.empty())
        return nullptr;
    if (LeavesAssetFolder(value))
    {
        SKY_LOG("%s: \"SpriteFile\" %s leaves the asset folders; the task has no picture", context.Definition,
                value);
        return nullptr;
    }
    const size_t slash = value.rfind('/');
    const std::string folder = slash == std::string::npos ? WeaponSpriteFolder : value.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? value : value.substr(slash + 1);
    SCompoundSprite* compound = textures->LoadCompound(folder, name, false);
    if (!compound)
        SKY_LOG("%s: \"SpriteFile\" %s%s was not found; the task has no picture", context.Definition, folder,
                name);
    return compound;
}

SSpriteInfo* FindKindFrame(const CWeaponTask& task, const char* frame, const char* kind, bool& missLogged)
{
    const CGameSystemPointers* pointers = task.GetSystemPointers();
    CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
    if (textures && textures->SpriteExists(TaskFrameSheet, frame))
        return textures->GetSpriteInfoPtr(TaskFrameSheet, frame);
    if (!missLogged)
        SKY_LOG("%s: no \"%s\" frame in \"%s\"; it is not drawn", kind, frame, TaskFrameSheet);
    missLogged = true;
    return nullptr;
}
