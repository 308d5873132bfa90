#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A developer console: named variables and commands registered once at start-up by the code
// that owns them, and a line interpreter the application runs once a frame over typed input.

// One parsed line: the command word and its arguments, cut into a private copy of the line.
struct CommandArgs
{
    static constexpr int32_t MaxArgs = 32;
    static constexpr size_t BufferSize = 2048;

    CommandArgs() = default;
    CommandArgs(const CommandArgs&) = delete; // argv points into buffer
    CommandArgs& operator=(const CommandArgs&) = delete;

    // Splits a line at white space; a token that starts with a double quote runs to the next one.
    void Parse(std::string_view line);

    int32_t argc = 0;
    const char* argv[MaxArgs] = {};
    char buffer[BufferSize] = {};
};

using ConsoleHandler = void (*)(const CommandArgs& args);

// A console command; records are static objects of the units that register them.
class ConsoleCommand
{
public:
    ConsoleCommand(const char* name, const char* description, ConsoleHandler handler);
    ConsoleCommand(const ConsoleCommand&) = delete;
    ConsoleCommand& operator=(const ConsoleCommand&) = delete;

    static ConsoleCommand* Find(std::string_view name);
    // The first command of the list (the one a lookup meets first).
    static ConsoleCommand* First();

    const char* commandName;
    const char* commandDescription;
    ConsoleHandler handler;
    ConsoleCommand* nextCommand = nullptr;
};

// A console variable: its text and the text read as a float and as an integer.
class ConsoleVariable
{
public:
    ConsoleVariable(const char* name, const char* description, const char* defaultValue);
    ConsoleVariable(const ConsoleVariable&) = delete;
    ConsoleVariable& operator=(const ConsoleVariable&) = delete;

    void SetValue(const std::string& text);
    static ConsoleVariable* Find(std::string_view name);

    const char* variableName;
    const char* variableDescription;
    ConsoleVariable* nextVariable = nullptr;
    std::string valueText;
    float valueFloat = 0.0f;
    int32_t valueInt = 0;
};

namespace Console
{
// Appends typed text (lines end with "\n" or "\r"). Any thread.
void QueueInput(const std::string& text);
// Runs every queued line; called by the application at the start of each frame.
void ExecuteInput();
} // namespace Console
