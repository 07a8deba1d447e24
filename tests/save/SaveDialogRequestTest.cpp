// The save dialog's request and savePicture over a recording fake of the platform's
// dialog, the picture boxes and the file writer.
#include "save/SavePicture.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Kept as bytes, the form in which the settings and the request hold names.
const std::string avatarName = "QQ\xCD\xB7\xCF\xF1";          // QQ头像
const std::string groupIconName = "\xC8\xBA\xCD\xBC\xB1\xEA"; // 群图标
const std::string bmpDescription =
    "BMP\xCD\xBC\xCF\xF1\xCE\xC4\xBC\xFE(*.bmp)"; // BMP图像文件(*.bmp)

// The text before the buffer's first NUL.
std::string bufferText(const std::array<char, fileBufferSize>& buffer) {
    return std::string(buffer.data());
}

// True when every byte from the given index to the end is NUL; an index at or past the end gives
// true.
bool zeroFrom(const auto& buffer, std::size_t from) {
    for (std::size_t at = from; at < buffer.size(); ++at) {
        if (buffer[at] != '\0')
            return false;
    }
    return true;
}

// Both kinds must give identical requests apart from the name in the file buffer.
TEST(SaveDialogRequest, StartSettingsOfBothKindsAskForTheSameDialogWithTheirOwnName) {
    for (const auto& [kind, name] : {std::pair{PictureKind::Avatar, avatarName},
                                     std::pair{PictureKind::GroupIcon, groupIconName}}) {
        const SaveFileRequest request = buildSaveFileRequest(startSaveDialogSettings(kind));
        EXPECT_EQ(request.structSize, 76u);
        EXPECT_EQ(request.flags, 0x881826u);
        ASSERT_TRUE(request.filter.has_value());
        EXPECT_EQ(*request.filter, bmpDescription + "\0\0\0"s);
        EXPECT_EQ(request.filterIndex, 1u);
        EXPECT_EQ(request.maxFile, 260u);
        EXPECT_EQ(request.file.size(), 260u);
        EXPECT_EQ(bufferText(request.file), name);
        // Past the name, the whole 260-byte buffer is NUL.
        EXPECT_TRUE(zeroFrom(request.file, name.size()));
        EXPECT_EQ(request.maxFileTitle, 64u);
        EXPECT_EQ(request.fileTitle.size(), 64u);
        EXPECT_TRUE(zeroFrom(request.fileTitle, 0));
        EXPECT_EQ(request.defaultExtension, std::optional<std::string>("bmp"));
        EXPECT_FALSE(request.title.has_value());
        EXPECT_FALSE(request.initialDir.has_value());
    }
}

struct TypeListCase {
    const char* name;
    std::string filter;
    // Having no value means the filter gives no list at all.
    std::optional<std::string> list;
};

class TypeList : public testing::TestWithParam<TypeListCase> {};

TEST_P(TypeList, BarsBecomeNulBytesCharacterByCharacter) {
    EXPECT_EQ(buildTypeList(GetParam().filter), GetParam().list);
}

// Bars become NULs, and the lists shown end with three NULs. "All|*.*||" already ends with two and
// gets one more, while "Pictures|…|*.*" gets all three. A bar that is the second byte of a
// double-byte character stays as it is and does not count towards the end: in the last row the one
// real bar plus three more give four NULs.
INSTANTIATE_TEST_SUITE_P(
    Filters, TypeList,
    testing::Values(TypeListCase{"TheProgramsFilter", bmpDescription, bmpDescription + "\0\0\0"s},
                    TypeListCase{"Empty", "", std::nullopt},
                    TypeListCase{"OnlyWhiteSpace", " \t\r\n", std::nullopt},
                    TypeListCase{"PairsGetTheEndAppended", "Pictures|*.bmp;*.jpg|All|*.*",
                                 "Pictures\0*.bmp;*.jpg\0All\0*.*\0\0\0"s},
                    TypeListCase{"AnEndAlreadyThereIsKept", "All|*.*||", "All\0*.*\0\0\0"s},
                    TypeListCase{"TrailingWhiteSpaceDropped", "All|*.* \t ", "All\0*.*\0\0\0"s},
                    // 0x81 0x7C is one double-byte character whose second byte is "|".
                    TypeListCase{"BarAsSecondByteKept", "\x81|x|*.x", "\x81|x\0*.x\0\0\0"s},
                    TypeListCase{"SecondByteBarDoesNotEndTheList", "\x81||", "\x81|\0\0\0\0"s}),
    [](const testing::TestParamInfo<TypeListCase>& row) { return std::string(row.param.name); });

struct OptionsCase {
    const char* name;
    void (*change)(SaveDialogSettings&);
    std::uint32_t flags;
};

class Options : public testing::TestWithParam<OptionsCase> {};

TEST_P(Options, EachFlagAddsItsBit) {
    SaveDialogSettings settings = startSaveDialogSettings(PictureKind::Avatar);
    GetParam().change(settings);
    EXPECT_EQ(buildSaveFileRequest(settings).flags, GetParam().flags);
}

// Against the start value 0x881826, each row changes one bit. CreatePrompt adds 0x2000 and
// NoChangeDirectory adds 0x8. Turning off fileMustExist, overwritePrompt or pathMustExist removes
// 0x1000, 0x2 or 0x800. AllOff removes all three: 0x881826 − 0x1802 = 0x880024.
INSTANTIATE_TEST_SUITE_P(
    Flags, Options,
    testing::Values(
        OptionsCase{"AsStarted", [](SaveDialogSettings&) {}, 0x881826},
        OptionsCase{"CreatePrompt", [](SaveDialogSettings& s) { s.createPrompt = true; }, 0x883826},
        OptionsCase{"NoFileMustExist", [](SaveDialogSettings& s) { s.fileMustExist = false; },
                    0x880826},
        OptionsCase{"NoOverwritePrompt", [](SaveDialogSettings& s) { s.overwritePrompt = false; },
                    0x881824},
        OptionsCase{"NoPathMustExist", [](SaveDialogSettings& s) { s.pathMustExist = false; },
                    0x881026},
        OptionsCase{"NoChangeDirectory", [](SaveDialogSettings& s) { s.noChangeDirectory = true; },
                    0x88182E},
        OptionsCase{"AllOff",
                    [](SaveDialogSettings& s) {
                        // The chained assignment sets all three to false.
                        s.fileMustExist = s.overwritePrompt = s.pathMustExist = false;
                    },
                    0x880024}),
    [](const testing::TestParamInfo<OptionsCase>& row) { return std::string(row.param.name); });

// Starts from default settings rather than a kind's start settings.
TEST(SaveDialogRequest, OtherFieldsPassThroughOrAreNull) {
    SaveDialogSettings settings;
    settings.title = "Save";
    settings.initialDirectory = "/tmp";
    settings.defaultExtension = "";
    settings.filterIndex = 2;
    SaveFileRequest request = buildSaveFileRequest(settings);
    EXPECT_EQ(request.title, std::optional<std::string>("Save"));
    EXPECT_EQ(request.initialDir, std::optional<std::string>("/tmp"));
    EXPECT_FALSE(request.defaultExtension.has_value());
    // One is added to the index given: 2 becomes 3.
    EXPECT_EQ(request.filterIndex, 3u);
    EXPECT_EQ(request.file[0], '\0');

    settings.filterIndex = -5;
    // An index below range gives 1, while an empty filter drops the list and gives index 0,
    // whatever index is set.
    EXPECT_EQ(buildSaveFileRequest(settings).filterIndex, 1u);
    settings.filter = "";
    request = buildSaveFileRequest(settings);
    EXPECT_FALSE(request.filter.has_value());
    EXPECT_EQ(request.filterIndex, 0u);
}

// 300 bytes are cut to 259, so byte 259 of the 260-byte buffer holds the ending NUL.
TEST(SaveDialogRequest, ALongNameIsCutTo259BytesAndEnded) {
    SaveDialogSettings settings;
    settings.fileName = std::string(300, 'n');
    const SaveFileRequest request = buildSaveFileRequest(settings);
    EXPECT_EQ(bufferText(request.file), std::string(259, 'n'));
    EXPECT_EQ(request.file[259], '\0');
}

// The window as a save sees it: the two settings, a scripted dialog that records its
// requests, the picture boxes and the writes.
struct FakeWindow {
    std::map<PictureKind, SaveDialogSettings> settings{
        {PictureKind::Avatar, startSaveDialogSettings(PictureKind::Avatar)},
        {PictureKind::GroupIcon, startSaveDialogSettings(PictureKind::GroupIcon)}};
    std::map<PictureKind, ByteBlock> pictures{{PictureKind::Avatar, {0xFF, 0xD8, 0xFF}},
                                              {PictureKind::GroupIcon, {'G', 'I', 'F'}}};
    // Indexed by how many dialogs have come up so far, so a dialog beyond the answers given throws
    // from at.
    std::vector<std::string> answers; // the path chosen in each dialog; "" for Cancel
    std::vector<SaveFileRequest> requests;
    std::vector<PictureKind> picturesRead;
    std::vector<std::pair<std::string, ByteBlock>> writes;

    // The dialog fake records the request before filling in the answer, so requests hold what each
    // dialog was asked. The buffer is cleared before the answer is copied in, so no bytes of the
    // proposed name are left after it.
    SaveSeams seams() {
        return {[this](PictureKind kind) -> SaveDialogSettings& { return settings.at(kind); },
                [this](SaveFileRequest& request) {
                    requests.push_back(request);
                    const std::string answer = answers.at(requests.size() - 1);
                    if (answer.empty())
                        return false;
                    request.file.fill('\0');
                    std::copy(answer.begin(), answer.end(), request.file.begin());
                    return true;
                },
                [this](PictureKind kind) {
                    picturesRead.push_back(kind);
                    return pictures.at(kind);
                },
                [this](const std::string& path, const ByteBlock& block) {
                    writes.emplace_back(path, block);
                    return false; // a failure changes nothing
                }};
    }
};

TEST(SavePicture, CancelReadsAndWritesNothingAndKeepsTheName) {
    FakeWindow window;
    window.answers = {""};
    savePicture(PictureKind::Avatar, window.seams());
    ASSERT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(bufferText(window.requests[0].file), avatarName);
    EXPECT_TRUE(window.picturesRead.empty());
    EXPECT_TRUE(window.writes.empty());
    EXPECT_EQ(window.settings.at(PictureKind::Avatar).fileName, avatarName);
}

// The fourth request proposes the first avatar path, because each kind's dialog proposes the path
// its last save chose. The cancelled group icon dialog left its name, so the third request still
// carries the start name. The writes are recorded even though the fake reports failure, and the
// names still change.
TEST(SavePicture, OkWritesTheKindsBytesToTheChosenPathWhichTheNextDialogProposes) {
    FakeWindow window;
    window.answers = {"/home/u/a.bmp", "", "/home/u/g.bmp", "/home/u/b.bmp"};
    const SaveSeams seams = window.seams();

    savePicture(PictureKind::Avatar, seams);
    savePicture(PictureKind::GroupIcon, seams); // cancelled
    savePicture(PictureKind::GroupIcon, seams);
    savePicture(PictureKind::Avatar, seams);

    ASSERT_EQ(window.requests.size(), 4u);
    EXPECT_EQ(bufferText(window.requests[0].file), avatarName);
    EXPECT_EQ(bufferText(window.requests[1].file), groupIconName);
    EXPECT_EQ(bufferText(window.requests[2].file), groupIconName);
    EXPECT_EQ(bufferText(window.requests[3].file), "/home/u/a.bmp");
    EXPECT_EQ(window.picturesRead,
              (std::vector<PictureKind>{PictureKind::Avatar, PictureKind::GroupIcon,
                                        PictureKind::Avatar}));
    ASSERT_EQ(window.writes.size(), 3u);
    EXPECT_EQ(window.writes[0], std::pair("/home/u/a.bmp"s, ByteBlock{0xFF, 0xD8, 0xFF}));
    EXPECT_EQ(window.writes[1], std::pair("/home/u/g.bmp"s, ByteBlock{'G', 'I', 'F'}));
    EXPECT_EQ(window.writes[2], std::pair("/home/u/b.bmp"s, ByteBlock{0xFF, 0xD8, 0xFF}));
    EXPECT_EQ(window.settings.at(PictureKind::Avatar).fileName, "/home/u/b.bmp");
    EXPECT_EQ(window.settings.at(PictureKind::GroupIcon).fileName, "/home/u/g.bmp");
}

// Memory running out while the bytes are taken or written ends the save as a failed
// write does: the program goes on and the next save works.
TEST(SavePicture, MemoryRunningOutEndsTheSaveAndTheNextOneWorks) {
    // One seam is replaced in a copy of the seams, so the settings and the records stay shared
    // with window. The name is already a.bmp after the failed save, so it is changed before the
    // picture is read. The next save then writes b.bmp with the untouched seams.
    for (const bool inWrite : {false, true}) {
        FakeWindow window;
        window.answers = {"/home/u/a.bmp", "/home/u/b.bmp"};
        SaveSeams seams = window.seams();
        SaveSeams failing = seams;
        if (inWrite)
            failing.writeFile = [](const std::string&, const ByteBlock&) -> bool { throw std::bad_alloc(); };
        else
            failing.getPicture = [](PictureKind) -> ByteBlock { throw std::bad_alloc(); };
        EXPECT_NO_THROW(savePicture(PictureKind::Avatar, failing)) << inWrite;
        EXPECT_TRUE(window.writes.empty()) << inWrite;
        EXPECT_EQ(window.settings.at(PictureKind::Avatar).fileName, "/home/u/a.bmp") << inWrite;
        savePicture(PictureKind::Avatar, seams);
        ASSERT_EQ(window.writes.size(), 1u) << inWrite;
        EXPECT_EQ(window.writes[0], std::pair("/home/u/b.bmp"s, ByteBlock{0xFF, 0xD8, 0xFF}));
    }
}

// An empty picture still reaches the writer, as an empty block.
TEST(SavePicture, AnEmptyBoxIsWrittenAsTheEmptyBlock) {
    FakeWindow window;
    window.pictures[PictureKind::GroupIcon] = {};
    window.answers = {"empty.bmp"};
    savePicture(PictureKind::GroupIcon, window.seams());
    ASSERT_EQ(window.writes.size(), 1u);
    EXPECT_EQ(window.writes[0], std::pair("empty.bmp"s, ByteBlock{}));
}

// The fake writes the path and a NUL after it, and fileName is taken from the buffer up to that
// NUL.
TEST(ShowSaveDialog, TheFullPathTheDialogLeavesIsTakenUpToItsNul) {
    SaveDialogSettings settings = startSaveDialogSettings(PictureKind::Avatar);
    const std::string chosen = "/d/" + avatarName + ".bmp";
    const bool confirmed = showSaveDialog(settings, [&](SaveFileRequest& request) {
        std::copy(chosen.begin(), chosen.end(), request.file.begin());
        request.file[chosen.size()] = '\0';
        return true;
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(settings.fileName, chosen);
}

} // namespace
