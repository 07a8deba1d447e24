#pragma once
// Process-wide set-up around the program's life: what the process needs before the
// window system starts and gives back when it ends, and the folder it runs in.

// Held by the process entry for the whole run. This platform needs no process-wide
// apartment or similar state, so entering and leaving do nothing.
class ProcessScope {
public:
    ProcessScope();
    ProcessScope(const ProcessScope&) = delete;
    ProcessScope& operator=(const ProcessScope&) = delete;
    ~ProcessScope();
};

// Makes the folder that holds the program file the current directory, so relative
// paths are taken from there. Returns false when the folder cannot be found or entered;
// the process then runs on in the directory it was started in.
bool makeProgramFolderCurrent();
