#pragma once
// A shell that records what it is asked and answers from the test's script.
#include "platform/Shell.h"

#include <optional>
#include <string>
#include <vector>

struct RecordingShell : shell::Shell {
    // The script.
    bool opens = true;
    std::optional<std::string> registered;
    bool starts = true;
    // The record.
    std::vector<std::string> opened; // addresses handed to openAddress
    std::vector<int> showCommands;   // of every openAddress and startCommandLine
    int registryReads = 0;
    std::vector<std::string> started; // command lines handed to startCommandLine

    bool openAddress(const std::string& address, int showCommand) override {
        opened.push_back(address);
        showCommands.push_back(showCommand);
        return opens;
    }
    std::optional<std::string> registeredBrowserCommand() override {
        ++registryReads;
        return registered;
    }
    bool startCommandLine(const std::string& commandLine, int showCommand) override {
        started.push_back(commandLine);
        showCommands.push_back(showCommand);
        return starts;
    }
};
