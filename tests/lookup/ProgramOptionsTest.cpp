// The command line and the environment variable that choose the picture service.
#include "lookup/ProgramOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Table-driven: each case is the argument list, the variable's value (nullptr means unset), and
// the expected service, usage flag and error. A `--service` value beats the variable, even a
// nonsense one. An empty variable counts as unset. Values are case-sensitive, so "Classic" is an
// error. A bare or empty `--service` and any positional argument are errors. A help flag sets the
// usage but still keeps the service it parsed, as in the classic plus `-h` case.
TEST(ProgramOptions, TheCommandLineWinsOverTheVariableAndBothIsTheDefault) {
    struct Case {
        std::vector<std::string> arguments;
        const char* variable;
        PictureService service;
        bool usage;
        bool error;
    };
    const Case cases[] = {
        {{}, nullptr, PictureService::Both, false, false},
        {{}, "", PictureService::Both, false, false},
        {{"--service=classic"}, nullptr, PictureService::Classic, false, false},
        {{"--service=current"}, nullptr, PictureService::Current, false, false},
        {{"--service=both"}, "classic", PictureService::Both, false, false},
        {{}, "current", PictureService::Current, false, false},
        {{"--service=classic"}, "nonsense", PictureService::Classic, false, false},
        {{"--help"}, nullptr, PictureService::Both, true, false},
        {{"--service=classic", "-h"}, nullptr, PictureService::Classic, true, false},
        {{}, "Classic", PictureService::Both, false, true},
        {{"--service="}, nullptr, PictureService::Both, false, true},
        {{"--service"}, nullptr, PictureService::Both, false, true},
        {{"10001"}, nullptr, PictureService::Both, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments) + " " + (c.variable ? c.variable : "(unset)"));
        const ProgramOptions options = readProgramOptions(c.arguments, c.variable);
        // An error is exactly a non-empty message. On an error only that is checked, since the
        // other fields have no meaning then.
        EXPECT_EQ(options.error.empty(), !c.error) << options.error;
        if (!c.error) {
            EXPECT_EQ(options.service, c.service);
            EXPECT_EQ(options.showUsage, c.usage);
        }
    }
}

// The usage text must mention every accepted service value, the help flag and the variable's name.
TEST(ProgramOptions, TheUsageNamesEveryValueAndTheVariable) {
    const std::string usage = programUsage();
    for (const char* word : {"--service=classic", "--service=current", "--service=both", "--help",
                             "TAVIMOR_SERVICE"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    // The text ends in a newline.
    EXPECT_EQ(usage.back(), '\n');
}

// Start-up's one reading: an error ends with 2 and leaves the service alone, the usage
// with 0, good options go on with their service.
TEST(ProgramOptions, StartUpEndsOnAnErrorOrTheUsageAndElseTakesTheService) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<int> exitCode;
        std::string shown;  // "error: ..." or "usage"
        PictureService service;
    };
    const Case cases[] = {
        {{"--service=current"}, std::nullopt, "", PictureService::Current},
        {{"--service=nothing"}, 2, "error: --service: \"nothing\" is not a service (classic, current or both)",
         PictureService::Both},
        {{"--help", "--service=classic"}, 0, "usage", PictureService::Both},
    };
    for (const Case& c : cases) {
        // `takeProgramOptions` changes process-wide state read by `pictureServiceInUse`, so each
        // case starts from Both. That is how the error case proves the service was left alone.
        usePictureService(PictureService::Both);
        std::string shown;
        // Each callback overwrites `shown`, so it holds whichever output fired last, or stays
        // empty when none did.
        const OptionsOutput output{
            .showError = [&shown](const std::string& error) { shown = "error: " + error; },
            .showUsage = [&shown] { shown = "usage"; },
        };
        // No exit code means start-up goes on. In the help case the usage wins and the classic
        // choice is never applied.
        EXPECT_EQ(takeProgramOptions(c.arguments, nullptr, output), c.exitCode);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(pictureServiceInUse(), c.service);
    }
    // Restores the default so later tests see Both.
    usePictureService(PictureService::Both);
}

}  // namespace
