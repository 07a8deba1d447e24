// writeBytesToFile's rules over files held in memory: which way a save takes when a
// step is refused or fails, and what is left of the target and beside it.
#include "save/WriteBytesToFile.h"
#include "tests/save/FakeFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The path that every case saves to; it exists only in the in-memory files and is never looked up
// on a real disk.
const std::string target = "/f/picture.bmp";
const ByteBlock oldBytes{'o', 'l', 'd', 1, 2, 3};
const ByteBlock newBytes{'n', 'e', 'w', 0, 0xFF};
const ByteBlock halfOfNew{'n', 'e'};
// The facts an existing target starts with. The test expects its mode, owner and group to survive
// every save that leaves the file.
constexpr FileFacts oldFacts{FileFacts::Kind::Regular, 0640, 1234, 1235};

// Way is judged from the recorded calls. InPlace means the save called "truncate" or
// "createLocked" on the target. Beside means it called neither, and this includes rows where the
// save stopped before writing anything.
enum class Way { Beside, InPlace };

// One row of the table: whether the target exists first, how the fake is scripted, and the
// expected result, the target's bytes afterwards and the way taken.
struct RulesCase {
    const char* name;
    bool exists;
    FakeFiles::Script script;
    bool saved;
    std::optional<ByteBlock> left; // the target's bytes afterwards; none: no file
    Way way;
};

// Gives a script whose folder takes no new file, so the save must not make a temporary file beside
// the target.
FakeFiles::Script refuseFolder() {
    FakeFiles::Script script;
    script.folderTakesFiles = false;
    return script;
}

// Starts from the default script and applies one change. The capture-less lambdas in the table
// convert to this function pointer.
FakeFiles::Script with(void (*change)(FakeFiles::Script&)) {
    FakeFiles::Script script;
    change(script);
    return script;
}

const RulesCase rulesCases[] = {
    // An existing file.
    {"Beside", true, {}, true, newBytes, Way::Beside},
    {"FolderTakesNoFile", true, refuseFolder(), true, newBytes, Way::InPlace},
    {"TemporaryFileRefused", true, with([](auto& s) { s.createRefused = true; }), true, newBytes,
     Way::InPlace},
    {"OwnerOrModeRefused", true, with([](auto& s) { s.takeOver = FileStep::Refused; }), true,
     newBytes, Way::InPlace},
    {"OwnerOrModeFailed", true, with([](auto& s) { s.takeOver = FileStep::Failed; }), false,
     oldBytes, Way::Beside},
    {"RenameRefused", true, with([](auto& s) { s.rename = FileStep::Refused; }), true, newBytes,
     Way::InPlace},
    {"RenameFailed", true, with([](auto& s) { s.rename = FileStep::Failed; }), false, oldBytes,
     Way::Beside},
    {"TemporaryWriteStops", true,
     with([](auto& s) { s.writeStopsHalfWayIn = FakeFiles::temporaryName; }), false, oldBytes,
     Way::Beside},
    {"InPlaceWriteStops", true,
     with([](auto& s) {
         // With no room beside the target, the write goes into the target itself. Stopping half
         // way leaves only halfOfNew, because the old bytes were already cut.
         s.folderTakesFiles = false;
         s.writeStopsHalfWayIn = target;
     }),
     false, halfOfNew, Way::InPlace},
    {"LockRefused", true, with([](auto& s) { s.lockRefused = true; }), false, oldBytes,
     Way::Beside},
    {"LockRefusedWhereOnlyInPlaceIsLeft", true,
     with([](auto& s) {
         // The lock is refused before anything is cut. The old bytes stay, and since neither
         // truncate nor createLocked ran, the way counts as Beside.
         s.folderTakesFiles = false;
         s.lockRefused = true;
     }),
     false, oldBytes, Way::Beside},
    // No file yet.
    {"NewBeside", false, {}, true, newBytes, Way::Beside},
    {"NewFolderTakesNoFile", false, refuseFolder(), false, std::nullopt, Way::Beside},
    {"NewTemporaryFileRefused", false, with([](auto& s) { s.createRefused = true; }), true,
     newBytes, Way::InPlace},
    {"NewRenameRefused", false, with([](auto& s) { s.rename = FileStep::Refused; }), true,
     newBytes, Way::InPlace},
    {"NewRenameFailed", false, with([](auto& s) { s.rename = FileStep::Failed; }), false,
     std::nullopt, Way::Beside},
    {"NewInPlaceWriteStops", false,
     with([](auto& s) {
         // The target is created in place and the write stops half way. No file may be left, so
         // the half-written new file must be gone.
         s.createRefused = true;
         s.writeStopsHalfWayIn = target;
     }),
     false, std::nullopt, Way::InPlace},
};

void PrintTo(const RulesCase& row, std::ostream* out) {
    *out << row.name;
}

class Rules : public testing::TestWithParam<RulesCase> {};

// True when the fake recorded a call under that name at least once.
bool called(const FakeFiles& files, const char* name) {
    return std::ranges::find(files.calls, name) != files.calls.end();
}

TEST_P(Rules, TakeTheWayTheFolderAllowsAndLeaveOnlyTheTarget) {
    const RulesCase& row = GetParam();
    FakeFiles files;
    files.script = row.script;
    if (row.exists)
        files.files[target] = {oldBytes, oldFacts};

    EXPECT_EQ(writeBytesToFile(target, {ByteView(newBytes)}, files), row.saved);

    // Together with the next check, this demands that the target is the only file left. Any
    // temporary file still present makes the size 2, or 1 with no target.
    EXPECT_EQ(files.files.contains(target), row.left.has_value());
    EXPECT_EQ(files.files.size(), row.left ? 1u : 0u) << "a file was left beside the target";
    if (row.left && files.files.contains(target)) {
        const FakeFiles::File& left = files.files.at(target);
        EXPECT_EQ(left.bytes, *row.left);
        // Whichever way it was written, an existing file keeps mode, owner and group.
        const FileFacts facts =
            row.exists ? oldFacts : FileFacts{FileFacts::Kind::Regular, 0644, 1000, 1000};
        EXPECT_EQ(left.facts.mode, facts.mode);
        EXPECT_EQ(left.facts.owner, facts.owner);
        EXPECT_EQ(left.facts.group, facts.group);
    }
    // The way taken is read back from the calls, matching Way's meaning above.
    EXPECT_EQ(called(files, "truncate") || called(files, "createLocked"), row.way == Way::InPlace);
    EXPECT_EQ(files.openHandles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, Rules, testing::ValuesIn(rulesCases),
                         [](const testing::TestParamInfo<RulesCase>& row) {
                             return std::string(row.param.name);
                         });

// In place, the target is cut only once its lock is held, and never when it is not.
TEST(RulesInPlace, TheTargetIsCutOnlyUnderItsLock) {
    FakeFiles files;
    files.script.folderTakesFiles = false;
    files.files[target] = {oldBytes, oldFacts};
    ASSERT_TRUE(writeBytesToFile(target, {ByteView(newBytes)}, files));
    // The recorded calls must be exactly these two, in this order, so the truncate comes after the
    // lock is taken.
    EXPECT_EQ(files.calls, (std::vector<std::string>{"openLocked", "truncate"}));
}

TEST(RulesInPlace, AReadOnlyFileIsNeitherOpenedNorTried) {
    FakeFiles files;
    files.files[target] = {oldBytes, {FileFacts::Kind::Regular, 0444, 1234, 1235}};
    // Calls accumulate across both passes. An empty list at the end therefore proves that neither
    // folder setting led to any recorded call.
    for (const bool folderTakesFiles : {true, false}) {
        files.script.folderTakesFiles = folderTakesFiles;
        EXPECT_FALSE(writeBytesToFile(target, {ByteView(newBytes)}, files));
    }
    EXPECT_TRUE(files.calls.empty());
    EXPECT_EQ(files.files.at(target).bytes, oldBytes);
}

} // namespace
