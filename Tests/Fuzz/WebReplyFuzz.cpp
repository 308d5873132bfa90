// The readers of web-API replies on arbitrary bytes: the envelope, then its data as each reply
// record. Nothing may throw or crash, and a text reads the same way each time.
#include "Networking/WMAPI/Impl/WMJSON.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
template <typename Record> void ReadTwice(const std::string& text)
{
    Record first;
    Record second;
    if (WMJSON::TryParse(first, text) != WMJSON::TryParse(second, text))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    WMMessageResponse reply;
    ReadTwice<WMMessageResponse>(text);
    WMJSON::TryParse(reply, text);
    for (const std::string& record : {text, reply.data})
    {
        ReadTwice<WMResponseUtilityTime>(record);
        ReadTwice<WMMessageResponseFile>(record);
    }
    return 0;
}
