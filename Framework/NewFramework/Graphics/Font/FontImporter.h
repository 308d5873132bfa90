#pragma once

#include "Graphics/Font/FontDefinition.h"

#include <memory>
#include <string>

class IFile;

// Reads one kind of font definition file.
class IFontImporter
{
public:
    virtual ~IFontImporter() = default;
    virtual bool CanImport(const std::string& fileName) = 0;
    // Null on failure (logged). gray: the atlas is uploaded as grey plus premultiplied alpha.
    virtual std::shared_ptr<const SFontDefinition> Import(IFile* file, bool gray) = 0;
};
