#pragma once

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

// The error manager of every libjpeg call of the engine: the library's fatal errors keep their
// message and jump back to the caller's setjmp instead of ending the process; warnings go to
// the log. Call setjmp(jump) before handing the manager to the library.
struct SJpegErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];

    // Installs the handlers and returns the library's view of the manager.
    jpeg_error_mgr* Install();
};
