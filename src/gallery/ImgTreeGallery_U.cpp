#include "gallery/ImgTreeGallery_U.h"

#include "core/Config_H.h"
#include "services/RecentFiles_L.h"

#include <QtCore/QCoreApplication>

const std::array<const char *, GalleryNumberCount> GalleryWndGUIDs = {
    "{0319FD1C-924E-49E7-A63D-CD71EE760C72}", "{8E0134F2-9C8B-4117-8980-5DAFED5C7509}",
    "{22E4EDA9-7A6B-4070-A325-ADB76A299318}", "{1B35A92B-EF4B-455F-8D6E-EB242D4B5C51}"};

std::function<tRecentFilesList *()> GalleryRecentFilesHook;

QString GalleriesFolder() { return ProgDocFolder + QStringLiteral("Gallery/"); }

QString GalleryLayoutFile(bool AsAtlas)
{
    const QString N = QString::number(CfgActInd + 1);
    if (AsAtlas)
        return QCoreApplication::applicationDirPath() + QStringLiteral("/Atlas/AtlasConfig_") + N +
               QStringLiteral(".xml");
    return ProgSettingsFolder + QStringLiteral("GlrConfig_") + N + QStringLiteral(".xml");
}

void GalleryAddRecent(const QString &FileName)
{
    if (tRecentFilesList *L = GalleryRecentFilesHook ? GalleryRecentFilesHook() : nullptr)
        L->AddRecentFile(FileName);
}

// ---- not yet written: each answers false ----

bool GalleryLoadLayout(const QString &, int32_t, int32_t) { return false; }
bool GalleryCommentAskStore(int32_t, int32_t) { return false; }

bool GalleryLoadPreviewGlyps(const QString &, QImage &, QImage &, int32_t, int32_t, tGlrFileInfo &) { return false; }

bool GalleryLoadFileInfo(const QString &, int32_t &, int32_t &, int32_t &, int32_t &) { return false; }
