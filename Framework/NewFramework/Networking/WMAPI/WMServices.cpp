/*
 * Turns a JSON services file into an SWMServices value. LoadWMServices picks the path, and
 * ReadWMServicesFile checks the size, parses the text and works down through the environments to
 * the single hosts. A level that meets a bad value logs it through Refuse and returns false, which
 * its callers pass straight up. Results gather in a local object that reaches the caller only
 * after the whole file has passed, so a file is taken entirely or not at all. Unknown members of
 * the root or of an environment are merely logged and skipped.
 */
#include "Networking/WMAPI/WMServices.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"
#include "Utilities/UrlHelper.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

using json_spirit::mObject;
using json_spirit::mValue;

namespace
{
// Far above any real services file; keeps a wrong path from reading something huge.
constexpr std::uintmax_t MaxServicesFileSize = 64 * 1024;

// Ties a JSON member name to the field it fills through a pointer to member, so a further host
// needs a row in the table and no new parsing code.
struct SHostMember
{
    const char* name;
    std::string SWMServiceHosts::*host;
};
constexpr SHostMember HostMembers[] = {{"web_api", &SWMServiceHosts::webApiBase},
                                       {"static", &SWMServiceHosts::staticBase},
                                       {"static_priority", &SWMServiceHosts::staticPriorityBase},
                                       {"time_service", &SWMServiceHosts::timeService},
                                       {"analytics", &SWMServiceHosts::analyticsBase}};

// The result is false in every case, so a reader can log the problem and fail in one return
// statement.
bool Refuse(const std::string& path, const std::string& problem)
{
    SKY_LOG("Services file '%s' ignored: %s", path, problem);
    return false;
}

// The two developer environments may run plain HTTP; staging and production only HTTPS.
bool ReadHost(const std::string& path, int environment, const char* name, const mValue& value,
              std::string& host)
{
    SParsedURL url;
    if (value.type() != json_spirit::str_type || !ParseHttpURL(value.get_str(), url))
        return Refuse(path, StringHelper::Format("\"%s\" of environment %d is not an http or https URL", name,
                                                 environment));
    if (url.scheme != "https" && environment >= 2)
        return Refuse(path,
                      StringHelper::Format("\"%s\" of environment %d must be https", name, environment));
    host = value.get_str();
    // Strips every trailing slash, not just one, to keep the promise that base URLs end without
    // "/".
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return true;
}

bool ReadEnvironment(const std::string& path, int environment, const mObject& object, SWMServiceHosts& hosts)
{
    for (const auto& [name, value] : object)
    {
        const auto member = std::find_if(std::begin(HostMembers), std::end(HostMembers),
                                         [&key = name](const SHostMember& m) { return key == m.name; });
        if (member == std::end(HostMembers))
        {
            SKY_LOG("Services file '%s': unknown member \"%s\" of environment %d ignored", path, name,
                    environment);
            continue;
        }
        if (!ReadHost(path, environment, member->name, value, hosts.*(member->host)))
            return false;
    }
    // Runs after the loop, so the order of the members does not matter. With no "static" host
    // either, both stay empty.
    if (hosts.staticPriorityBase.empty())
        hosts.staticPriorityBase = hosts.staticBase;
    return true;
}

bool ReadEnvironments(const std::string& path, const mObject& environments, SWMServices& services)
{
    for (const auto& [name, value] : environments)
    {
        // Exactly one digit is accepted: "2" gives 2, while "4", "02" and "" give -1 and the whole
        // file is refused. The result is therefore a valid index into the environments array.
        const int environment = name.size() == 1 && name[0] >= '0' && name[0] <= '3' ? name[0] - '0' : -1;
        if (environment < 0)
            return Refuse(path, "environments are named \"0\" to \"3\", not \"" + name + "\"");
        if (value.type() != json_spirit::obj_type)
            return Refuse(path, "environment " + name + " is not an object");
        if (!ReadEnvironment(path, environment, value.get_obj(), services.environments[environment]))
            return false;
    }
    return true;
}

bool ReadText(const std::string& path, std::string& text)
{
    std::error_code error;
    // The overload with an error code does not throw; a missing file or a folder sets the error
    // and is refused below.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > MaxServicesFileSize)
        return Refuse(path, error ? error.message() : "larger than 64 KiB");
    std::ifstream file(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly, so reaching the end leaves the stream good. A file
    // that could not be opened has its fail bit set and is refused here.
    return file.good() || file.eof() ? true : Refuse(path, "unreadable");
}
} // namespace

bool ReadWMServicesFile(const std::string& path, SWMServices& services)
{
    // Emptied first, so that each failing return below leaves the caller with no hosts instead of
    // earlier ones.
    services = SWMServices();
    std::string text;
    if (!ReadText(path, text))
        return false;
    mValue root;
    if (!json_spirit::read(text, root) || root.type() != json_spirit::obj_type)
        return Refuse(path, "not a JSON object");
    SWMServices read;
    std::error_code error;
    for (const auto& [name, value] : root.get_obj())
    {
        if (name == "environments")
        {
            if (value.type() != json_spirit::obj_type)
                return Refuse(path, "\"environments\" is not an object");
            if (!ReadEnvironments(path, value.get_obj(), read))
                return false;
        }
        else if (name == "ca_bundle")
        {
            if (value.type() != json_spirit::str_type ||
                !std::filesystem::is_regular_file(value.get_str(), error))
                return Refuse(path, "\"ca_bundle\" does not name a file");
            read.caBundle = value.get_str();
        }
        else
            SKY_LOG("Services file '%s': unknown member \"%s\" ignored", path, name);
    }
    services = std::move(read);
    return true;
}

SWMServices LoadWMServices(const std::string& servicesFile, const CBaseFileIO* fileIO)
{
    // A named file wins outright: the documents folder is not consulted even when the named file
    // turns out to be bad.
    std::string path = servicesFile;
    if (path.empty() && fileIO)
    {
        const std::string documents = fileIO->GetFullPath(eFileLocation::Document, WMServicesFileName);
        std::error_code error;
        if (std::filesystem::exists(documents, error))
            path = documents;
    }
    SWMServices services;
    // A file that reads well but configures nothing, such as "{}", also ends in the offline
    // message.
    if (!path.empty() && ReadWMServicesFile(path, services) && !services.IsEmpty())
        SKY_LOG("Web services: hosts from '%s'", path);
    else
        SKY_LOG("Web services: none configured; the game works offline");
    return services;
}
