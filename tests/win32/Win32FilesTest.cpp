// writeBytesToFile over the Windows file calls, on real files under Wine: names in
// code page 936, a longer file replaced, a read-only file refused, a folder that
// takes no new file (TAVIMOR_SEALED_DIR, made by the test run), and no handle or
// temporary file left behind.
#include "desk/win32/Cp936.h"
#include "desk/win32/Win32Files.h"
#include "save/WriteBytesToFile.h"
#include "tests/win32/ReadAll.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The literal is the file name as code page 936 bytes, the form every path in these tests takes
// before wideFromCp936 turns it into a Windows name.
const std::string groupIconName = "\xC8\xBA\xCD\xBC\xB1\xEA.bmp";  // 群图标.bmp

ByteBlock bytesOf(const std::string& text) { return ByteBlock(text.begin(), text.end()); }

// The path is converted to wide text before opening, so a code page 936 name reaches the file
// system as Windows sees it; a missing or unopenable file gives the empty string, since readAll
// then reads nothing.
std::string contentOf(const std::string& pathCp936) {
    std::ifstream in(wideFromCp936(pathCp936).c_str(), std::ios::binary);
    return readAll(in);
}

void putFile(const std::string& pathCp936, const std::string& content) {
    std::ofstream out(wideFromCp936(pathCp936).c_str(), std::ios::binary | std::ios::trunc);
    out << content;
}

// Lists a folder's entries without "." and "..", so comparing against a single expected name also
// proves that no temporary or stray file was left beside it; a folder that cannot be searched
// gives an empty list.
std::vector<std::wstring> namesIn(const std::string& folderCp936) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((wideFromCp936(folderCp936) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Wraps the whole content as a single view, so each test drives writeBytesToFile exactly as a
// one-piece picture would.
bool save(Win32Files& files, const std::string& path, const std::string& content) {
    const ByteBlock block = bytesOf(content);
    const ByteView views[] = {ByteView(block)};
    return writeBytesToFile(path, views, files);
}

class Win32FilesTest : public testing::Test {
protected:
    // The folder name joins the process id and tick count so test programs running side by side
    // never share a folder; a failed ASSERT here ends the test before its body runs.
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1] = {};
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        const std::wstring name = std::wstring(temp) + L"tavimor-files-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount());
        ASSERT_TRUE(CreateDirectoryW(name.c_str(), nullptr));
        folder = *cp936FromWide(name);
    }
    // The read-only attribute is cleared first because DeleteFileW refuses a read-only file, which
    // one test leaves behind; only files are deleted here, so a test that makes a subfolder must
    // remove it itself or RemoveDirectoryW fails.
    void TearDown() override {
        EXPECT_EQ(files.openHandleCount(), 0u);
        for (const std::wstring& name : namesIn(folder)) {
            const std::wstring path = wideFromCp936(folder) + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
        RemoveDirectoryW(wideFromCp936(folder).c_str());
    }
    std::string at(const std::string& name) const { return folder + "\\" + name; }

    std::string folder;
    Win32Files files;
};

TEST_F(Win32FilesTest, ANewFileUnderAChineseNameHoldsExactlyTheBytes) {
    // The explicit length keeps the embedded zero byte, where construction from a plain C string
    // would stop.
    const std::string bytes("\xFF\xD8\x00\x01\r\n\x1A tail", 11);
    ASSERT_TRUE(save(files, at(groupIconName), bytes));
    EXPECT_EQ(contentOf(at(groupIconName)), bytes);
    EXPECT_EQ(namesIn(folder), std::vector<std::wstring>{L"\x7FA4\x56FE\x6807.bmp"});
}

TEST_F(Win32FilesTest, ALongerFileIsReplacedWholeAndNothingIsLeftBeside) {
    // A 100000-byte file overwritten with three bytes shows that no tail of the old content
    // survives.
    putFile(at("a.bmp"), std::string(100000, 'o'));
    ASSERT_TRUE(save(files, at("a.bmp"), "new"));
    EXPECT_EQ(contentOf(at("a.bmp")), "new");
    EXPECT_EQ(namesIn(folder), std::vector<std::wstring>{L"a.bmp"});
}

TEST_F(Win32FilesTest, AnEmptyPictureCutsTheFileToNothing) {
    putFile(at("a.bmp"), "old");
    // An empty write still succeeds and must leave a zero-length file, not the old bytes.
    ASSERT_TRUE(save(files, at("a.bmp"), ""));
    EXPECT_EQ(contentOf(at("a.bmp")), "");
}

TEST_F(Win32FilesTest, AReadOnlyFileIsRefusedAndKeepsItsBytes) {
    putFile(at("a.bmp"), "old");
    ASSERT_TRUE(SetFileAttributesW(wideFromCp936(at("a.bmp")).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(save(files, at("a.bmp"), "new"));
    EXPECT_EQ(contentOf(at("a.bmp")), "old");
    EXPECT_EQ(namesIn(folder), std::vector<std::wstring>{L"a.bmp"});
}

TEST_F(Win32FilesTest, AFileOpenElsewhereWithoutSharingIsRefusedAndKeepsItsBytes) {
    putFile(at("a.bmp"), "old");
    // Share mode 0 makes every other open of the file fail while this handle lives; it is closed
    // before contentOf, which would otherwise be refused too.
    HANDLE other = CreateFileW(wideFromCp936(at("a.bmp")).c_str(), GENERIC_READ, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(save(files, at("a.bmp"), "new"));
    CloseHandle(other);
    EXPECT_EQ(contentOf(at("a.bmp")), "old");
}

TEST_F(Win32FilesTest, AFolderOrAMissingFolderOrBytesThatAreNoTextAreRefused) {
    // A directory at the target, a missing parent folder, an undecodable name and an empty path
    // must each fail without creating anything.
    ASSERT_TRUE(CreateDirectoryW(wideFromCp936(at("sub")).c_str(), nullptr));
    EXPECT_FALSE(save(files, at("sub"), "x"));
    EXPECT_FALSE(save(files, at("missing\\a.bmp"), "x"));
    EXPECT_FALSE(save(files, at("\x81\x20.bmp"), "x"));  // a lead byte without its trail
    EXPECT_FALSE(save(files, "", "x"));
    // Removed here because TearDown deletes only files.
    RemoveDirectoryW(wideFromCp936(at("sub")).c_str());
    EXPECT_TRUE(namesIn(folder).empty());
}

// A folder that takes no new file (the test run marks it immutable): the existing
// file is written in place instead, and nothing else appears there.
TEST(Win32FilesSealedFolder, AnExistingFileIsWrittenInPlace) {
    const char* sealed = std::getenv("TAVIMOR_SEALED_DIR");
    // Outside the test run the variable is unset and the test is skipped rather than failed.
    if (sealed == nullptr)
        GTEST_SKIP() << "TAVIMOR_SEALED_DIR is set by the test run";
    const std::string target = std::string(sealed) + "\\target.bmp";
    // The run prepares content longer than "new", so the in-place write must also shorten the
    // file.
    ASSERT_EQ(contentOf(target), "a much longer old content");
    Win32Files files;
    EXPECT_TRUE(save(files, target, "new"));
    EXPECT_EQ(contentOf(target), "new");
    EXPECT_EQ(namesIn(sealed), std::vector<std::wstring>{L"target.bmp"});
    // In the sealed folder a file that does not exist yet cannot be made.
    EXPECT_FALSE(save(files, std::string(sealed) + "\\other.bmp", "x"));
    // No fixture is used here, so the open-handle check that TearDown makes elsewhere is made
    // here.
    EXPECT_EQ(files.openHandleCount(), 0u);
}

}  // namespace
