#pragma once
// A scratch folder for one test, removed with everything in it afterwards.
#include "bytes/ByteBlock.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace standin::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "standin-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes the file, making the subfolders a name such as "q1.qlogo.cn/7.jpg" needs.
    void write(const std::string& name, const ByteBlock& bytes) const {
        std::error_code ignored;
        std::filesystem::create_directories((path / name).parent_path(), ignored);
        std::ofstream out(path / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path path;
};

}  // namespace standin::testing
