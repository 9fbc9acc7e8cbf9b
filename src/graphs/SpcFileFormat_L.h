#pragma once
// The table of spectrum file formats: one row per format says which files it
// takes, how the open and save dialogs list it and which routines read,
// write, preview, count and draw its files. The open, save, preview and
// thumbnail flows of the graph buffer ask the table and keep no lists of
// their own; a new format is its routines and one row.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct TSpcFileFormat {
    QString Name = {};
    // Upper case without the dot.
    QString Extension = {};
    // Takes every extension that begins with Extension (XLS, XLSX ...).
    bool ExtensionPrefix = false;
    // Untranslated dialog entries ("description|masks|"); null when the row
    // is not listed there.
    const char *OpenEntry = nullptr;
    const char *SaveEntry = nullptr;
    // Listed in the save dialog of several spectra.
    bool SaveSeveral = false;
    // A workbook row: listed only when the desktop has a spreadsheet, its
    // entries formatted with the spreadsheet extension twice.
    bool Workbook = false;
    // The thumbnail loads files of this row.
    bool Thumbnail = false;
    // Reads a file into package iPkg (iSpc -1 appends; on success the last
    // spectrum read). -1 success, 0 failure.
    std::function<int32_t(int32_t hBuff, int32_t iPkg, int32_t &iSpc, const QString &FileName)> Read = nullptr;
    // Writes the listed spectra of packages FirstPkg .. EndPkg - 1.
    std::function<int32_t(const QString &FileName, int32_t hBuff, int32_t FirstPkg, int32_t EndPkg,
                          std::span<const int32_t> Spectra)>
        WriteSeveral = nullptr;
    // Writes one spectrum; a row with it holds one spectrum per file.
    std::function<int32_t(const QString &FileName, int32_t hBuff, int32_t iPkg, int32_t iSpc)> WriteOne = nullptr;
    // The lines the open dialog's text pane shows; false when none.
    std::function<bool(const QString &FileName, QStringList &Lines)> Preview = nullptr;
    // The spectra a file holds; 0 when it is none of this row's.
    std::function<int32_t(const QString &FileName)> Count = nullptr;
};

const std::vector<TSpcFileFormat> &SpcFileFormats();
// The row of a file name's extension (from its last "."; any case); null
// when no row has it.
const TSpcFileFormat *SpcFileFormatOfName(const QString &FileName);
// The open dialog's filter: the rows' open entries in row order.
QString SpcFileOpenFilter();
// The save dialog's filter for one spectrum, or for several (a package or
// more), the last entry without its closing "|".
QString SpcFileSaveFilter(bool Several);
// The lines the open and save dialogs' text pane shows for a file; empty
// when the file is missing or its row has no preview.
QStringList SpcFilePreviewLines(const QString &FileName);
// Spectra in a file by its row; 0 when unknown.
int32_t SpcFileCountSpectra(const QString &FileName);

// The most bytes of a text file the preview shows.
constexpr int64_t SpcFilePreviewMaxBytes = 1 << 20;
