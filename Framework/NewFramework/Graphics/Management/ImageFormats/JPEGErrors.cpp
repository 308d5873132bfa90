/*
 * Routes libjpeg's fatal errors into a stored message and a longjmp, and its warnings into the
 * log.
 */
#include "Graphics/Management/ImageFormats/JPEGErrors.h"

#include "Utilities/Logger.h"

#include <cstring>

namespace
{
void ErrorExit(j_common_ptr info)
{
    // The cast relies on pub being the first member of SJpegErrorManager.
    auto* errors = reinterpret_cast<SJpegErrorManager*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void OutputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    SKY_LOG("JPEG warning: %s", text);
}
} // namespace

jpeg_error_mgr* SJpegErrorManager::Install()
{
    jpeg_std_error(&pub);
    pub.error_exit = ErrorExit;
    pub.output_message = OutputMessage;
    std::strcpy(message, "No error");
    return &pub;
}
