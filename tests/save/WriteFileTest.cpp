// writeBytesToFile with the real POSIX file functions on real files: exact bytes,
// replacing, refusals that leave the target as it was, failures part way that leave
// the old file and no other file behind, links, permissions and Chinese names.
#include "desk/qt/FileNames.h"
#include "desk/qt/PosixFiles.h"
#include "save/WriteBytesToFile.h"
#include "tests/fixtures/PictureWriters.h"
#include "tests/save/InChild.h"
#include "tests/standin/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;
using savetest::becomeNobody;
using savetest::canActAsNobody;
using savetest::inChild;
using savetest::nobody;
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

struct stat factsOf(const fs::path& path) {
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0)
        facts.st_ino = 0;
    return facts;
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

// Saves made by an ordinary user: the test, run as root, makes the folder and the file
// of each case, and a child that has become "nobody" saves. Where the folder takes a
// file beside the target the content comes in a new file (a new inode); elsewhere the
// target itself is written, as opening it for writing would.
enum class Way { Beside, InPlace, None };

struct UserCase {
    const char* name;
    uid_t folderOwner;
    unsigned folderMode;
    std::optional<uid_t> fileOwner; // none: no file yet
    unsigned fileMode;
    Way way;
};

constexpr uid_t root = 0;

const UserCase userCases[] = {
    {"NewFileInOwnFolder", nobody, 0755, std::nullopt, 0, Way::Beside},
    {"OwnFileKeepsItsMode", nobody, 0755, nobody, 0640, Way::Beside},
    {"OwnReadOnlyFileRefused", nobody, 0755, nobody, 0444, Way::None},
    {"NewFileInRootsFolderRefused", root, 0755, std::nullopt, 0, Way::None},
    {"OwnFileInRootsFolder", root, 0755, nobody, 0644, Way::InPlace},
    {"OwnFileInAFolderNobodyMayWrite", nobody, 0555, nobody, 0644, Way::InPlace},
    {"OthersFileInAStickySharedFolder", root, 01777, root, 0666, Way::InPlace},
    {"OthersFileWhoseOwnerCannotBeGivenBack", root, 0777, root, 0666, Way::InPlace},
    {"OthersFileOnlyItsOwnerMayWriteRefused", root, 0777, root, 0644, Way::None},
};

void PrintTo(const UserCase& row, std::ostream* out) {
    *out << row.name;
}

class AsAnOrdinaryUser : public testing::TestWithParam<UserCase> {};

TEST_P(AsAnOrdinaryUser, SavesWhatTheUserMayWriteAndLeavesNothingElse) {
    if (!canActAsNobody())
        GTEST_SKIP() << "needs the superuser, to become the ordinary user nobody (65534)";
    const UserCase& row = GetParam();
    TempFolder scratch;
    ASSERT_EQ(::chmod(scratch.path.c_str(), 0755), 0);
    const fs::path folder = scratch.path / "case";
    const fs::path target = folder / "picture.bmp";
    fs::create_directory(folder);
    if (row.fileOwner) {
        scratch.write("case/picture.bmp", oldBytes);
        ASSERT_EQ(::chown(target.c_str(), *row.fileOwner, *row.fileOwner), 0);
        ASSERT_EQ(::chmod(target.c_str(), row.fileMode), 0);
    }
    ASSERT_EQ(::chown(folder.c_str(), row.folderOwner, row.folderOwner), 0);
    ASSERT_EQ(::chmod(folder.c_str(), row.folderMode), 0);
    const ino_t oldInode = factsOf(target).st_ino;

    const std::optional<std::string> answer = inChild([&]() -> std::string {
        if (!becomeNobody())
            return "could not become nobody";
        return write(target, newBytes) ? "saved" : "refused";
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, row.way == Way::None ? "refused" : "saved");

    const bool fileLeft = row.fileOwner || row.way != Way::None;
    EXPECT_EQ(namesIn(folder),
              fileLeft ? std::set<std::string>{"picture.bmp"} : std::set<std::string>{});
    if (!fileLeft)
        return;
    EXPECT_EQ(readAll(target), row.way == Way::None ? oldBytes : newBytes);
    const struct stat facts = factsOf(target);
    EXPECT_EQ(facts.st_mode & 07777u, row.fileOwner ? row.fileMode : 0644u);
    EXPECT_EQ(facts.st_uid, row.fileOwner.value_or(nobody));
    EXPECT_EQ(facts.st_gid, row.fileOwner.value_or(nobody));
    if (row.fileOwner && row.way != Way::None) {
        EXPECT_EQ(facts.st_ino == oldInode, row.way == Way::InPlace);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AsAnOrdinaryUser, testing::ValuesIn(userCases),
                         [](const testing::TestParamInfo<UserCase>& row) {
                             return std::string(row.param.name);
                         });

// A link in the user's folder onto files on another file system: the new content is
// made beside the file the link names, where it can be renamed into place, not beside
// the link, from where a rename would cross file systems. The tmpfs is mounted in a
// mount namespace of a child's own, which then saves as an ordinary user: as nobody,
// which needs the superuser, or as the user running the test with no capability left,
// which any user may be where user namespaces are allowed.
enum class Saver { Nobody, Runner };

void PrintTo(Saver saver, std::ostream* out) {
    *out << (saver == Saver::Nobody ? "Nobody" : "Runner");
}

class LinkOntoAnotherFileSystem : public testing::TestWithParam<Saver> {
protected:
    TempFolder folder;
};

// Makes the child the saver; the empty text when it did, else what went wrong.
std::string becomeSaver(Saver saver, const fs::path& tmpfs) {
    if (saver == Saver::Runner)
        return savetest::dropCapabilities() ? "" : "could not drop capabilities";
    if (::chown(tmpfs.c_str(), nobody, nobody) != 0 ||
        ::chown((tmpfs / "picture.bmp").c_str(), nobody, nobody) != 0)
        return "no files for nobody";
    return becomeNobody() ? "" : "could not become nobody";
}

TEST_P(LinkOntoAnotherFileSystem, IsReplacedOnThatFileSystem) {
    const Saver saver = GetParam();
    if (saver == Saver::Nobody && !canActAsNobody())
        GTEST_SKIP() << "needs the superuser, to become the ordinary user nobody (65534)";
    const fs::path own = folder.path / "own";
    const fs::path other = folder.path / "tmpfs";
    ASSERT_EQ(::chmod(folder.path.c_str(), 0755), 0);
    fs::create_directory(own);
    fs::create_directory(other);
    if (saver == Saver::Nobody) {
        ASSERT_EQ(::chown(own.c_str(), nobody, nobody), 0);
    }
    fs::create_symlink(other / "picture.bmp", own / "picture.bmp");
    fs::create_symlink(other / "new.bmp", own / "new.bmp");

    const std::optional<std::string> answer = inChild([&]() -> std::string {
        if (!savetest::enterOwnMountNamespace())
            return "no namespace";
        if (::mount("tavimor-test", other.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
            return "no mount";
        if (factsOf(other).st_dev == factsOf(own).st_dev)
            return "one file system";
        folder.write("tmpfs/picture.bmp", oldBytes);
        if (::chmod((other / "picture.bmp").c_str(), 0640) != 0)
            return "no file to replace";
        const ino_t oldInode = factsOf(other / "picture.bmp").st_ino;
        if (const std::string failed = becomeSaver(saver, other); !failed.empty())
            return failed;
        std::string report = write(own / "picture.bmp", newBytes) ? "replaced" : "refused";
        report += write(own / "new.bmp", newBytes) ? " created" : " refused";
        for (const char* name : {"picture.bmp", "new.bmp"})
            report += readAll(other / name) == newBytes ? " new bytes" : " other bytes";
        const struct stat facts = factsOf(other / "picture.bmp");
        report += facts.st_ino == oldInode ? " in place" : " beside";
        report += (facts.st_mode & 07777u) == 0640u ? " mode kept" : " mode changed";
        for (const fs::path& place : {own, other}) {
            report += " |";
            for (const std::string& name : namesIn(place))
                report += " " + name;
        }
        return report;
    });
    ASSERT_TRUE(answer.has_value());
    if (*answer == "no namespace" || *answer == "no mount")
        GTEST_SKIP() << "no tmpfs can be mounted in a mount namespace of a child's own here (" << *answer << ")";
    EXPECT_EQ(*answer, "replaced created new bytes new bytes beside mode kept"
                       " | new.bmp picture.bmp | new.bmp picture.bmp");
    EXPECT_TRUE(fs::is_symlink(own / "picture.bmp"));
}

INSTANTIATE_TEST_SUITE_P(Savers, LinkOntoAnotherFileSystem, testing::Values(Saver::Nobody, Saver::Runner),
                         [](const testing::TestParamInfo<Saver>& saver) {
                             return std::string(saver.param == Saver::Nobody ? "AsNobody" : "AsTheRunningUser");
                         });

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

// Devices are written in place: /dev/full reports its failure, /dev/null takes the
// bytes, and both stay the devices. They are the machine's devices bind-mounted onto
// files of the test's folder in a mount namespace of a child's own, so a save that went
// wrong could never replace the machine's /dev/null or /dev/full: a rename onto a mount
// point fails, and a temporary file would be made in the test's folder.
TEST_F(WriteFile, DevFullReportsFailureAndDevNullIsWrittenInPlace) {
    const std::optional<std::string> answer = inChild([&]() -> std::string {
        if (!savetest::enterOwnMountNamespace())
            return "no namespace";
        for (const std::string name : {"full", "null"}) {
            folder.write(name, {});
            if (::mount(("/dev/" + name).c_str(), (folder.path / name).c_str(), nullptr, MS_BIND, nullptr) != 0)
                return "no bind mount";
        }
        std::string report = write(folder.path / "full", newBytes) ? "full written" : "full refused";
        report += write(folder.path / "null", newBytes) ? ", null written |" : ", null refused |";
        for (const std::string& name : namesIn(folder.path))
            report += " " + name + (S_ISCHR(factsOf(folder.path / name).st_mode) ? " device" : " file");
        return report;
    });
    ASSERT_TRUE(answer.has_value());
    if (*answer == "no namespace" || *answer == "no bind mount")
        GTEST_SKIP() << "no device can be bound into a mount namespace of a child's own here (" << *answer << ")";
    EXPECT_EQ(*answer, "full refused, null written | full device null device");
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

void PrintTo(const StepCase& row, std::ostream* out) {
    *out << row.name;
}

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
