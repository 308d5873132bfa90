/*
 * Loads an image file into a string, checking its size before reading so that an oversized file
 * never takes up memory; a file that cannot be opened gives false without a log entry here.
 */
#include "Graphics/Management/ImageFormats/ImageFile.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"

#include <memory>

bool ReadImageFile(CBaseFileIO* fileIO, const std::string& path, const CFilePolicy& policy,
                   std::string& bytes)
{
    std::unique_ptr<IFile> file(fileIO->OpenFile(path, policy, FILE_READ));
    if (!file)
        return false;
    if (file->GetSize() > MaxImageFileBytes)
    {
        SKY_LOG("Image file '%s' is larger than %d bytes", path, MaxImageFileBytes);
        return false;
    }
    const bool read = file->ReadStringWithResult(bytes).status == FILEIO_SUCCESS;
    file->Close(IFile::WRITE_NO_SYNC);
    return read;
}
