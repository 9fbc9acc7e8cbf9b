#pragma once
// The program's one print job: a page of one to six printed objects, each a
// picture with a title, a date line, named text fields and a comment. This
// is the object's model as the image printing fills it; its preview window
// comes with the printing subsystem.
#include "core/Type_H.h"
#include "print/PrintCanvas_L.h"
#include "print/RtfReport_L.h"

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QPicture>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QRect;
class TPrintSettingsForm;
class TPrintViewForm;

// What the page layout reads of a printer, in its device pixels.
struct TPrinterCaps {
    int32_t LogPixelsX = 0, LogPixelsY = 0;
    int32_t PhysicalWidth = 0, PhysicalHeight = 0; // the paper
    int32_t PageWidth = 0, PageHeight = 0;         // the printable page
    int32_t OffsetX = 0, OffsetY = 0;              // its top-left on the paper
};
// Measures the printer: false when there is none. The default reads
// PrintPrinter(), an installed printer or its PDF output; tests give fixed
// measures.
extern std::function<bool(TPrinterCaps &Caps)> PrintPrinterCapsHook;
// The print module's one printer; with no printer installed it prints to a
// PDF file.
QPrinter &PrintPrinter();
// Whether a printer is installed; tests answer it.
extern std::function<bool()> PrintPrinterInstalledHook;
bool PrintPrinterInstalled();
// Whether PrintPrinter() can print: to an installed printer or, without
// one, to a PDF file (whose name is asked when a job starts).
bool PrintPrinterReady();
// The shared print dialog on a printer: true when confirmed. Without a
// printer installed it offers the PDF output and its file name. Tests
// answer it.
extern std::function<bool(QPrinter &Printer)> PrintDialogHook;
// Readies PrintPrinter() for one job. With no printer installed and no PDF
// file chosen in Printer Setup, the print dialog asks for the PDF file (the
// last one offered again), for this job only; false when the user cancels.
bool PrintBeginJob();
// Ends what PrintBeginJob began: a file name asked for the job is forgotten.
void PrintEndJob();
// Whether the last PrintBeginJob was refused by the user; asked once.
bool PrintJobCancelled();
// Printer Setup: the shared print dialog; a confirmed choice stays for later
// jobs and the print preview is measured and laid out again.
bool PrintPrinterSetup();
// Asks for the file the page is saved to ("" none); tests answer it.
extern std::function<QString(const QString &Folder, const QString &Filter)> PrintSaveNameHook;

// The page as a printer measures it, in device pixels of the page (the
// printer's own, or reduced for the preview); Measured false until a
// printer was measured (the bounds of margins are then unknown).
struct TPrintMeasures {
    bool Measured = false;
    int32_t XPixPrInch = 0, YPixPrInch = 0;
    double XPixPrmm = 1, YPixPrmm = 1;
    int32_t PhysicalWidth = 0, PhysicalHeight = 0;
    int32_t PrintableWidth = 0, PrintableHeight = 0;
    int32_t GutterLeft = 0, GutterTop = 0, GutterRight = 0, GutterBottom = 0;
};

enum TPrintMargin : int32_t { pmLeft = 0, pmTop = 1, pmRight = 2, pmBottom = 3 };

// Called after an object's picture was drawn: the object index, the painter,
// where the picture went, and the object's user data.
using TOnAfterDrawObj = void (*)(int32_t ObjNum, QPainter *Canvas, const QRect &DrawRect, void *UserData);

class TPrintObject {
public:
    static constexpr int32_t MaxObjects = 6;
    TPrintObject();
    ~TPrintObject();
    TPrintObject(const TPrintObject &) = delete;
    TPrintObject &operator=(const TPrintObject &) = delete;

    // Inserts a user field before the comments field; its index.
    int32_t AddField(const QString &FieldName, int32_t nGroup);
    // The first field of that name in any letter case, or -1.
    int32_t GetFieldIndex(const QString &FieldName) const;
    bool GetFieldChecked(int32_t Index) const;
    void SetFieldChecked(int32_t Index, bool Value);
    QString GetFieldName(int32_t Index) const;
    QFont GetFieldFont(int32_t Index) const;
    // Copies the font's attributes into the field's own font.
    void SetFieldFont(int32_t Index, const QFont &Value);
    void SetFieldName(int32_t Index, const QString &Value);
    // The font's colour (0x00BBGGRR) and character set, which QFont lacks.
    uint32_t GetFieldColor(int32_t Index) const;
    void SetFieldColor(int32_t Index, uint32_t Value);
    int32_t GetFieldCharSet(int32_t Index) const;
    void SetFieldCharSet(int32_t Index, int32_t Value);
    int32_t FieldsNum() const { return FFieldsNum; }
    // The two columns of checked user fields (first ceil(k/2) left).
    const std::array<std::vector<int32_t>, 2> &Groups() const { return FGroup; }

    // Per object (0..5); other indexes change nothing or give empty values.
    void SetTitle(int32_t Index, const QString &Value);
    QString GetTitle(int32_t Index) const;
    void SetDateTime(int32_t Index, const QString &Value);
    QString GetDateTime(int32_t Index) const;
    void SetField(int32_t ObjIndex, int32_t FieldIndex, const QString &Value);
    QString GetField(int32_t ObjIndex, int32_t FieldIndex) const;
    void SetComment(int32_t ObjIndex, const QString &Value);
    QString GetComment(int32_t ObjIndex) const;
    void SetUserData(int32_t Index, void *Value);
    void *GetUserData(int32_t Index) const;
    // Empties the date line, every field, the comment and the caller data of
    // one object: a picture that brings no texts of its own shows none of
    // the object that held its place before.
    void ClearTexts(int32_t Index);
    // Copies the picture; a null one is ignored.
    void SetPrintObj(int32_t Index, const QPicture *Picture);
    const QPicture *GetPrintObj(int32_t Index) const;

    // Margins in millimetres. A new value is clamped into the bounds of the
    // measured page (unprintable border .. paper); unmeasured, into the
    // settings window's range 0..100. False when it was clamped.
    int32_t Margin(TPrintMargin Side) const { return FPrintMargin[size_t(Side)]; }
    bool SetMargin(TPrintMargin Side, int32_t Value);
    // Whether Value lies within the measured bounds of Side (always true
    // while no printer was measured).
    bool MarginAllowed(TPrintMargin Side, int32_t Value) const;
    const TPrintMeasures &Measures() const { return FMeasures; }
    // A margin in pixels of the measured page.
    int32_t MarginPixels(TPrintMargin Side) const;
    void SetMeasures(const TPrintMeasures &Value) { FMeasures = Value; }

    // Object size decrement in 5-mm steps (0..30).
    int32_t ObjDecCoeff() const { return FObjDecCoeff; }
    void SetObjDecCoeff(int32_t Value);

    // Where the preview and settings windows stand (screen pixels).
    int32_t PreviewLeft = 100, PreviewTop = 100, PreviewWidth = 721, PreviewHeight = 635;
    int32_t SettingsLeft = 100, SettingsTop = 100;

    // The settings file of a configuration: true when it was found and applied.
    bool RestoreSettings(const QString &FileToLoad, const QString &LoadFromRoot);
    // Raises the settings document's error when the file cannot be written.
    void StoreSettings(const QString &FileToSave, const QString &SaveToRoot) const;
    // After a restore: the windows that show show the new settings.
    void SettingsRestored();

    // A copy of the table is printed below the object's comment (pages of
    // one to three objects). Setting ObjNum empties all six.
    void SetStrGridTable(int32_t Index, const TStrGridTable &Value);
    const TStrGridTable *GetStrGridTable(int32_t Index) const;
    TRTFReport &RtfReport() { return FRtfReport; }

    // Draws the page on Canvas, whose origin is already at (OriginX,
    // OriginY), the top-left of the area inside the margins (Width x Height
    // device pixels, YPixPrmm pixels per millimetre). Nothing goes through
    // the clipboard.
    void DrawPage(TPrintCanvas &Canvas, int32_t OriginX, int32_t OriginY, int32_t Width, int32_t Height,
                  double YPixPrmm);
    // The running top where the last page's layout ended.
    int32_t LayoutTop() const { return FTop; }

    // The next ObjNum assignment takes effect even when unchanged.
    void Prepare() { FPreparedOnly = true; }
    int32_t ObjNum() const { return FObjNum; }
    // Clamped to 1..6.
    void SetObjNum(int32_t Value);
    TOnAfterDrawObj OnAfterDrawObj = nullptr;

    // The size in pixels an object is drawn for; 0 until the preview sets
    // it (the object's own size is taken then).
    int32_t GetPreviewWidth() const { return FPreviewWidth; }
    int32_t GetPreviewHeight() const { return FPreviewHeight; }
    void SetPreviewSize(int32_t Width, int32_t Height)
    {
        FPreviewWidth = Width;
        FPreviewHeight = Height;
    }

    // Shows the page; the preview is visible until HidePreview.
    void ShowPreview(bool Modal);
    void HidePreview();
    bool Visible() const { return FVisible; }
    void ShowSettings();
    void ShowSettingsButton(bool Visible);
    bool WrapComment() const;
    void SetWrapComment(bool Value);
    // The windows, made on first use.
    TPrintViewForm *ViewForm();
    TPrintSettingsForm *SettingsForm();

    // ---- printer, preview and output ----
    // Measures the printer, reduced to about the preview window's pixels
    // per inch when ForScreen; false, with both pixels-per-mm factors 1 and
    // the other measures kept, when there is no printer.
    bool UpdatePrinterInfo(bool ForScreen);
    // Another printer or paper was chosen: measured and laid out again.
    void PrinterChanged();
    int32_t PageHeightFromWidth(int32_t W) const;
    int32_t PageWidthFromHeight(int32_t H) const;
    // Places the paper in a paint area of ClientW x ClientH pixels.
    void LayoutPreview(int32_t ClientW, int32_t ClientH);
    QSize PageSize() const;
    QPoint VirtualOffset() const;
    // Paints the paper and the page picture (made again when out of date).
    void PaintPreview(QPainter &Painter, const QRect &Clip);
    // The page changed: the preview draws it again.
    void Invalidate();
    // Prints the page; false when there is no printer or the job failed.
    bool PrintPage();
    // Writes the page as an SVG file at preview resolution; false when the
    // file cannot be written.
    bool SaveAsSvg(const QString &FileName);
    // The Save button: asks for the name (".svg" in place of any other
    // extension, a file that exists only after asking) and writes it.
    bool SaveAsMetafile();

private:
    void BuildFieldGroups();
    // The settings window's field list and titles as the object has them.
    void SyncSettingsForm();
    void SyncObjNum();
    // Page layout.
    bool AnyUserField() const { return !FGroup[0].empty() || !FGroup[1].empty(); }
    bool CommentsChecked() const { return FFieldChecked.back(); }
    int32_t Mm(double K) const;
    void UseFont(TPrintCanvas &C, int32_t Field);
    void DrawTitle(TPrintCanvas &C, int32_t I, bool Measure);
    void DrawDateTime(TPrintCanvas &C, int32_t I, bool Measure);
    void DrawObject(TPrintCanvas &C, int32_t I);
    void DrawFields(TPrintCanvas &C, int32_t I);
    // The left and right edge of field column Col of object I in the
    // layouts of four to six: each column keeps to its quarter when both
    // hold fields.
    void RowColumnEdges(const TPrRect &Cl, int32_t I, int32_t Col, int32_t &L, int32_t &R) const;
    // A field's height written into Width: its lines, wrapped.
    int32_t FieldHeight(TPrintCanvas &C, int32_t Width, const QString &Text);
    int32_t ColumnHeight(TPrintCanvas &C, int32_t I, int32_t Column);
    // What the comment of object I takes below the fields of a row of two,
    // and what its first line takes below the fields of any page (0
    // without a comment).
    int32_t RowCommentHeight(TPrintCanvas &C, int32_t I);
    int32_t RowCommentLine(TPrintCanvas &C, int32_t I);
    // Where the picture of object I in a row of two may end, its box's top
    // at Top.
    int32_t RowPictureBottom(TPrintCanvas &C, int32_t I, int32_t Top);
    int32_t TextsBottom() const;
    void DrawComments(TPrintCanvas &C, int32_t I);
    void DrawTable(TPrintCanvas &C, int32_t I);

    int32_t FFieldsNum = 3;
    std::vector<QString> FFieldName;
    std::vector<bool> FFieldChecked;
    std::vector<QFont> FFieldFont;
    std::array<std::vector<QString>, MaxObjects> FField;
    std::array<std::vector<int32_t>, 2> FGroup;
    std::array<QString, MaxObjects> FTitles;
    std::array<QString, MaxObjects> FDateTimes;
    std::array<QString, MaxObjects> FComments;
    std::array<void *, MaxObjects> FUserData{};
    std::array<QPicture, MaxObjects> FObject;
    std::vector<uint32_t> FFieldColor;
    std::vector<int32_t> FFieldCharSet;
    std::array<int32_t, 4> FPrintMargin{4, 4, 4, 4};
    TPrintMeasures FMeasures;
    int32_t FObjDecCoeff = 0;
    void ConnectForms();
    int32_t MarginPixelsOf(const TPrintMeasures &M, TPrintMargin Side) const;
    // The page on a painter whose coordinates are device pixels of the paper
    // measured by M, origin at its corner; Frames adds the paper's edge and
    // the margins.
    void DrawPageOn(QPainter &P, const TPrintMeasures &M, bool Frames);
    TPrintViewForm *FViewForm = nullptr;
    TPrintSettingsForm *FSettingsForm = nullptr;
    bool FWrapComment = false;
    int32_t FScreenPpi = 96;
    int32_t FPageSizeX = 0, FPageSizeY = 0, FVirtualOffsetX = 2, FVirtualOffsetY = 2;
    int32_t FLaidW = -1, FLaidH = -1;
    bool FNeedPaintPaper = true, FNeedUpdateMetaFile = true;
    QPicture FPageCache;
    std::array<TStrGridTable, MaxObjects> FTables;
    TRTFReport FRtfReport;
    // Layout state of the page being drawn.
    double FLayoutPixPrmm = 1;
    int32_t FPrintableHeight = 0;
    int32_t FTop = 0, FBottom = 0, FCommentBottom = 0;
    int32_t FFieldGroup1Bottom = -1, FFieldGroup2Bottom = -1;
    TPrRect FTitleRect, FDateTimeRect, FImgRect;
    // Measures the left object of a row hands to the right one.
    int32_t RowTitleExtent = 0, RowDateHeight = 0, RowObjectBottom = 0, RowFieldsBottom = 0;
    // Where the fields of the left and the right object of the row end: each
    // comment starts below its own object's fields.
    std::array<int32_t, 2> FRowTextsBottom{-1, -1};
    // The bottom no text of the current object passes: its row's cells with
    // four to six objects, where the next object starts with two or three,
    // the page's with one.
    int32_t FCellBottom = 0;
    int32_t FObjNum = 1;
    bool FPreparedOnly = false;
    bool FVisible = false;
    int32_t FPreviewWidth = 0;
    int32_t FPreviewHeight = 0;
};

// The program's print object; null until the program creates it.
extern std::unique_ptr<TPrintObject> PrintObject;
