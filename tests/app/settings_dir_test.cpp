// Where the player's settings live, as the command line and the environment decide: a test or script
// run with a data folder of its own never reaches the player's ~/.config.
#include <gtest/gtest.h>

#include "app/Options.h"
#include "tests/support/EnvVar.h"

namespace {

using sd::test::EnvVar;

TEST(SettingsDir, TheCommandLineThenTheEnvironmentThenTheDataFolderThenXdg) {
    struct Case {
        const char* what;
        const char* configDirOption;
        const char* dataDirOption;
        const char* configVar;
        const char* dataVar;
        const char* xdgConfigHome;
        const char* want;
    };
    // The first row gives every source, and each later row takes away or spoils the one that won
    // before it, so the next in rank must show. Only the XDG and home folders get stuntdrive
    // added; a folder named outright is used as it is.
    const Case cases[] = {
        {"--config-dir wins", "/c", "/d", "/cv", "/dv", "/x", "/c"},
        {"then STUNTDRIVE_CONFIG_DIR", nullptr, "/d", "/cv", "/dv", "/x", "/cv"},
        {"then beside a store given by --data-dir", nullptr, "/d", nullptr, "/dv", "/x", "/d"},
        {"or by STUNTDRIVE_DATA_DIR", nullptr, nullptr, nullptr, "/dv", "/x", "/dv"},
        {"else the XDG folder", nullptr, nullptr, nullptr, nullptr, "/x", "/x/stuntdrive"},
        {"a relative XDG_CONFIG_HOME is ignored", nullptr, nullptr, nullptr, nullptr, "rel", "/home/pat/.config/stuntdrive"},
        {"else under the home folder", nullptr, nullptr, nullptr, nullptr, nullptr, "/home/pat/.config/stuntdrive"},
    };
    // A fixed home keeps the last two rows from depending on who runs the test.
    EnvVar home("HOME", "/home/pat");
    for (const Case& c : cases) {
        EnvVar config("STUNTDRIVE_CONFIG_DIR", c.configVar);
        EnvVar data("STUNTDRIVE_DATA_DIR", c.dataVar);
        EnvVar xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
        sd::app::Options o;
        // A null pointer cannot be turned into a string or path, so a row without the option
        // leaves the default in place.
        if (c.configDirOption) o.configDir = c.configDirOption;
        if (c.dataDirOption) o.dataDir = c.dataDirOption;
        EXPECT_EQ(sd::app::settingsDir(o), std::filesystem::path(c.want)) << c.what;
    }
}

TEST(SettingsDir, TheOptionsAreReadFromTheCommandLine) {
    std::string error;
    bool help = false;
    // The list starts with the first option, without the program's name in front.
    auto o = sd::app::parseOptions({"--config-dir", "/tmp/cfg", "--window", "1024x600"}, error, help);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->configDir, "/tmp/cfg");
    EXPECT_TRUE(o->windowSizeGiven);
    o = sd::app::parseOptions({"--version"}, error, help);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->version);
    // Only the start is compared, so the test survives a change of version number.
    EXPECT_EQ(std::string(sd::app::versionText()).rfind("stuntdrive ", 0), 0u);
    // An option that ends the command line without its value must make the whole parse fail.
    EXPECT_FALSE(sd::app::parseOptions({"--config-dir"}, error, help));
}

}  // namespace
