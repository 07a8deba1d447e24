// viewPicture over fakes of the number boxes, the message box, the download and the
// picture boxes.
#include "lookup/ViewPicture.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The text in UTF-8, to compare code page 936 bytes with readable Chinese.
std::string utf8FromCp936(const std::string& bytes) {
    iconv_t convert = iconv_open("UTF-8", "CP936");
    if (convert == reinterpret_cast<iconv_t>(-1))
        return "(no converter)";
    std::string in = bytes;
    std::string out(bytes.size() * 4, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size();
    std::size_t toLeft = out.size();
    const std::size_t done = iconv(convert, &from, &fromLeft, &to, &toLeft);
    iconv_close(convert);
    if (done == static_cast<std::size_t>(-1))
        return "(not code page 936)";
    out.resize(out.size() - toLeft);
    return out;
}

struct Message {
    std::string text;
    std::string title;
    unsigned type;
};

// The window as the lookup sees it.
struct FakeWindow {
    std::map<PictureKind, std::string> numbers;
    ByteBlock answer{'G', 'I', 'F'};
    std::vector<Message> messages;
    std::vector<std::string> addresses;
    std::map<PictureKind, ByteBlock> pictures{{PictureKind::Avatar, {1}}, {PictureKind::GroupIcon, {4}}};

    LookupSeams seams() {
        return {[this](PictureKind kind) { return numbers[kind]; },
                [this](const std::string& text, const std::string& title, unsigned type) {
                    messages.push_back({text, title, type});
                },
                [this](const std::string& address, AnswerWait) {
                    addresses.push_back(address);
                    return answer;
                },
                [this](PictureKind kind, const ByteBlock& block) { pictures[kind] = block; },
                {},
                PictureService::Classic};
    }
};

TEST(ViewPicture, EmptyNumberShowsTheKindsReminderAndRequestsNothing) {
    struct Case {
        PictureKind kind;
        const char* reminder;
    };
    for (const Case& c : {Case{PictureKind::Avatar, "请输入QQ号码！"},
                          Case{PictureKind::GroupIcon, "请输入QQ群号码！"}}) {
        FakeWindow window;
        viewPicture(c.kind, window.seams());
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(utf8FromCp936(window.messages[0].text), c.reminder);
        EXPECT_EQ(utf8FromCp936(window.messages[0].title), "提醒");
        EXPECT_EQ(window.messages[0].type, 0x2000u);
        EXPECT_TRUE(window.addresses.empty());
        EXPECT_EQ(window.pictures[PictureKind::Avatar], ByteBlock{1});
        EXPECT_EQ(window.pictures[PictureKind::GroupIcon], ByteBlock{4});
    }
}

TEST(ViewPicture, ANumberIsAppendedToTheKindsAddressUnchanged) {
    struct Case {
        PictureKind kind;
        const char* number;
        const char* address;
    };
    const Case cases[] = {
        {PictureKind::Avatar, "7",
         "http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=271828182&uin=7"},
        {PictureKind::GroupIcon, "-2147483648",
         "http://face2.qun.qq.com/cgi/svr/face/getface?type=4&me=271828182&uin=-2147483648"},
        {PictureKind::Avatar, " 12ab#", // not the number box's output, yet passed as it is
         "http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=271828182&uin= 12ab#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(buildPictureAddress(c.kind, c.number), c.address);
        FakeWindow window;
        window.numbers[c.kind] = c.number;
        viewPicture(c.kind, window.seams());
        EXPECT_EQ(window.addresses, std::vector<std::string>{c.address});
        EXPECT_TRUE(window.messages.empty());
    }
}

TEST(ViewPicture, TheBlockIsStoredInItsOwnKindOnlyEvenWhenEmpty) {
    FakeWindow window;
    window.numbers[PictureKind::GroupIcon] = "42";
    viewPicture(PictureKind::GroupIcon, window.seams());
    EXPECT_EQ(window.pictures[PictureKind::GroupIcon], (ByteBlock{'G', 'I', 'F'}));
    EXPECT_EQ(window.pictures[PictureKind::Avatar], ByteBlock{1});

    window.answer.clear();
    window.numbers[PictureKind::Avatar] = "5";
    viewPicture(PictureKind::Avatar, window.seams());
    EXPECT_TRUE(window.pictures[PictureKind::Avatar].empty());
    EXPECT_EQ(window.pictures[PictureKind::GroupIcon], (ByteBlock{'G', 'I', 'F'}));
}

// The answers of both services, by address, for the fallback to today's service.
struct TwoServices {
    std::map<std::string, ByteBlock> answers;
    std::vector<std::string> addresses;
    std::vector<AnswerWait> waits;
    ByteBlock stored{9};

    LookupSeams seams(PictureService service) {
        LookupSeams seams;
        seams.readNumberText = [](PictureKind) { return std::string("10001"); };
        seams.showMessage = [](const std::string&, const std::string&, unsigned) {};
        seams.download = [this](const std::string& address, AnswerWait wait) {
            addresses.push_back(address);
            waits.push_back(wait);
            return answers[address];
        };
        seams.storePicture = [this](PictureKind, const ByteBlock& block) { stored = block; };
        // A picture here is anything that begins with "PIC".
        seams.isPicture = [](const ByteBlock& block) {
            return block.size() >= 3 && block[0] == 'P' && block[1] == 'I' && block[2] == 'C';
        };
        seams.service = service;
        return seams;
    }
};

constexpr const char* classicAvatar =
    "http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=271828182&uin=10001";
constexpr const char* currentAvatar = "https://q1.qlogo.cn/g?b=qq&nk=10001&s=640";

TEST(ViewPicture, TodaysServiceIsAskedOnlyWhenTheClassicAnswerHoldsNoPicture) {
    const ByteBlock picture{'P', 'I', 'C', 1};
    const ByteBlock other{'P', 'I', 'C', 2};
    const ByteBlock html{'<', 'h', 't', 'm', 'l', '>'};
    struct Case {
        const char* name;
        PictureService service;
        ByteBlock classic;
        ByteBlock current;
        std::vector<std::string> asked;
        ByteBlock stored;
    };
    const Case cases[] = {
        {"classic alone, even with no picture", PictureService::Classic, html, other, {classicAvatar}, html},
        {"current alone", PictureService::Current, picture, other, {currentAvatar}, other},
        {"both: a classic picture ends it", PictureService::Both, picture, other, {classicAvatar}, picture},
        {"both: an HTML page hands over", PictureService::Both, html, other,
         {classicAvatar, currentAvatar}, other},
        {"both: nothing came hands over", PictureService::Both, {}, other, {classicAvatar, currentAvatar}, other},
        {"both: neither is a picture keeps the classic answer", PictureService::Both, html, {'n', 'o'},
         {classicAvatar, currentAvatar}, html},
        {"both: today's service failing keeps the classic answer", PictureService::Both, html, {},
         {classicAvatar, currentAvatar}, html},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoServices services;
        services.answers[classicAvatar] = c.classic;
        services.answers[currentAvatar] = c.current;
        viewPicture(PictureKind::Avatar, services.seams(c.service));
        EXPECT_EQ(services.addresses, c.asked);
        EXPECT_EQ(services.stored, c.stored);
    }
}

TEST(ViewPicture, OnlyTheClassicRequestBeforeAHandOverWaitsLess) {
    struct Case {
        PictureService service;
        std::uint32_t firstConnectMs;
        std::uint32_t firstReceiveMs;
    };
    for (const Case& c : {Case{PictureService::Classic, 0, 0}, Case{PictureService::Current, 0, 0},
                          Case{PictureService::Both, 4000, 5000}}) {
        TwoServices services;
        viewPicture(PictureKind::Avatar, services.seams(c.service));
        ASSERT_FALSE(services.waits.empty());
        EXPECT_EQ(services.waits[0].connectMs, c.firstConnectMs);
        EXPECT_EQ(services.waits[0].receiveMs, c.firstReceiveMs);
        // Together the two waits stay within the ten seconds a dead host may hold the person.
        EXPECT_LE(c.firstConnectMs + c.firstReceiveMs, 10000u);
        for (std::size_t i = 1; i < services.waits.size(); ++i)
            EXPECT_EQ(services.waits[i].connectMs + services.waits[i].receiveMs, 0u);
    }
}

TEST(ViewPicture, TodaysAddressesNameTheNumberOnceForAUserAndTwiceForAGroup) {
    EXPECT_EQ(currentServiceAddress(PictureKind::Avatar, "-5"), "https://q1.qlogo.cn/g?b=qq&nk=-5&s=640");
    EXPECT_EQ(currentServiceAddress(PictureKind::GroupIcon, "2147483647"),
              "https://p.qlogo.cn/gh/2147483647/2147483647/640");
}

}  // namespace
