#include "Utilities/UrlHelper.h"

#include "Utilities/StringHelper.h"

#include <vector>

std::string StripWeakETag(const std::string& etag)
{
    return etag.rfind("W/", 0) == 0 ? etag.substr(2) : etag;
}

std::map<std::string, std::string> ParseQueryString(const std::string& url)
{
    std::map<std::string, std::string> parameters;
    const size_t question = url.find('?');
    if (question == std::string::npos)
        return parameters;
    std::vector<std::string> pieces;
    StringHelper::Split(url.substr(question + 1), "&", pieces);
    for (const std::string& piece : pieces)
    {
        const size_t equals = piece.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        parameters[piece.substr(0, equals)] = piece.substr(equals + 1);
    }
    return parameters;
}
