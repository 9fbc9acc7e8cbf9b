#pragma once
// The workbooks and RTF documents the program hands to the desktop, caught
// with both kinds of report available; the hooks and the spreadsheet are
// given back at the end.
#include "TestUtil.h"
#include "print/Spreadsheet_L.h"
#include "print/TxtBuff_L.h"

#include <QtCore/QStringList>

namespace testutil {

class TReportCatcher {
public:
    QStringList Books, Docs;

    ~TReportCatcher() { ExcelQuit(); }

private:
    TKeep<std::function<bool()>> FExcel{ExcelInstalledHook, [] { return true; }};
    TKeep<std::function<bool(const QString &)>> FBooks{ExcelOpenFileHook, [this](const QString &F) {
                                                           Books << F;
                                                           return true;
                                                       }};
    TKeep<std::function<bool()>> FWord{TxtBuffWordInstalledHook, [] { return true; }};
    TKeep<std::function<bool(const QString &)>> FDocs{TxtBuffOpenDocumentHook, [this](const QString &F) {
                                                          Docs << F;
                                                          return true;
                                                      }};
};

} // namespace testutil
