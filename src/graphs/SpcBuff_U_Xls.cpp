// The graph buffer's workbook files: every spectrum two columns of the first
// sheet (name, comment, point count, X and Y unit in rows 1-5, the points
// from row 6), written and read through the program's spreadsheet.
#include "graphs/SpcBuff_U.h"

#include "core/Array_L.h"
#include "core/Format_L.h"
#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcFile_L.h"
#include "platform/CodePage.h"
#include "print/Spreadsheet_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"

#include <QtCore/QFileInfo>

#include <cmath>

namespace {

constexpr int32_t XlsFirstValueRow = 6;
constexpr int32_t XlsMaxRows = 1048576, XlsMaxCols = 16384;

// The spreadsheet for one operation: a visible one (the user's) is used and
// left running; an invisible one is quit and a fresh one started; one
// started here is quit at the end.
class TXlsSession {
public:
    bool Start()
    {
        FKeep = ExcelConnect();
        bool Visible = false;
        if (FKeep && !ExcelGetVisible(Visible))
            ExcelSetVisible(false);
        if (FKeep && !Visible) {
            FKeep = false;
            ExcelQuit();
        }
        return FKeep || ExcelStart(false);
    }
    ~TXlsSession()
    {
        if (!FBook.isEmpty())
            ExcelCloseWorkbook(FBook);
        if (!FKeep)
            ExcelQuit();
    }
    QString FBook;

private:
    bool FKeep = false;
};

void XlsMessage(const char *Text, const QString &FileName)
{
    MsgError({LngTranslateFmt(QString::fromLatin1(Text), {FileName})});
}

// The values of one array as doubles (of the array's own precision).
bool XlsValues(int32_t hArr, int32_t n, std::vector<double> &Out)
{
    Out.assign(size_t(n), 0.0);
    if (hArr < 0 || ArrGetWidth(hArr) < n)
        return false;
    TArrSession S(hArr, ArrSessionRead);
    for (int32_t i = 0; i < n && S.Opened(); ++i)
        if (!ArrGetDouble(hArr, i, Out[size_t(i)]))
            return false;
    return S.Opened();
}

// A number cell, or a text the program's decimal separator reads.
bool XlsNumber(int32_t Col, int32_t Row, double &Value)
{
    QVariant V;
    if (!ExcelGetCellValue(Col, Row, V))
        return false;
    if (V.typeId() == QMetaType::Double) {
        Value = V.toDouble();
        return true;
    }
    return TryStrToFloat(V.toString().trimmed(), Value);
}

QString XlsText(int32_t Col, int32_t Row)
{
    QString T;
    ExcelGetCellText(Col, Row, T);
    return T;
}

struct TXlsSpectrum {
    QString Comment, UnitX, UnitY;
    std::vector<double> X, Y;
};

} // namespace

int32_t SpcBuffWriteXls(const QString &FileName, int32_t hBuff, int32_t FirstPkg, int32_t EndPkg,
                        std::span<const int32_t> Spectra)
{
    // Every column pair made first: a spectrum that cannot be written
    // leaves the file alone.
    struct TPair {
        QString Name, Comment, UnitX, UnitY;
        std::vector<double> X, Y;
    };
    std::vector<TPair> Pairs;
    for (int32_t p = FirstPkg; p < EndPkg; ++p)
        for (const int32_t s : Spectra) {
            const int32_t n = SpcDataBuffGetSpcLen(hBuff, p, s);
            if (n < 0 || n > XlsMaxRows - XlsFirstValueRow + 1 || Pairs.size() >= size_t(XlsMaxCols / 2))
                return 0;
            TPair P;
            if (!XlsValues(SpcDataBuffGetArr(hBuff, p, s, SDB_KIND_X), n, P.X) ||
                !XlsValues(SpcDataBuffGetArr(hBuff, p, s, SDB_KIND_Y), n, P.Y))
                return 0;
            P.Name = SpcDataBuffGetSpcName(hBuff, p, s);
            P.Comment = PlatAnsiToString(SpcDataBuffGetComment(hBuff, p, s));
            P.UnitX = PlatAnsiToString(SpcDataBuffGetUnitX(hBuff, p, s));
            P.UnitY = PlatAnsiToString(SpcDataBuffGetUnitY(hBuff, p, s));
            Pairs.push_back(std::move(P));
        }
    if (Pairs.empty())
        return 0;
    const auto Cursor = MouseHourGlass();
    TXlsSession Sheet;
    if (!Sheet.Start())
        return 0;
    const QString Book = QFileInfo(FileName).fileName();
    if (QFileInfo::exists(FileName)) {
        // The file is written anew from its cell values: refused when that
        // would lose what it holds beside them.
        QStringList Unkept;
        if (!ExcelOpenWorkbook(FileName, &Unkept)) {
            XlsMessage("<$File %s incorrect!$>", FileName);
            return 0;
        }
        Sheet.FBook = Book;
        if (!Unkept.isEmpty()) {
            MsgError({LngTranslateFmt(QStringLiteral("<$File %s is not changed: it holds %s.$>"),
                                      {FileName, Unkept.join(QStringLiteral(", "))})});
            return 0;
        }
        ExcelInsertSheet();
    } else {
        ExcelNewWorkbook(Book);
        Sheet.FBook = Book;
    }
    int32_t c = 1;
    for (const TPair &P : Pairs) {
        ExcelSetCell(c, 1, P.Name);
        ExcelSetCell(c, 2, P.Comment);
        ExcelSetCell(c, 3, QString::number(P.X.size()));
        ExcelSetCell(c, 4, P.UnitX);
        ExcelSetCell(c, 5, P.UnitY);
        if (!ExcelPutArray(c, XlsFirstValueRow, P.X) || !ExcelPutArray(c + 1, XlsFirstValueRow, P.Y))
            return 0;
        c += 2;
    }
    return ExcelSaveActiveWorkbookAs(FileName) ? -1 : 0;
}

int32_t SpcBuffReadXls(int32_t hBuff, int32_t iPkg, int32_t &iSpc, const QString &FileName)
{
    if (!SpcDataBuffIsValidPkg(hBuff, iPkg))
        return 0;
    const auto Cursor = MouseHourGlass();
    TXlsSession Sheet;
    if (!Sheet.Start())
        return 0;
    if (!ExcelOpenWorkbook(FileName)) {
        XlsMessage(QFileInfo::exists(FileName) ? "<$File %s incorrect!$>" : "<$File %s not found!$>", FileName);
        return 0;
    }
    Sheet.FBook = QFileInfo(FileName).fileName();
    ExcelActivateSheet(ExcelGetSheetName(0));
    int32_t Row = 0, Col = 0, Rows = 0, Cols = 0;
    ExcelGetUsedRange(Row, Col, Rows, Cols, QString(), QString());
    const int32_t R = Row + Rows - 1, C = Col + Cols - 1;
    if (C % 2 != 0 || R < 5) {
        XlsMessage("<$File %s incorrect!$>", FileName);
        return 0;
    }
    // Every pair is checked before the buffer changes.
    std::vector<TXlsSpectrum> Read;
    for (int32_t c = 1; c < C; c += 2) {
        TXlsSpectrum S;
        S.Comment = XlsText(c, 2);
        S.UnitX = XlsText(c, 4);
        S.UnitY = XlsText(c, 5);
        double Count = 0;
        bool Ok = XlsNumber(c, 3, Count) && Count >= 1 && Count <= R - XlsFirstValueRow + 1 && Count == std::floor(Count);
        const int32_t n = Ok ? int32_t(Count) : 0;
        S.X.resize(size_t(n));
        S.Y.resize(size_t(n));
        for (int32_t i = 0; i < n && Ok; ++i)
            Ok = XlsNumber(c, XlsFirstValueRow + i, S.X[size_t(i)]) &&
                 XlsNumber(c + 1, XlsFirstValueRow + i, S.Y[size_t(i)]);
        if (!Ok) {
            XlsMessage("<$File %s incorrect!$>", FileName);
            return 0;
        }
        Read.push_back(std::move(S));
    }
    for (size_t k = 0; k < Read.size(); ++k) {
        const TXlsSpectrum &S = Read[k];
        if (!SpcBuffAddCurve(hBuff, iPkg, S.X, S.Y, SpcFileNumberedName(FileName, int32_t(k)), S.Comment, S.UnitX,
                             S.UnitY))
            return 0;
        SpcDataBuffSetSpcFile(hBuff, iPkg, SpcDataBuffGetSpcCount(hBuff, iPkg) - 1, FileName);
    }
    iSpc = SpcDataBuffGetSpcCount(hBuff, iPkg) - 1;
    return -1;
}
