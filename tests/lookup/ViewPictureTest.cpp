// viewPicture over fakes of the number boxes, the message box, the download and the
// picture boxes.
#include "lookup/ViewPicture.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

// The text in UTF-8, to compare code page 936 bytes with readable Chinese.
std::string utf8FromCp936(const std::string& bytes) {
    // Converts code page 936 bytes to UTF-8 with iconv. A missing converter or bad input returns a
    // marker text, so the comparison fails visibly.
    iconv_t convert = iconv_open("UTF-8", "CP936");
    if (convert == reinterpret_cast<iconv_t>(-1))
        return "(no converter)";
    std::string in = bytes;
    // Four output bytes per input byte is enough: an ASCII byte becomes 1 UTF-8 byte and a
    // two-byte character at most 3.
    std::string out(bytes.size() * 4, '\0');
    // iconv advances non-const pointers, so the input is copied into a mutable string.
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size();
    std::size_t toLeft = out.size();
    const std::size_t done = iconv(convert, &from, &fromLeft, &to, &toLeft);
    iconv_close(convert);
    if (done == static_cast<std::size_t>(-1))
        return "(not code page 936)";
    // `toLeft` is the unused tail of `out`, and cutting it leaves exactly the converted text.
    out.resize(out.size() - toLeft);
    return out;
}

// One recorded call to the message box, with its text, title and type as passed.
struct Message {
    std::string text;
    std::string title;
    unsigned type;
};

// The window as the lookup sees it.
struct FakeWindow {
    // `operator[]` on a kind never set yields an empty string, which is the empty-number case.
    std::map<PictureKind, std::string> numbers;
    // Every download returns this body, marked whole.
    ByteBlock answer{'G', 'I', 'F'};
    std::vector<Message> messages;
    std::vector<std::string> addresses;
    // One-byte markers per kind, so a test can tell that a kind was left untouched.
    std::map<PictureKind, ByteBlock> pictures{{PictureKind::Avatar, {1}}, {PictureKind::GroupIcon, {4}}};

    // No picture test and no clock are given, and the service is fixed to classic, so exactly one
    // download is made per lookup.
    LookupSeams seams() {
        return {[this](PictureKind kind) { return numbers[kind]; },
                [this](const std::string& text, const std::string& title, unsigned type) {
                    messages.push_back({text, title, type});
                },
                [this](const std::string& address, AnswerWait) {
                    addresses.push_back(address);
                    return DownloadedBody{answer, true};
                },
                [this](PictureKind kind, const ByteBlock& block) { pictures[kind] = block; },
                {},
                PictureService::Classic,
                {}};
    }
};

// An empty number only shows that kind's reminder, with its title and type. No address is asked
// for and neither stored picture changes.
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

// The number is appended as typed, with no checks: the sign, the extreme value and even spaces or
// '#' reach the address unchanged.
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

// The answer is stored only under the kind looked up, even when empty. The second lookup leaves
// the avatar empty and the group icon as the first lookup stored it.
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

// The answers of both services, by address, for the fallback to today's service. Each
// download takes the time its address costs on a clock of the test's own.
struct TwoServices {
    // An address with no entry gets a default-constructed body via `operator[]`, which is the
    // "nothing came" case.
    std::map<std::string, DownloadedBody> answers;
    // An address with no cost entry costs zero.
    std::map<std::string, std::chrono::milliseconds> costs;
    std::vector<std::string> addresses;
    std::vector<AnswerWait> waits;
    ByteBlock stored{9};
    std::string typed = "10001";
    // Starts at an arbitrary non-zero point. Each download moves it forward by its address's cost,
    // so the lookup measures elapsed time through `now`.
    std::chrono::steady_clock::time_point clock{std::chrono::hours(1)};

    LookupSeams seams(PictureService service) {
        LookupSeams seams;
        seams.readNumberText = [this](PictureKind) { return typed; };
        seams.showMessage = [](const std::string&, const std::string&, unsigned) {};
        seams.download = [this](const std::string& address, AnswerWait wait) {
            addresses.push_back(address);
            waits.push_back(wait);
            clock += costs[address];
            return answers[address];
        };
        seams.storePicture = [this](PictureKind, const ByteBlock& block) { stored = block; };
        // A picture here is anything that begins with "PIC".
        seams.isPicture = [](const ByteBlock& block) {
            return block.size() >= 3 && block[0] == 'P' && block[1] == 'I' && block[2] == 'C';
        };
        seams.service = service;
        seams.now = [this] { return clock; };
        return seams;
    }
};

constexpr const char* classicAvatar =
    "http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=271828182&uin=10001";
constexpr const char* currentAvatar = "https://q1.qlogo.cn/g?b=qq&nk=10001&s=640";

// Classic alone stores whatever the classic answer is, whole or cut, picture or not. Current alone
// stores only a whole answer. Both asks today's service unless the classic answer is a whole
// picture, and then keeps the classic answer unless today's is a whole picture.
TEST(ViewPicture, TodaysServiceIsAskedOnlyWhenTheClassicAnswerIsNoWholePicture) {
    const ByteBlock picture{'P', 'I', 'C', 1};
    const ByteBlock other{'P', 'I', 'C', 2};
    const ByteBlock html{'<', 'h', 't', 'm', 'l', '>'};
    const auto whole = [](const ByteBlock& bytes) { return DownloadedBody{bytes, true}; };
    const auto cut = [](const ByteBlock& bytes) { return DownloadedBody{bytes, false}; };
    struct Case {
        const char* name;
        PictureService service;
        DownloadedBody classic;
        DownloadedBody current;
        std::vector<std::string> asked;
        ByteBlock stored;
    };
    const Case cases[] = {
        {"classic alone, even with no picture", PictureService::Classic, whole(html), whole(other),
         {classicAvatar}, html},
        {"classic alone keeps a cut answer as it came", PictureService::Classic, cut(picture), whole(other),
         {classicAvatar}, picture},
        {"current alone", PictureService::Current, whole(picture), whole(other), {currentAvatar}, other},
        {"current alone: a cut answer gives nothing", PictureService::Current, whole(picture), cut(other),
         {currentAvatar}, {}},
        {"both: a classic picture ends it", PictureService::Both, whole(picture), whole(other),
         {classicAvatar}, picture},
        {"both: a cut classic picture hands over", PictureService::Both, cut(picture), whole(other),
         {classicAvatar, currentAvatar}, other},
        {"both: an HTML page hands over", PictureService::Both, whole(html), whole(other),
         {classicAvatar, currentAvatar}, other},
        {"both: nothing came hands over", PictureService::Both, {}, whole(other),
         {classicAvatar, currentAvatar}, other},
        {"both: neither is a picture keeps the classic answer", PictureService::Both, whole(html),
         whole({'n', 'o'}), {classicAvatar, currentAvatar}, html},
        {"both: today's service failing keeps the classic answer", PictureService::Both, whole(html), {},
         {classicAvatar, currentAvatar}, html},
        {"both: a cut picture of today's keeps the cut classic one", PictureService::Both, cut(picture),
         cut(other), {classicAvatar, currentAvatar}, picture},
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

// The classic request before a hand-over has a deadline to its answer's first byte and
// nothing else; today's exchange is bounded as a whole, and with both services never
// past 19 s from the click, however long the classic answer took.
TEST(ViewPicture, EachServiceHasItsWaitsAndTodaysEndsWithin19SecondsOfTheClick) {
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        PictureService service;
        milliseconds classicCost;
        std::vector<AnswerWait> waits;  // as asked, in order
    };
    const AnswerWait none{};
    const AnswerWait handOver{.answerMs = 8000};
    const AnswerWait current{.receiveMs = 5000, .setupMs = 5000, .exchangeMs = 15000};
    // With both services the exchange is capped to the time left before 19 s. After 6 s that is
    // 13000; after 15.5 s it is 3500, which also cuts setup from 5000 to 3500; at 19 s nothing is
    // left and today's service is not asked. Receive stays at 5000.
    const Case cases[] = {
        {"classic alone: the layer's own waits", PictureService::Classic, milliseconds(0), {none}},
        {"current alone", PictureService::Current, milliseconds(0), {current}},
        {"both, classic at once", PictureService::Both, milliseconds(0), {handOver, current}},
        {"both, classic took 4 s", PictureService::Both, milliseconds(4000), {handOver, current}},
        {"both, classic took 6 s", PictureService::Both, milliseconds(6000),
         {handOver, {.receiveMs = 5000, .setupMs = 5000, .exchangeMs = 13000}}},
        {"both, classic took 15.5 s", PictureService::Both, milliseconds(15500),
         {handOver, {.receiveMs = 5000, .setupMs = 3500, .exchangeMs = 3500}}},
        {"both, classic took 19 s: today's is not asked", PictureService::Both, milliseconds(19000),
         {handOver}},
    };
    // Shows all five fields, so a mismatch points at the field.
    const auto shown = [](const AnswerWait& w) {
        return std::to_string(w.connectMs) + "/" + std::to_string(w.receiveMs) + "/" +
               std::to_string(w.answerMs) + "/" + std::to_string(w.setupMs) + "/" + std::to_string(w.exchangeMs);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoServices services;
        services.costs[classicAvatar] = c.classicCost;
        viewPicture(PictureKind::Avatar, services.seams(c.service));
        std::vector<std::string> asked;
        std::vector<std::string> expected;
        for (const AnswerWait& w : services.waits)
            asked.push_back(shown(w));
        for (const AnswerWait& w : c.waits)
            expected.push_back(shown(w));
        EXPECT_EQ(asked, expected);
    }
}

// Today's service is asked for the number the box holds once it loses the focus, and a
// text with no number never reaches it; the classic address takes the text as it is.
TEST(ViewPicture, TodaysServiceIsAskedOnlyForTheNormalisedNumber) {
    // Today's service gets the leading number: spaces and leading zeros are skipped and trailing
    // non-digits dropped (" 0012ab" gives 12). The sign is kept and overflow clamps to 2147483647.
    // Text with no leading digits, and 0, never reach it. The classic address always takes the raw
    // text.
    const std::string classicPrefix = "http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=271828182&uin=";
    struct Case {
        const char* typed;
        PictureService service;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {" 0012ab", PictureService::Both, {classicPrefix + " 0012ab", "https://q1.qlogo.cn/g?b=qq&nk=12&s=640"}},
        {"-5", PictureService::Both, {classicPrefix + "-5", "https://q1.qlogo.cn/g?b=qq&nk=-5&s=640"}},
        {"99999999999", PictureService::Current, {"https://q1.qlogo.cn/g?b=qq&nk=2147483647&s=640"}},
        {"1&s=0#", PictureService::Current, {"https://q1.qlogo.cn/g?b=qq&nk=1&s=640"}},
        {"abc/../x", PictureService::Both, {classicPrefix + "abc/../x"}},
        {"0", PictureService::Both, {classicPrefix + "0"}},
        {"abc", PictureService::Current, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TwoServices services;
        services.typed = c.typed;
        viewPicture(PictureKind::Avatar, services.seams(c.service));
        EXPECT_EQ(services.addresses, c.asked);
    }
}

// A group address repeats the number in two path segments; a user address names it once, as a
// query value.
TEST(ViewPicture, TodaysAddressesNameTheNumberOnceForAUserAndTwiceForAGroup) {
    EXPECT_EQ(currentServiceAddress(PictureKind::Avatar, "-5"), "https://q1.qlogo.cn/g?b=qq&nk=-5&s=640");
    EXPECT_EQ(currentServiceAddress(PictureKind::GroupIcon, "2147483647"),
              "https://p.qlogo.cn/gh/2147483647/2147483647/640");
}

}  // namespace
