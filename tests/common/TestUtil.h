#pragma once
// Small helpers shared by the tests.
#include <QtCore/QString>

namespace testutil {
// The temporary folder that this test run uses as PICTORA_ROOT.
QString RootFolder();
// A fresh empty folder below the root, unique per call.
QString MakeTempFolder(const QString &hint);
} // namespace testutil
