#pragma once
// The folder of pictures the service answers from: "<uin>.<ext>" for a number with
// its own picture, "default.<ext>" for every other. Files are found by comparing the
// names in the folder with the uin, never by building a path from it, so a uin such
// as "../x" finds nothing. Contents are cached while a file's size and time stay.
#include "bytes/ByteBlock.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

struct FolderPicture {
    std::shared_ptr<const ByteBlock> bytes;
    std::string contentType;
    bool isRedirect = false;  // a "<uin>.redirect" entry: the bytes say where to
};

class PictureFolder {
public:
    // The uin's picture, else the default picture, else nothing.
    std::optional<FolderPicture> find(const std::filesystem::path& folder, std::string_view uin);

private:
    struct Cached {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
        std::shared_ptr<const ByteBlock> bytes;
    };
    std::shared_ptr<const ByteBlock> load(const std::filesystem::path& file);

    std::mutex mutex;
    std::map<std::filesystem::path, Cached> cache;
};

// The Content-Type for a file name's extension (image/jpeg for ".jpg" and so on).
std::string contentTypeFor(const std::filesystem::path& file);

}  // namespace standin
