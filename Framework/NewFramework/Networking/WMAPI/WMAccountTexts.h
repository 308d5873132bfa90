#pragma once

// Texts the account-service code shares: a server's error reason, the service's name, the words
// of account events and the types of the "WMNetworkingError" analytics event.
inline constexpr const char* kWMReasonUserCannotFindVyrn = "ERR_USER_CANNOT_FIND_VYRN";
inline constexpr const char* kWMServiceName = "Vyrn";

inline constexpr const char* kWMEventAccountLinked = "AccountLinked";
inline constexpr const char* kWMEventSessionOpen = "SessionOpen";
inline constexpr const char* kWMEventSessionOpened = "SessionOpened";
inline constexpr const char* kWMEventSessionSwitch = "SessionSwitch";
inline constexpr const char* kWMEventNewUser = "NewUser";
inline constexpr const char* kWMEventExistingUser = "ExistingUser";

inline constexpr const char* kWMErrorTypeParse = "HTTP:Parse";
inline constexpr const char* kWMErrorTypeSecurity = "HTTP:Security";
inline constexpr const char* kWMErrorTypeVyrn = "HTTP:Vyrn";
inline constexpr const char* kWMErrorTypeRequest = "HTTP:Request";
inline constexpr const char* kWMErrorTypeError = "HTTP:Error";
inline constexpr const char* kWMErrorTypeFileWrite = "HTTP:FileWrite";
