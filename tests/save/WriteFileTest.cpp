// writeBytesToFile with the real POSIX file functions on real files: exact bytes,
// replacing, refusals that leave the target as it was, failures part way that leave
// the old file and no other file behind, links, permissions and Chinese names.
#include "platform/FileNames.h"
#include "platform/PosixFiles.h"
#include "save/WriteBytesToFile.h"
#include "tests/fixtures/PictureWriters.h"
#include "tests/standin/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;
using standin::testing::TempFolder;

namespace {

ByteBlock readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteBlock(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

unsigned modeOf(const fs::path& path) {
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0 ? facts.st_mode & 07777u : 0xFFFFu;
}

bool write(const fs::path& path, const ByteBlock& block) {
    PosixFiles files;
    return writeBytesToFile(path.string(), {ByteView(block)}, files);
}

const ByteBlock oldBytes = ByteBlock(1000, 0x5A);
const ByteBlock newBytes{'n', 'e', 'w', 0, 0xFF};

class WriteFile : public testing::Test {
protected:
    TempFolder folder;
    fs::path target = folder.path / "picture.bmp";
};

TEST_F(WriteFile, AJpegIsWrittenByteForByteUnderABmpName) {
    const ByteBlock jpeg = writeJpeg(patternImage(48, 40), 85, false);
    ASSERT_TRUE(write(target, jpeg));
    const ByteBlock written = readAll(target);
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[0], 0xFF);
    EXPECT_EQ(written[1], 0xD8);
    EXPECT_EQ(written, jpeg);
    EXPECT_EQ(namesIn(folder.path), std::set<std::string>{"picture.bmp"});
}

TEST_F(WriteFile, TheEmptyBlockMakesAFileOfNoBytesOrCutsOneToNone) {
    ASSERT_TRUE(write(target, {}));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
    folder.write("old.bmp", oldBytes);
    ASSERT_TRUE(write(folder.path / "old.bmp", {}));
    EXPECT_EQ(fs::file_size(folder.path / "old.bmp"), 0u);
}

TEST_F(WriteFile, AnExistingFileIsReplacedNotAppendedTo) {
    folder.write("picture.bmp", oldBytes);
    ASSERT_TRUE(write(target, newBytes));
    EXPECT_EQ(readAll(target), newBytes);
    EXPECT_EQ(namesIn(folder.path), std::set<std::string>{"picture.bmp"});
}

TEST_F(WriteFile, BlocksAreWrittenInOrder) {
    PosixFiles files;
    const ByteBlock first{1, 2}, none, second{3};
    ASSERT_TRUE(writeBytesToFile(target.string(),
                                 {ByteView(first), ByteView(none), ByteView(second)}, files));
    EXPECT_EQ(readAll(target), (ByteBlock{1, 2, 3}));
}

TEST_F(WriteFile, AnEmptyPathOrAFolderIsRefused) {
    PosixFiles files;
    EXPECT_FALSE(writeBytesToFile("", {ByteView(newBytes)}, files));
    fs::create_directory(target);
    EXPECT_FALSE(write(target, newBytes));
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(WriteFile, AReadOnlyFileIsRefusedAndLeftUnchanged) {
    folder.write("picture.bmp", oldBytes);
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(write(target, newBytes));
    EXPECT_EQ(readAll(target), oldBytes);
    EXPECT_EQ(modeOf(target), 0444u);
    EXPECT_EQ(namesIn(folder.path), std::set<std::string>{"picture.bmp"});
}

// The superuser too takes a folder nobody may write as one that takes no new file;
// a file in it that may be written is written in place, keeping its mode.
TEST_F(WriteFile, AFolderNobodyMayWriteTakesNoNewFileButItsFileIsWrittenInPlace) {
    const fs::path locked = folder.path / "locked";
    fs::create_directory(locked);
    std::ofstream(locked / "picture.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(oldBytes.data()),
               static_cast<std::streamsize>(oldBytes.size()));
    ::chmod((locked / "picture.bmp").c_str(), 0640);
    ::chmod(locked.c_str(), 0555);
    EXPECT_FALSE(write(locked / "new.bmp", newBytes));
    EXPECT_TRUE(write(locked / "picture.bmp", newBytes));
    EXPECT_EQ(namesIn(locked), std::set<std::string>{"picture.bmp"});
    EXPECT_EQ(readAll(locked / "picture.bmp"), newBytes);
    EXPECT_EQ(modeOf(locked / "picture.bmp"), 0640u);
    ::chmod(locked.c_str(), 0700);
}

TEST_F(WriteFile, InPlaceAFileLockedByAnotherSaverIsNotCut) {
    folder.write("picture.bmp", oldBytes);
    const int holder = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    ::chmod(folder.path.c_str(), 0555);
    EXPECT_FALSE(write(target, newBytes));
    ::chmod(folder.path.c_str(), 0700);
    ::close(holder);
    EXPECT_EQ(readAll(target), oldBytes);
}

TEST_F(WriteFile, AFileLockedByAnotherSaverIsRefusedAndLeftUnchanged) {
    folder.write("picture.bmp", oldBytes);
    const int holder = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_FALSE(write(target, newBytes));
    ::close(holder);
    EXPECT_EQ(readAll(target), oldBytes);
    EXPECT_EQ(namesIn(folder.path), std::set<std::string>{"picture.bmp"});
    EXPECT_TRUE(write(target, newBytes)); // once the lock is gone
}

TEST_F(WriteFile, DevFullReportsFailureAndStaysTheDevice) {
    EXPECT_FALSE(write("/dev/full", newBytes));
    struct stat facts {};
    ASSERT_EQ(::stat("/dev/full", &facts), 0);
    EXPECT_TRUE(S_ISCHR(facts.st_mode));
    EXPECT_TRUE(write("/dev/null", newBytes)); // a device is written in place
    ASSERT_EQ(::stat("/dev/null", &facts), 0);
    EXPECT_TRUE(S_ISCHR(facts.st_mode));
}

// A disk that fills part way, made real with the file size limit: the write into the
// new file fails after 4 KiB, and the old file must come through whole.
TEST_F(WriteFile, ADiskFullPartWayKeepsTheOldFileAndLeavesNothingElse) {
    folder.write("picture.bmp", oldBytes);
    const ByteBlock large(64 * 1024, 0x33);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = write(target, large);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(readAll(target), oldBytes);
    EXPECT_EQ(namesIn(folder.path), std::set<std::string>{"picture.bmp"});
}

// The real file functions with one step made to refuse or to fail.
class FaultyFiles final : public Files {
public:
    enum class Step {
        Create, Write, TakeOverRefused, TakeOverFails, Sync, Close, RenameRefused, RenameFails
    };
    explicit FaultyFiles(Step failingStep) : failing(failingStep) {}

    std::optional<std::string> followLinks(const std::string& path) override {
        return real.followLinks(path);
    }
    FileFacts inspect(const std::string& path) override { return real.inspect(path); }
    bool mayWrite(const std::string& path) override { return real.mayWrite(path); }
    int openLocked(const std::string& path) override { return real.openLocked(path); }
    int createLocked(const std::string& path) override { return real.createLocked(path); }
    std::optional<TemporaryFile> createBeside(const std::string& path) override {
        if (failing == Step::Create)
            return std::nullopt;
        const auto made = real.createBeside(path);
        if (made)
            temporaryHandle = made->handle;
        return made;
    }
    bool truncate(int handle) override { return real.truncate(handle); }
    std::size_t write(int handle, ByteView bytes) override {
        if (failing == Step::Write)
            return real.write(handle, bytes.first(bytes.size() / 2));
        return real.write(handle, bytes);
    }
    FileStep takeOver(int handle, const FileFacts& facts) override {
        if (failing == Step::TakeOverRefused)
            return FileStep::Refused;
        return failing == Step::TakeOverFails ? FileStep::Failed : real.takeOver(handle, facts);
    }
    bool sync(int handle) override { return real.sync(handle) && failing != Step::Sync; }
    bool close(int handle) override {
        const bool closed = real.close(handle);
        return closed && !(failing == Step::Close && handle == temporaryHandle);
    }
    FileStep rename(const std::string& from, const std::string& to) override {
        if (failing == Step::RenameRefused)
            return FileStep::Refused;
        return failing == Step::RenameFails ? FileStep::Failed : real.rename(from, to);
    }
    bool remove(const std::string& path) override { return real.remove(path); }

private:
    PosixFiles real;
    Step failing;
    int temporaryHandle = -1;
};

// A step refused means the temporary way is not open here: the target is written in
// place. A step that fails leaves the old file and no other.
struct StepCase {
    const char* name;
    FaultyFiles::Step step;
    bool replaces; // an existing file
    bool creates;  // no file yet
};

const StepCase stepCases[] = {
    {"Create", FaultyFiles::Step::Create, true, true},
    {"Write", FaultyFiles::Step::Write, false, false},
    // A new file has no permissions to take over: that step is not taken for it.
    {"TakeOverRefused", FaultyFiles::Step::TakeOverRefused, true, true},
    {"TakeOverFails", FaultyFiles::Step::TakeOverFails, false, true},
    {"Sync", FaultyFiles::Step::Sync, false, false},
    {"Close", FaultyFiles::Step::Close, false, false},
    {"RenameRefused", FaultyFiles::Step::RenameRefused, true, true},
    {"RenameFails", FaultyFiles::Step::RenameFails, false, false},
};

class FailingStep : public testing::TestWithParam<StepCase> {};

TEST_P(FailingStep, ReplacesInPlaceOrKeepsTheOldFileAndLeavesNoOtherFile) {
    TempFolder folder;
    const fs::path target = folder.path / "picture.bmp";
    folder.write("picture.bmp", oldBytes);
    ::chmod(target.c_str(), 0604);
    FaultyFiles files(GetParam().step);
    EXPECT_EQ(writeBytesToFile(target.string(), {ByteView(newBytes)}, files), GetParam().replaces);
    EXPECT_EQ(readAll(target), GetParam().replaces ? newBytes : oldBytes);
    EXPECT_EQ(modeOf(target), 0604u);
    EXPECT_EQ(namesIn(folder.path), std::set<std::string>{"picture.bmp"});
}

TEST_P(FailingStep, CreatesInPlaceOrMakesNoFileAtAll) {
    TempFolder folder;
    FaultyFiles files(GetParam().step);
    EXPECT_EQ(writeBytesToFile((folder.path / "new.bmp").string(), {ByteView(newBytes)}, files),
              GetParam().creates);
    EXPECT_EQ(namesIn(folder.path),
              GetParam().creates ? std::set<std::string>{"new.bmp"} : std::set<std::string>{});
    if (GetParam().creates) {
        EXPECT_EQ(readAll(folder.path / "new.bmp"), newBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, FailingStep, testing::ValuesIn(stepCases),
                         [](const testing::TestParamInfo<StepCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(WriteFile, ALinkIsWrittenThroughToTheFileItNames) {
    const fs::path inner = folder.path / "inner";
    fs::create_directory(inner);
    folder.write("inner/real.bmp", oldBytes);
    fs::create_symlink(inner / "real.bmp", folder.path / "absolute.bmp");
    fs::create_symlink("inner/real.bmp", folder.path / "relative.bmp");
    fs::create_symlink("relative.bmp", folder.path / "chained.bmp");
    fs::create_symlink("inner/later.bmp", folder.path / "dangling.bmp");

    for (const char* link : {"absolute.bmp", "relative.bmp", "chained.bmp"}) {
        const ByteBlock bytes{static_cast<std::uint8_t>(link[0]), 1, 2};
        ASSERT_TRUE(write(folder.path / link, bytes)) << link;
        EXPECT_TRUE(fs::is_symlink(folder.path / link)) << link;
        EXPECT_EQ(readAll(inner / "real.bmp"), bytes) << link;
    }
    ASSERT_TRUE(write(folder.path / "dangling.bmp", newBytes));
    EXPECT_TRUE(fs::is_symlink(folder.path / "dangling.bmp"));
    EXPECT_EQ(readAll(inner / "later.bmp"), newBytes);
    EXPECT_EQ(namesIn(inner), (std::set<std::string>{"later.bmp", "real.bmp"}));
}

TEST_F(WriteFile, LinksThatLoopAreRefused) {
    fs::create_symlink("b.bmp", folder.path / "a.bmp");
    fs::create_symlink("a.bmp", folder.path / "b.bmp");
    EXPECT_FALSE(write(folder.path / "a.bmp", newBytes));
    EXPECT_EQ(namesIn(folder.path), (std::set<std::string>{"a.bmp", "b.bmp"}));
}

TEST_F(WriteFile, AnExistingFileKeepsItsPermissionsAndOwnerANewOneTakesTheMask) {
    const mode_t savedMask = ::umask(077);
    folder.write("picture.bmp", oldBytes);
    ::chmod(target.c_str(), 0664);
    const bool chownable = ::geteuid() == 0 && ::chown(target.c_str(), 65534, 65534) == 0;
    const bool replaced = write(target, newBytes);
    ::umask(022);
    const bool created = write(folder.path / "new.bmp", newBytes);
    ::umask(savedMask);

    ASSERT_TRUE(replaced);
    EXPECT_EQ(readAll(target), newBytes);
    EXPECT_EQ(modeOf(target), 0664u);
    if (chownable) {
        struct stat facts {};
        ASSERT_EQ(::stat(target.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_uid, 65534u);
        EXPECT_EQ(facts.st_gid, 65534u);
    }
    ASSERT_TRUE(created);
    EXPECT_EQ(modeOf(folder.path / "new.bmp"), 0644u);
}

TEST_F(WriteFile, AChineseNameIsWrittenUnderExactlyThatName) {
    const std::string cp936Name = "\xCD\xBC\xC6\xAC.bmp"; // 图片.bmp
    const std::optional<std::string> name =
        fileSystemName((folder.path.string() + "/") + cp936Name);
    ASSERT_TRUE(name.has_value());
    ASSERT_TRUE(write(*name, newBytes));
    EXPECT_EQ(namesIn(folder.path), std::set<std::string>{"\xE5\x9B\xBE\xE7\x89\x87.bmp"}); // UTF-8
    EXPECT_EQ(readAll(folder.path / "\xE5\x9B\xBE\xE7\x89\x87.bmp"), newBytes);
}

TEST(FileNames, NamesPassOnlyWhenTheyComeBackUnchanged) {
    EXPECT_EQ(fileSystemName("/t/\xC8\xBA\xCD\xBC\xB1\xEA.bmp"), // 群图标
              std::optional<std::string>("/t/\xE7\xBE\xA4\xE5\x9B\xBE\xE6\xA0\x87.bmp"));
    EXPECT_FALSE(fileSystemName("/t/\xFF\xFF.bmp").has_value()); // not a code page text
    EXPECT_EQ(cp936FileName(QString::fromUtf8("/t/\xE7\xBE\xA4\xE5\x9B\xBE\xE6\xA0\x87.bmp")),
              std::optional<std::string>("/t/\xC8\xBA\xCD\xBC\xB1\xEA.bmp"));
    // Beyond the two-byte code page, GB18030's four-byte form carries it there and back.
    const QString emoji = QString::fromUtf8("/t/\xF0\x9F\x98\x80.bmp");
    const std::optional<std::string> emojiBytes = cp936FileName(emoji);
    ASSERT_TRUE(emojiBytes.has_value());
    EXPECT_EQ(fileSystemName(*emojiBytes), std::optional<std::string>(emoji.toStdString()));
    // A name Qt read from bytes that were no UTF-8, and a lone surrogate.
    EXPECT_FALSE(cp936FileName(QString::fromUtf8("/t/a\xFF.bmp")).has_value());
    EXPECT_FALSE(
        cp936FileName(QStringLiteral("/t/a") + QChar(0xD800) + QStringLiteral(".bmp")).has_value());
}

} // namespace
