/*
 * Keeps the registered commands and variables in two linked lists and runs typed lines against the
 * commands. Text is queued under a lock from any thread, then cut into lines, split into arguments
 * and handed to the matching handler by ExecuteInput. Variables are reached through the built-in
 * set, print and help commands, not by typing their name alone.
 */
#include "Console/Console.h"

#include "Utilities/Logger.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// Both heads are constant-initialised, so they are already null when static records in other units
// register themselves, whatever order those units start in.
ConsoleCommand* commandList = nullptr;
ConsoleVariable* variableList = nullptr;

std::mutex inputLock;
std::string input;

void ListVariables(const CommandArgs&)
{
    for (ConsoleVariable* v = variableList; v; v = v->nextVariable)
        SKY_LOG("%s = \"%s\" (%s)", v->variableName, v->valueText, v->variableDescription);
}

void ListCommands(const CommandArgs&)
{
    for (ConsoleCommand* c = commandList; c; c = c->nextCommand)
        SKY_LOG("%s: %s", c->commandName, c->commandDescription);
}

void Help(const CommandArgs& args)
{
    if (args.argc != 2)
    {
        SKY_LOG("usage: help <NAME>");
        return;
    }
    if (ConsoleCommand* command = ConsoleCommand::Find(args.argv[1]))
        SKY_LOG("%s: %s", command->commandName, command->commandDescription);
    else if (ConsoleVariable* variable = ConsoleVariable::Find(args.argv[1]))
        SKY_LOG("%s: %s", variable->variableName, variable->variableDescription);
    else
        SKY_LOG("No command or variable found with name \"%s\"", args.argv[1]);
}

void Print(const CommandArgs& args)
{
    if (args.argc != 2)
    {
        SKY_LOG("usage: print <VAR_NAME>");
        return;
    }
    if (ConsoleVariable* variable = ConsoleVariable::Find(args.argv[1]))
        SKY_LOG("%s = \"%s\"", variable->variableName, variable->valueText);
    else
        SKY_LOG("variable \"%s\" doesn't exist", args.argv[1]);
}

void Set(const CommandArgs& args)
{
    if (args.argc != 3)
    {
        SKY_LOG("usage: set <VAR_NAME> <VALUE>");
        return;
    }
    if (ConsoleVariable* variable = ConsoleVariable::Find(args.argv[1]))
        variable->SetValue(args.argv[2]);
    else
        SKY_LOG("variable \"%s\" doesn't exist", args.argv[1]);
}

// Registered in this order so that the list reads set, print, help, list_cmd, list_var.
ConsoleCommand listVar("list_var", "Lists all available ConsoleVariables", ListVariables);
ConsoleCommand listCmd("list_cmd", "Lists all available ConsoleCommands", ListCommands);
ConsoleCommand help("help", "Prints the description of a ConsoleCommand or Variable", Help);
ConsoleCommand print("print", "Prints the value of a ConsoleVariable", Print);
ConsoleCommand set("set", "Sets a ConsoleVariable value", Set);
} // namespace

void CommandArgs::Parse(std::string_view line)
{
    // Longer lines are cut to 2047 characters, which leaves room for the terminator.
    const size_t length = std::min(line.size(), BufferSize - 1);
    std::memcpy(buffer, line.data(), length);
    buffer[length] = 0;
    argc = 0;
    size_t start = 0;
    size_t i = 0;
    while (i < length && argc < MaxArgs)
    {
        const char c = buffer[i];
        // A quote opens a quoted argument only at the start of a token, so a"b stays one token
        // with its quote. The line set name "two words" gives three arguments, the last being two
        // words.
        if (c == '"' && i == start)
        {
            const char* close = static_cast<const char*>(std::memchr(buffer + i + 1, '"', length - i - 1));
            argv[argc++] = buffer + i + 1;
            // Without a closing quote the rest of the line is the argument, already ended by the
            // buffer's terminator.
            if (!close)
                return;
            i = static_cast<size_t>(close - buffer);
            buffer[i] = 0;
            // The next token starts right after the closing quote, even with no space between.
            start = ++i;
            continue;
        }
        // The cast matters because isspace is undefined for negative char values.
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            // Runs of spaces produce no empty arguments, since start then equals i.
            if (i > start)
            {
                buffer[i] = 0;
                argv[argc++] = buffer + start;
            }
            start = i + 1;
        }
        ++i;
    }
    // Stores a last token that no white space followed. Once 32 arguments are filled, the rest of
    // the line is ignored.
    if (argc < MaxArgs && start < length)
        argv[argc++] = buffer + start;
}

ConsoleCommand::ConsoleCommand(const char* name, const char* description, ConsoleHandler commandHandler)
    : commandName(name), commandDescription(description), handler(commandHandler), nextCommand(commandList)
{
    // Registration puts the record at the front, so of two commands with the same name the later
    // one is found. The name and description pointers are kept, not copied, and must outlive the
    // record.
    commandList = this;
}

ConsoleCommand* ConsoleCommand::Find(std::string_view name)
{
    for (ConsoleCommand* c = commandList; c; c = c->nextCommand)
        if (name == c->commandName)
            return c;
    return nullptr;
}

ConsoleCommand* ConsoleCommand::First() { return commandList; }

ConsoleVariable::ConsoleVariable(const char* name, const char* description, const char* defaultValue)
    : variableName(name), variableDescription(description), nextVariable(variableList)
{
    variableList = this;
    valueText = defaultValue;
    // Text that does not start with a number reads as 0. The two readings are separate: "0.75"
    // gives 0.75 as a float and 0 as an integer.
    valueFloat = static_cast<float>(std::atof(defaultValue));
    valueInt = std::atoi(defaultValue);
}

void ConsoleVariable::SetValue(const std::string& text)
{
    if (text == valueText)
        return;
    valueText = text;
    valueFloat = static_cast<float>(std::atof(text.c_str()));
    valueInt = std::atoi(text.c_str());
}

ConsoleVariable* ConsoleVariable::Find(std::string_view name)
{
    for (ConsoleVariable* v = variableList; v; v = v->nextVariable)
        if (name == v->variableName)
            return v;
    return nullptr;
}

namespace
{
void MoveToFront(ConsoleCommand* command)
{
    if (commandList == command)
        return;
    for (ConsoleCommand* c = commandList; c; c = c->nextCommand)
        if (c->nextCommand == command)
        {
            // The command is unlinked before its own link is overwritten, otherwise the rest of
            // the list would be lost. Moving C in A, B, C gives C, A, B.
            c->nextCommand = command->nextCommand;
            command->nextCommand = commandList;
            commandList = command;
            return;
        }
}
} // namespace

void Console::QueueInput(const std::string& text)
{
    std::lock_guard<std::mutex> lock(inputLock);
    input += text;
}

void Console::ExecuteInput()
{
    while (true)
    {
        std::string line;
        {
            // The lock covers only the cutting of one line. Handlers run without it, so a handler
            // may call QueueInput, and that text is run by this same loop.
            std::lock_guard<std::mutex> lock(inputLock);
            if (input.empty())
                return;
            size_t end = input.find_first_of("\r\n");
            line = input.substr(0, end);
            // Removes the line and one end character, or everything when there is no line end. A
            // "\r\n" pair therefore leaves an empty line, which the argc test skips.
            input.erase(0, end == std::string::npos ? input.size() : end + 1);
        }
        CommandArgs args;
        args.Parse(line);
        if (args.argc == 0)
            continue;
        if (ConsoleCommand* command = ConsoleCommand::Find(args.argv[0]))
        {
            // Recently used commands are found sooner. The move comes before the call, so list_cmd
            // prints itself first.
            MoveToFront(command);
            // The arguments point into the local args, so a handler must copy whatever it keeps.
            command->handler(args);
        }
    }
}
