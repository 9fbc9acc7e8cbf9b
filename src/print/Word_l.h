#pragma once
// The word processor as the program drives it: a document built here (what
// the clipboard holds, tables typed in batches, page breaks) and handed to
// the desktop's word processor as an RTF file in the Reports folder when the
// report is shown. "Installed" means RTF documents can be made
// (TxtBuffWordInstalledHook); the file is opened through
// TxtBuffOpenDocumentHook. Main thread only.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QTextDocument;

// Columns of rows of texts.
using tStrGridArray = std::vector<std::vector<QString>>;

// Rows a table is typed in at most at once: a longer table becomes several.
constexpr int32_t WordTableBatchRows = 100;

bool WordIsInstalled();

class tMSReportClass {
public:
    tMSReportClass(const QString &className, bool app, bool isNewInst);
    virtual ~tMSReportClass();
    tMSReportClass(const tMSReportClass &) = delete;
    tMSReportClass &operator=(const tMSReportClass &) = delete;

    // Whether the application is held.
    bool App() const { return FApp; }

    virtual bool CloseApplication() = 0;
    virtual bool ShowApplication(bool IsVisible) = 0;
    virtual bool CreateMSGraph() = 0;
    virtual bool CreateTable(const QString &nameParam, const tStrGridArray &gridVals, int32_t lenX, int32_t lenY) = 0;

protected:
    QString FClassName;
    bool FApp = false;
    bool FIsNewInst = false;
};

class tMSWordReport : public tMSReportClass {
public:
    // AddNewDoc false writes on into the document of the last report that
    // was not closed, when there is one.
    explicit tMSWordReport(bool AddNewDoc);
    ~tMSWordReport() override;

    bool CloseApplication() override;
    // Visible: writes the document into the Reports folder and has the
    // desktop open it; false when nothing is held or the file cannot be
    // written (the user is told). Hidden: nothing to do.
    bool ShowApplication(bool IsVisible) override;
    // There is no chart component: the user is warned and the result is false.
    bool CreateMSGraph() override;
    // The title as a table of one row, then the rows in tables of at most
    // WordTableBatchRows rows each.
    bool CreateTable(const QString &nameParam, const tStrGridArray &gridVals, int32_t lenX, int32_t lenY) override;
    // Inserts the clipboard's RTF, or its text, at the end; false when it
    // holds neither.
    bool PasteFromClipboard();
    void StartNewPage();

    QTextDocument *Document() const { return FWordDoc.get(); }
    // The file the document was last written to ("" before).
    const QString &FileName() const { return FFileName; }

private:
    std::shared_ptr<QTextDocument> FWordDoc;
    QString FFileName;
};

// The document tMSWordReport(false) writes on into; released at module end.
void WordDone();
