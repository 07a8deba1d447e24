/*
 * Converts file names between code page 936 bytes and the file system's encoding, and accepts a
 * name only when each conversion comes back unchanged.
 */
#include "desk/qt/FileNames.h"

#include "desk/qt/Cp936.h"

#include <QFile>

std::optional<std::string> fileSystemName(const std::string& pathCp936) {
    const QString name = fromCp936(pathCp936);
    // The bytes must decode, encode back to the same bytes, and hold no replacement character.
    if (toCp936(name) != pathCp936 || name.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    return QFile::encodeName(name).toStdString();
}

std::optional<std::string> cp936FileName(const QString& name) {
    if (name.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    if (QFile::decodeName(QFile::encodeName(name)) != name)
        return std::nullopt;
    std::string bytes = toCp936(name);
    if (fromCp936(bytes) != name)
        return std::nullopt;
    return bytes;
}
