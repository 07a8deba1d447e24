/*
 * Finds a uin's picture file by scanning the folder's entries, falls back to the "default" stem,
 * and loads the file's bytes. find runs fileWithStem and then load. load keeps a path-keyed cache,
 * shared by every caller under one mutex, and reuses an entry only while the file's size and write
 * time are unchanged.
 */
#include "standin/PictureFolder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>

namespace standin {

namespace fs = std::filesystem;

namespace {

// The lexically first regular file in folder whose name is stem + an extension.
std::optional<fs::path> fileWithStem(const fs::path& folder, std::string_view stem) {
    // Without this guard an empty uin would match a file such as ".png". Here it finds nothing, so
    // find falls back to the default picture.
    if (stem.empty()) return std::nullopt;
    std::error_code error;
    std::optional<fs::path> best;
    // An error opening or advancing the iterator quietly ends the scan, keeping whatever was found
    // so far. A missing folder gives nothing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& file = it->path();
        const std::string name = file.filename().string();
        // The name must be the stem, a dot, then at least one more character: for stem "7",
        // "7.png" passes, while "7", "7." and "77.png" do not.
        if (name.size() <= stem.size() + 1 || !name.starts_with(stem) || name[stem.size()] != '.') continue;
        // A second dot after the stem rejects names such as "7.png.bak", so only a single
        // extension counts.
        if (name.find('.', stem.size() + 1) != std::string::npos) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        // Keeping the smallest path makes the choice independent of directory order: with "7.gif"
        // and "7.png" present, "7.gif" wins.
        if (!best || file < *best) best = file;
    }
    return best;
}

}  // namespace

std::string contentTypeFor(const fs::path& file) {
    std::string extension = file.extension().string();
    // The extension keeps its leading dot and is lowercased, so ".JPG" maps like ".jpg".
    // ".redirect" is not in the table and gets application/octet-stream.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> types{{
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".bmp", "image/bmp"},
        {".ico", "image/x-icon"},
        {".cur", "image/x-icon"},
        {".pcx", "image/x-pcx"},
        {".gif", "image/gif"},
        {".png", "image/png"},
        {".html", "text/html"},
    }};
    for (const auto& [ext, type] : types) {
        if (extension == ext) return std::string(type);
    }
    return "application/octet-stream";
}

std::optional<FolderPicture> PictureFolder::find(const fs::path& folder, std::string_view uin) {
    if (folder.empty()) return std::nullopt;
    std::optional<fs::path> file = fileWithStem(folder, uin);
    if (!file) file = fileWithStem(folder, "default");
    if (!file) return std::nullopt;
    std::shared_ptr<const ByteBlock> bytes = load(*file);
    if (!bytes) return std::nullopt;
    // The redirect check uses the raw extension, so only a lowercase ".redirect" counts.
    return FolderPicture{std::move(bytes), contentTypeFor(*file), file->extension() == ".redirect"};
}

std::shared_ptr<const ByteBlock> PictureFolder::load(const fs::path& file) {
    std::error_code error;
    // Size and time are read before taking the lock. A cached copy is returned only when both
    // still match.
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) return nullptr;
    const fs::file_time_type time = fs::last_write_time(file, error);
    if (error) return nullptr;
    {
        std::lock_guard lock(mutex);
        const auto it = cache.find(file);
        if (it != cache.end() && it->second.size == size && it->second.time == time) return it->second.bytes;
    }
    // The file is read outside the lock, so a slow read does not hold up other callers. If two
    // callers load the same file, the later one's copy replaces the entry.
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<ByteBlock>(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size));
    // Trims the block to the bytes actually read, in case the file shrank between file_size and
    // the read.
    bytes->resize(static_cast<std::size_t>(in.gcount()));
    std::lock_guard lock(mutex);
    cache[file] = Cached{size, time, bytes};
    return bytes;
}

}  // namespace standin
