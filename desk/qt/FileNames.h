#pragma once
// File names between the program's code page 936 texts, Qt and the file system.
// A name passes only when it comes back unchanged: nothing is ever saved under a
// name other than the one the user chose.
#include <QString>

#include <optional>
#include <string>

// The name the file system takes for a code page 936 path; nothing when the bytes
// are not a text of the code page.
std::optional<std::string> fileSystemName(const std::string& pathCp936);

// The code page 936 bytes of a name Qt shows; nothing when the name cannot be held
// there or stands for file system bytes Qt could not read (a replacement character).
std::optional<std::string> cp936FileName(const QString& name);
