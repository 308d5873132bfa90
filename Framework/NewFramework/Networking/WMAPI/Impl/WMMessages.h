#pragma once

#include <cstdint>
#include <string>

// The signed envelopes of the web API and the records they carry as JSON text.

// Who asks: the session token and the analytics device id (each sent as null when empty), and
// the app and SKU numbers.
struct WMMessageAuth
{
    std::string session;
    std::string device;
    int32_t appID = 0;
    int32_t skuID = 0;
};

// A request envelope: the record's JSON text exactly as signed, the one-time nonce and the
// signature over token, key, data and nonce.
struct WMMessageRequest
{
    WMMessageAuth auth;
    std::string data;
    std::string sig;
    std::string nonce;
};

struct WMMessageErrorDetails
{
    std::string reason;
    std::string fix;
};

struct WMMessageError
{
    std::string type;
    WMMessageErrorDetails details;
};

// A reply envelope: an optional error, the reply record's JSON text and its signature (both may
// be missing from an error reply).
struct WMMessageResponse
{
    WMMessageError error;
    std::string data;
    std::string sig;
};

// Request records.
struct WMMessageUtilityTime
{
};

struct WMEndpointFileOptions
{
    bool isPublic = false;
    bool compress = false;
    bool decode = false;
    bool reducedRedundancy = false;
    uint64_t expiresIn = 0;
    std::string render;
    std::string contentType;
    bool corvel = false;
};

struct WMMessageStorageSave
{
    std::string filename;
    std::string data;
    WMEndpointFileOptions options;
};

struct WMMessageStorageSaveBuffer
{
    std::string filename;
    std::string data;
    WMEndpointFileOptions options;
    std::string storageEngine;
    uint64_t maximumBufferDuration = 0;
};

struct WMMessageStorageLoad
{
    std::string filename;
    std::string owner;
    bool includeBody = false;
};

// Reply records.
struct WMResponseUtilityTimeDate
{
    // Milliseconds since 1970 UTC by the server's clock.
    uint64_t time = 0;
};

struct WMResponseUtilityTime
{
    WMResponseUtilityTimeDate date;
};

struct WMMessageResponseFileStorage
{
    std::string filename;
    std::string data;
    bool success = false;
    std::string url;
    std::string etag;
    WMEndpointFileOptions storageOptions;
};

struct WMMessageResponseFile
{
    WMMessageResponseFileStorage storage;
};

// The platform's install-attribution token and the analytics session id (decimal text).
struct WMMessagePaymentAppleAttribution
{
    std::string token;
    std::string sessionid;
};

struct WMPaymentAppleAttributionResponse
{
};
