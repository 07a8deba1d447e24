/*
 * Keeps a whole file system in maps so a save's steps can be checked without a disk. Each path
 * maps to its bytes and facts, and "/f" is the only folder it knows. The steps whose order matters
 * are logged by name in calls. These are openLocked, createLocked, createBeside, truncate,
 * takeOver and rename, while the other calls leave no trace. Handles come from handOut and stay in
 * open until close erases them, so openHandles after a save shows any handle left behind. Script
 * fields are read at each call, so a test sets them before the save starts.
 */
#pragma once
// FakeFiles: one folder of files held in memory, for the save's rules without a disk.
// A script makes the folder take no new file, a lock be refused, a step refuse or
// fail, or the writes into one file stop half way; every handle given out is counted
// until it is closed.
#include "platform/Files.h"

#include <map>
#include <string>
#include <vector>

class FakeFiles final : public Files {
public:
    struct File {
        ByteBlock bytes;
        FileFacts facts;
    };
    // With the defaults, every scripted step succeeds.
    struct Script {
        bool folderTakesFiles = true;
        bool lockRefused = false;
        bool createRefused = false;
        FileStep takeOver = FileStep::Done;
        FileStep rename = FileStep::Done;
        // A write into a handle whose path equals this name keeps only half the bytes, rounded
        // down: 7 bytes given, 3 kept and 3 returned, so the caller sees a short write.
        std::string writeStopsHalfWayIn; // the name of a file, the temporary one included
    };

    static constexpr const char* folder = "/f";
    // createBeside always uses this one name, whatever path it is given, so a second temporary
    // replaces the first one's entry.
    static constexpr const char* temporaryName = "/f/.temporary";

    std::map<std::string, File> files;
    std::vector<std::string> calls; // "truncate", "createLocked", ... in order
    Script script;

    // Counts handles given out and not yet closed. Several handles may point at one path.
    std::size_t openHandles() const { return open.size(); }

    std::optional<std::string> followLinks(const std::string& path) override { return path; }
    // Any path other than the folder that is not in files gets default-constructed facts.
    FileFacts inspect(const std::string& path) override {
        if (path == folder)
            return {FileFacts::Kind::Folder};
        const auto found = files.find(path);
        return found == files.end() ? FileFacts{} : found->second.facts;
    }
    // A file counts as writable when any write bit of owner, group or other is set: 0644 gives
    // true, 0444 false.
    bool mayWrite(const std::string& path) override {
        if (path == folder)
            return script.folderTakesFiles;
        const auto found = files.find(path);
        return found != files.end() && (found->second.facts.mode & 0222u) != 0;
    }
    // The call is logged before the checks, so a refused lock still shows up in calls; both a
    // refusal and a missing file return -1.
    int openLocked(const std::string& path) override {
        calls.push_back("openLocked");
        if (script.lockRefused || !files.contains(path))
            return -1;
        return handOut(path);
    }
    // Refuses a path that already exists. A new file starts empty with mode 0644 and ids 1000.
    int createLocked(const std::string& path) override {
        calls.push_back("createLocked");
        if (files.contains(path))
            return -1;
        files[path] = File{{}, {FileFacts::Kind::Regular, 0644, 1000, 1000}};
        return handOut(path);
    }
    std::optional<TemporaryFile> createBeside(const std::string&) override {
        calls.push_back("createBeside");
        if (script.createRefused)
            return std::nullopt;
        files[temporaryName] = File{{}, {FileFacts::Kind::Regular, 0644, 1000, 1000}};
        return TemporaryFile{handOut(temporaryName), temporaryName};
    }
    // open.at throws std::out_of_range for a handle that was never given out or is already closed.
    bool truncate(int handle) override {
        calls.push_back("truncate");
        files.at(open.at(handle)).bytes.clear();
        return true;
    }
    std::size_t write(int handle, ByteView bytes) override {
        const std::string& path = open.at(handle);
        const std::size_t count =
            path == script.writeStopsHalfWayIn ? bytes.size() / 2 : bytes.size();
        ByteBlock& content = files.at(path).bytes;
        // Converted to a signed type for the iterator arithmetic; only the first count bytes are
        // appended.
        content.insert(content.end(), bytes.begin(), bytes.begin() + static_cast<long>(count));
        return count;
    }
    // The facts are copied onto the file only when the script says Done; any other step leaves
    // them and is reported as it stands.
    FileStep takeOver(int handle, const FileFacts& facts) override {
        calls.push_back("takeOver");
        if (script.takeOver == FileStep::Done)
            files.at(open.at(handle)).facts = facts;
        return script.takeOver;
    }
    bool sync(int handle) override { return open.contains(handle); }
    // Erasing reports 1 only once, so closing a handle twice returns false the second time.
    bool close(int handle) override { return open.erase(handle) == 1; }
    // Only Done moves the entry, replacing whatever was at the target; otherwise both paths stay
    // as they were.
    FileStep rename(const std::string& from, const std::string& to) override {
        calls.push_back("rename");
        if (script.rename == FileStep::Done) {
            files[to] = files.at(from);
            files.erase(from);
        }
        return script.rename;
    }
    bool remove(const std::string& path) override { return files.erase(path) == 1; }

private:
    // Handles count up from nextHandle and are never reused: the first is 3, the next 4.
    int handOut(const std::string& path) {
        open[nextHandle] = path;
        return nextHandle++;
    }

    std::map<int, std::string> open;
    int nextHandle = 3;
};
