// The user's folder: a safe name built from the call-sign, and the digit suffixes.
#include "net/user_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

// Checks how a call-sign becomes a folder name and how a folder is picked on disk. Each character
// other than a letter, digit, hyphen or underscore turns into one underscore, so "C:\x" gives
// "C__x". A device name in either case gets an underscore in front, while "COM10" and "CONSOLE"
// pass unchanged.
TEST(UserFolder, NameIsASafeFormOfTheCallsign) {
    const struct {
        const char* callsign;
        const char* folder;
    } cases[] = {
        {"ABC", "ABC"},
        {"Pilot-7_b", "Pilot-7_b"},
        {"..\\..\\x", "______x"},
        {"C:\\x", "C__x"},
        {"a/b", "a_b"},
        {"x.", "x_"},
        {"..", "__"},
        {"CON", "_CON"},
        {"con", "_con"},
        {"Lpt9", "_Lpt9"},
        {"COM0", "_COM0"},
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"a<b>c:\"|?*", "a_b_c_____"},
        {"\x01\x7f\xb0", "___"},
        {"sp ace", "sp_ace"},
        {"", "_"},  // an empty call-sign still gets a folder of its own
    };
    for (const auto& c : cases) EXPECT_EQ(userFolderName(c.callsign), c.folder) << c.callsign;
}

TEST(UserFolder, TriesDigitSuffixesThenReusesTheName) {
    char pattern[] = "/tmp/kes-folder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string prefix = std::string(pattern) + "/";
    EXPECT_EQ(chooseUserFolder(prefix, "ABC"), prefix + "ABC");
    // Nothing here makes the folders, so each call must create the one it returns, or the next
    // call would get the same name again.
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(chooseUserFolder(prefix, "ABC"), prefix + "ABC" + std::to_string(k));
    EXPECT_EQ(chooseUserFolder(prefix, "ABC"), prefix + "ABC");
    struct stat st {};
    EXPECT_EQ(stat((prefix + "ABC9").c_str(), &st), 0);
    EXPECT_EQ(std::system(("rm -rf " + std::string(pattern)).c_str()), 0);
}
