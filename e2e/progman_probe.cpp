// A small Program Manager client for the end-to-end tests: it connects, carries out each
// command-line argument as a command text ("[CreateGroup(Games)]"), prints the group-names
// text, and disconnects. The exit code is 0 only when every step succeeded.
#include <stdio.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dirarada.h"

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
    std::vector<std::string> commands = SplitArguments(commandLine);
    std::vector<char> names(4096);
    int result = 0;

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
    if (result == 0) {
        // A text that does not fit is not delivered: try again with room to spare.
        while (!ProgmanGetGroupNames(names.data(), (INT)names.size())) {
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || names.size() >= (1u << 24)) {
                fprintf(stderr, "progman_probe: ProgmanGetGroupNames failed (error %lu)\n",
                        (unsigned long)GetLastError());
                result = 3;
                break;
            }
            names.resize(names.size() * 4);
        }
        if (result == 0) {
            fputs(names.data(), stdout);
            fflush(stdout);
        }
    }
    if (!DisconnectFromProgman() && result == 0)
        result = 4;
    return result;
}
