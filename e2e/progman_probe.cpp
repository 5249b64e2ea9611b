// A small Program Manager client for the end-to-end tests: it connects, carries out each
// command-line argument as a command text ("[CreateGroup(Games)]"), prints the group-names
// text, and disconnects. An argument "--contents=NAME" is no command: it asks for the contents
// text of the group NAME, and the probe then prints the contents texts it was asked for, in
// their order, instead of the group names. The exit code is 0 only when every step succeeded.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dirarada.h"

static const char ContentsOption[] = "--contents=";

// Asks for a text through FETCH(buffer, size) and prints it. A text that does not fit is not
// delivered: try again with room to spare.
template <typename Fetch>
static bool PrintText(const char *what, Fetch fetch)
{
    std::vector<char> text(4096);

    while (!fetch(text.data(), (INT)text.size())) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || text.size() >= (1u << 24)) {
            fprintf(stderr, "progman_probe: %s failed (error %lu)\n", what, (unsigned long)GetLastError());
            return false;
        }
        text.resize(text.size() * 4);
    }
    fputs(text.data(), stdout);
    fflush(stdout);
    return true;
}

// Splits the command line by the platform's rules: blanks separate arguments outside quotes;
// 2n backslashes before a quote give n and the quote opens or closes, 2n+1 give n and a
// literal quote; other backslashes are literal.
static std::vector<std::string> SplitArguments(const char *line)
{
    std::vector<std::string> arguments;
    const char *p = line;

    for (;;) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == '\0')
            break;
        std::string argument;
        bool quoted = false;
        while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
            size_t backslashes = 0;
            while (*p == '\\') {
                backslashes++;
                p++;
            }
            if (*p == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2)
                    argument += '"';
                else
                    quoted = !quoted;
                p++;
            } else {
                argument.append(backslashes, '\\');
                if (*p != '\0' && (quoted || (*p != ' ' && *p != '\t')))
                    argument += *p++;
            }
        }
        arguments.push_back(argument);
    }
    return arguments;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    std::vector<std::string> arguments = SplitArguments(commandLine);
    std::vector<std::string> commands, contents;
    int result = 0;

    for (const std::string &argument : arguments) {
        if (argument.compare(0, strlen(ContentsOption), ContentsOption) == 0)
            contents.push_back(argument.substr(strlen(ContentsOption)));
        else
            commands.push_back(argument);
    }
    if (!ConnectToProgman()) {
        fprintf(stderr, "progman_probe: ConnectToProgman failed (error %lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    for (const std::string &command : commands) {
        if (!ProgmanExecuteString(command.c_str(), 0)) {
            fprintf(stderr, "progman_probe: %s failed (error %lu)\n", command.c_str(),
                    (unsigned long)GetLastError());
            result = 2;
            break;
        }
    }
    if (result == 0 && contents.empty() && !PrintText("ProgmanGetGroupNames", ProgmanGetGroupNames))
        result = 3;
    for (const std::string &group : contents) {
        if (result != 0)
            break;
        if (!PrintText(("ProgmanGetProgramNames(" + group + ")").c_str(), [&group](LPSTR buffer, INT size) {
                return ProgmanGetProgramNames(group.c_str(), buffer, size);
            }))
            result = 5;
    }
    if (!DisconnectFromProgman() && result == 0)
        result = 4;
    return result;
}
