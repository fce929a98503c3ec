// Where the studio finds its assets: beside it in a build tree, under share/ when installed.

#include "ui/components/app_assets.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using tessarine_studio::assetsDirectoryBeside;

// Each case gets its own temporary prefix, so folders made for one case cannot satisfy the lookup
// in the next.
TEST(AssetLookup, BesideTheExecutableElseUnderTheInstalledShareFolder) {
    struct Case {
        const char* name;
        std::vector<const char*> folders;  // made under a fresh prefix
        const char* expected;
    };
    // Between them the cases cover both folders present, either one alone, and neither.
    const Case cases[] = {
        {"build tree", {"bin/assets"}, "bin/assets"},
        {"installed", {"bin", "share/tessarine-studio/assets"}, "share/tessarine-studio/assets"},
        {"beside wins over installed", {"bin/assets", "share/tessarine-studio/assets"}, "bin/assets"},
        {"neither: beside, for the message", {"bin"}, "bin/assets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir prefix;
        ASSERT_TRUE(prefix.isValid());
        for (const char* folder : c.folders) ASSERT_TRUE(QDir(prefix.path()).mkpath(QString::fromLatin1(folder)));
        // The lookup is given prefix/bin, not the prefix: for "installed" the answer lies in its
        // sibling share folder. In the last case the returned path does not exist.
        EXPECT_EQ(assetsDirectoryBeside(prefix.filePath(QStringLiteral("bin"))),
                  prefix.filePath(QString::fromLatin1(c.expected)));
    }
}
