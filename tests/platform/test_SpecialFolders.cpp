/*
 * Checks that the path returned for each listed folder lies below the test root, ends with a slash
 * and already exists.
 */
#include "TestUtil.h"
#include "platform/SpecialFolders.h"

#include <QtCore/QDir>
#include <gtest/gtest.h>

TEST(SpecialFolders, LiveBelowPictoraRootAndExist)
{
    const QString root = QDir(testutil::RootFolder()).absolutePath();
    for (TSpecialFolder f : {TSpecialFolder::CommonAppData, TSpecialFolder::Documents,
                             TSpecialFolder::AppData, TSpecialFolder::Config,
                             TSpecialFolder::Runtime, TSpecialFolder::Temp}) {
        const QString path = PlatGetSpecialFolder(f);
        // The added slash keeps a neighbour whose name merely begins like the root from passing.
        EXPECT_TRUE(path.startsWith(root + "/")) << path.toStdString();
        EXPECT_TRUE(path.endsWith('/'));
        EXPECT_TRUE(QDir(path).exists());
    }
    EXPECT_NE(PlatGetSpecialFolder(TSpecialFolder::Documents),
              PlatGetSpecialFolder(TSpecialFolder::CommonAppData));
}
