#include "Graphics/Objects/RenderableTextureObject.h"

#include "Utilities/StringHelper.h"

uint64_t CRenderableTextureObject::DefaultShaderId()
{
    static const uint64_t id = StringHelper::HashFNV1a("default");
    return id;
}

CRenderableTextureObject::CRenderableTextureObject() : m_shaderId(DefaultShaderId())
{
    SetObjectType(BASE_OBJECT_TEXTURED);
}
