#pragma once
// Starting other programs from the UI thread without waiting for them.
#include <optional>
#include <string>
#include <vector>

namespace shell {

// The program file a command's first word names: the word itself when it holds a "/",
// else the first executable file of that name in the folders of $PATH.
std::optional<std::string> findProgram(const std::string& name);

// Starts the program with the words as its arguments (the first word is its name) in a
// session of its own, detached: it is no child of this process, so it never becomes a
// zombie here and this process's exit does not wait for it. True once the program file
// is running; false when it could not be found or executed.
bool startDetached(const std::vector<std::string>& words);

// Runs the program to its end and gives what it wrote on its standard output (at most
// maxBytes of it); nothing when it could not run or did not end with status 0.
std::optional<std::string> runForOutput(const std::vector<std::string>& words,
                                        std::size_t maxBytes);

} // namespace shell
