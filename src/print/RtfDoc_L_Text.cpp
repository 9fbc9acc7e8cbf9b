// Formatted text to RTF and back.
#include "print/RtfDoc_L.h"

#include "platform/CodePage.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <cmath>
#include <vector>

namespace {

void RtfTextPut(QByteArray &Out, const QString &Text)
{
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        if (U == u'\\' || U == u'{' || U == u'}') {
            Out += '\\';
            Out += char(U);
        } else if (U == u'\t') {
            Out += "\\tab ";
        } else if (U == QChar::LineSeparator || U == u'\n') {
            Out += "\\line ";
        } else if (U >= 0x20 && U < 0x80) {
            Out += char(U);
        } else if (U < 0x20) {
            // Other control characters carry no text.
        } else {
            const QByteArray A = PlatStringToAnsi(QString(C));
            if (A.size() == 1 && (A[0] != '?' || U == u'?'))
                Out += "\\'" + QByteArray::number(uint8_t(A[0]), 16).rightJustified(2, '0');
            else
                Out += "\\u" + QByteArray::number(int16_t(U)) + '?';
        }
    }
}

QByteArray RtfFontName(const QTextCharFormat &F)
{
    const QStringList Fam = F.fontFamilies().toStringList();
    const QString N = Fam.isEmpty() ? QStringLiteral("Arial") : Fam.first();
    // Font tables hold plain names: no escapes, no group or entry marks.
    QByteArray Out;
    for (const QChar C : N)
        if (C.unicode() >= 0x20 && C.unicode() < 0x80 && C != u';' && C != u'{' && C != u'}' && C != u'\\')
            Out += char(C.unicode());
        else if (C.unicode() >= 0x80)
            Out += '?';
    Out = Out.trimmed();
    return Out.isEmpty() ? QByteArray("Arial") : Out;
}

} // namespace

QByteArray RtfFromDocument(const QTextDocument &Doc)
{
    // Tables of the fonts and colours the text uses, in order of use.
    QList<QByteArray> Fonts;
    QList<QRgb> Colours;
    const auto FontIdx = [&Fonts](const QByteArray &N) {
        qsizetype I = Fonts.indexOf(N);
        if (I < 0) {
            Fonts.append(N);
            I = Fonts.size() - 1;
        }
        return int(I);
    };
    const auto ColourIdx = [&Colours](const QColor &C) {
        qsizetype I = Colours.indexOf(C.rgb());
        if (I < 0) {
            Colours.append(C.rgb());
            I = Colours.size() - 1;
        }
        return int(I) + 1;
    };
    QByteArray Body;
    for (QTextBlock B = Doc.begin(); B.isValid(); B = B.next()) {
        Body += "\\pard";
        switch (B.blockFormat().alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter:
            Body += "\\qc";
            break;
        case Qt::AlignRight:
            Body += "\\qr";
            break;
        case Qt::AlignJustify:
            Body += "\\qj";
            break;
        default:
            break;
        }
        Body += ' ';
        // Neighbours that differ only in what RTF does not carry share a group.
        QByteArray Open;
        for (auto It = B.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fr = It.fragment();
            if (!Fr.isValid())
                continue;
            const QTextCharFormat F = Fr.charFormat();
            QByteArray Ctl = "{\\f" + QByteArray::number(FontIdx(RtfFontName(F)));
            const double Pt = F.fontPointSize() > 0 ? F.fontPointSize() : Doc.defaultFont().pointSizeF();
            if (Pt > 0)
                Ctl += "\\fs" + QByteArray::number(int(std::lround(Pt * 2)));
            if (F.fontWeight() >= QFont::Bold)
                Ctl += "\\b";
            if (F.fontItalic())
                Ctl += "\\i";
            if (F.fontUnderline())
                Ctl += "\\ul";
            if (F.fontStrikeOut())
                Ctl += "\\strike";
            if (F.hasProperty(QTextFormat::ForegroundBrush) && F.foreground().style() != Qt::NoBrush)
                Ctl += "\\cf" + QByteArray::number(ColourIdx(F.foreground().color()));
            if (Ctl != Open) {
                if (!Open.isEmpty())
                    Body += '}';
                Body += Ctl + ' ';
                Open = Ctl;
            }
            RtfTextPut(Body, Fr.text());
        }
        if (!Open.isEmpty())
            Body += '}';
        if (B.next().isValid())
            Body += "\\par\r\n";
    }
    QByteArray D = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    if (Fonts.isEmpty())
        Fonts.append("Arial");
    for (qsizetype I = 0; I < Fonts.size(); ++I)
        D += "{\\f" + QByteArray::number(I) + "\\fnil " + Fonts[I] + ";}";
    D += '}';
    if (!Colours.isEmpty()) {
        D += "{\\colortbl ;";
        for (const QRgb C : Colours)
            D += "\\red" + QByteArray::number(qRed(C)) + "\\green" + QByteArray::number(qGreen(C)) + "\\blue" +
                 QByteArray::number(qBlue(C)) + ';';
        D += '}';
    }
    D += "\r\n\\viewkind4\\uc1" + Body + "\r\n}\r\n";
    return D;
}

namespace {

enum TRtfDest { RtfDestText, RtfDestSkip, RtfDestFonts, RtfDestColours };

struct TRtfState {
    TRtfDest Dest = RtfDestText;
    QTextCharFormat Fmt;
    int32_t Uc = 1;
    int32_t Font = 0;
};

class TRtfReader {
public:
    TRtfReader(const QByteArray &Data, QTextDocument &Doc)
        : D(Data)
        , Cur(&Doc)
    {
    }
    bool Run();

private:
    void Word(const QByteArray &W, bool HasPrm, int32_t Prm);
    void Text(QChar C);
    void Flush();
    void Char(QChar C);

    const QByteArray &D;
    qsizetype P = 0;
    QTextCursor Cur;
    std::vector<TRtfState> St;
    std::vector<QString> Fonts;
    std::vector<QColor> Colours; // entry 0 is the automatic colour
    QString FontName;
    int32_t FontNo = 0;
    int R = 0, G = 0, B = 0;
    QString Pending;
    QTextCharFormat PendingFmt;
    int32_t SkipChars = 0;
    bool BlockStarted = false;
    Qt::Alignment Align = Qt::AlignLeft;
};

void TRtfReader::Flush()
{
    if (Pending.isEmpty())
        return;
    Cur.insertText(Pending, PendingFmt);
    Pending.clear();
}

void TRtfReader::Char(QChar C)
{
    TRtfState &S = St.back();
    if (S.Dest == RtfDestFonts) {
        if (C == u';') {
            if (FontNo >= 0 && FontNo < 4096) {
                if (Fonts.size() <= size_t(FontNo))
                    Fonts.resize(size_t(FontNo) + 1);
                Fonts[size_t(FontNo)] = FontName.trimmed();
            }
            FontName.clear();
        } else if (C.unicode() >= 0x20) {
            FontName += C;
        }
        return;
    }
    if (S.Dest == RtfDestColours) {
        if (C == u';') {
            if (Colours.size() < 4096)
                Colours.push_back(QColor(R, G, B));
            R = G = B = 0;
        }
        return;
    }
    if (S.Dest != RtfDestText)
        return;
    if (SkipChars > 0) {
        --SkipChars;
        return;
    }
    if (C.unicode() < 0x20 && C != u'\t')
        return;
    Text(C);
}

void TRtfReader::Text(QChar C)
{
    if (!(PendingFmt == St.back().Fmt))
        Flush();
    PendingFmt = St.back().Fmt;
    Pending += C;
}

void TRtfReader::Word(const QByteArray &W, bool HasPrm, int32_t Prm)
{
    TRtfState &S = St.back();
    if (W == "fonttbl") {
        S.Dest = RtfDestFonts;
        return;
    }
    if (W == "colortbl") {
        S.Dest = RtfDestColours;
        return;
    }
    static const char *const Skipped[] = {"stylesheet", "info", "pict", "header", "footer", "headerl",
                                          "headerr", "footerl", "footerr", "object", "fldinst", "listtable",
                                          "listoverridetable", "rsidtbl", "generator", "themedata", "latentstyles",
                                          "xmlnstbl", "mmathPr", "datastore", "colorschememapping", "bkmkstart",
                                          "bkmkend", "footnote", "annotation", "revtbl", "filetbl"};
    for (const char *K : Skipped)
        if (W == K) {
            S.Dest = RtfDestSkip;
            return;
        }
    if (S.Dest == RtfDestFonts) {
        if (W == "f" && HasPrm)
            FontNo = Prm;
        return;
    }
    if (S.Dest == RtfDestColours) {
        const int V = std::clamp(Prm, 0, 255);
        if (W == "red")
            R = V;
        else if (W == "green")
            G = V;
        else if (W == "blue")
            B = V;
        return;
    }
    if (S.Dest != RtfDestText)
        return;
    if (W == "par" || W == "sect" || W == "page") {
        SkipChars = 0;
        Flush();
        QTextBlockFormat Bf = Cur.blockFormat();
        Bf.setAlignment(Align);
        Cur.setBlockFormat(Bf);
        Cur.insertBlock();
    } else if (W == "line") {
        Text(QChar::LineSeparator);
    } else if (W == "tab") {
        Text(u'\t');
    } else if (W == "u" && HasPrm) {
        // A signed 16-bit value; negatives stand for code units above 32767.
        const char16_t U = char16_t(uint16_t(int16_t(Prm)));
        if (U >= 0x20 || U == u'\t')
            Text(QChar(U));
        SkipChars = S.Uc;
    } else if (W == "uc" && HasPrm) {
        S.Uc = std::clamp(Prm, 0, 16);
    } else if (W == "b") {
        S.Fmt.setFontWeight(HasPrm && Prm == 0 ? QFont::Normal : QFont::Bold);
    } else if (W == "i") {
        S.Fmt.setFontItalic(!(HasPrm && Prm == 0));
    } else if (W == "ul") {
        S.Fmt.setFontUnderline(!(HasPrm && Prm == 0));
    } else if (W == "ulnone") {
        S.Fmt.setFontUnderline(false);
    } else if (W == "strike") {
        S.Fmt.setFontStrikeOut(!(HasPrm && Prm == 0));
    } else if (W == "fs" && HasPrm) {
        if (Prm > 0 && Prm <= 3276)
            S.Fmt.setFontPointSize(Prm / 2.0);
    } else if (W == "f" && HasPrm) {
        S.Font = Prm;
        if (Prm >= 0 && size_t(Prm) < Fonts.size() && !Fonts[size_t(Prm)].isEmpty())
            S.Fmt.setFontFamilies({Fonts[size_t(Prm)]});
    } else if (W == "cf" && HasPrm) {
        if (Prm > 0 && size_t(Prm) < Colours.size())
            S.Fmt.setForeground(Colours[size_t(Prm)]);
        else
            S.Fmt.clearForeground();
    } else if (W == "plain") {
        S.Fmt = QTextCharFormat();
    } else if (W == "pard") {
        Align = Qt::AlignLeft;
    } else if (W == "qc") {
        Align = Qt::AlignHCenter;
    } else if (W == "qr") {
        Align = Qt::AlignRight;
    } else if (W == "qj") {
        Align = Qt::AlignJustify;
    } else if (W == "ql") {
        Align = Qt::AlignLeft;
    }
}

bool TRtfReader::Run()
{
    const QByteArray Head = D.left(5);
    if (Head != "{\\rtf")
        return false;
    St.reserve(RtfMaxDepth + 1);
    St.push_back(TRtfState());
    St.back().Dest = RtfDestSkip; // the outer level before "{"
    bool StarNext = false;
    while (P < D.size()) {
        const char C = D[P];
        if (C == '{') {
            if (int32_t(St.size()) > RtfMaxDepth)
                return false;
            St.push_back(St.back());
            if (St.size() == 2)
                St.back().Dest = RtfDestText;
            ++P;
        } else if (C == '}') {
            ++P;
            if (St.back().Dest == RtfDestFonts && !FontName.trimmed().isEmpty())
                Char(u';');
            St.pop_back();
            SkipChars = 0;
            if (St.size() <= 1)
                break;
        } else if (C == '\\') {
            ++P;
            if (P >= D.size())
                break;
            const char N = D[P];
            if ((N >= 'a' && N <= 'z') || (N >= 'A' && N <= 'Z')) {
                const qsizetype S0 = P;
                while (P < D.size() && P - S0 < 32 && ((D[P] >= 'a' && D[P] <= 'z') || (D[P] >= 'A' && D[P] <= 'Z')))
                    ++P;
                const QByteArray W = D.mid(S0, P - S0);
                bool HasPrm = false, Neg = false;
                int64_t Prm = 0;
                if (P < D.size() && D[P] == '-') {
                    Neg = true;
                    ++P;
                }
                int Digits = 0;
                while (P < D.size() && D[P] >= '0' && D[P] <= '9') {
                    if (Digits < 10)
                        Prm = Prm * 10 + (D[P] - '0');
                    ++Digits;
                    ++P;
                    HasPrm = true;
                }
                if (P < D.size() && D[P] == ' ')
                    ++P;
                const int32_t V = int32_t(std::clamp<int64_t>(Neg ? -Prm : Prm, INT32_MIN, INT32_MAX));
                if (StarNext) {
                    St.back().Dest = RtfDestSkip;
                    StarNext = false;
                }
                Word(W, HasPrm, V);
            } else if (N == '\'') {
                ++P;
                bool Ok = false;
                const uint V = P + 2 <= D.size() ? D.mid(P, 2).toUInt(&Ok, 16) : 0;
                P += Ok ? 2 : 0;
                if (Ok)
                    Char(PlatAnsiToString(QByteArray(1, char(V))).at(0));
            } else if (N == '*') {
                StarNext = true;
                ++P;
            } else if (N == '~') {
                Char(QChar(0xA0));
                ++P;
            } else if (N == '\r' || N == '\n') {
                Word("par", false, 0);
                ++P;
            } else {
                if (N == '\\' || N == '{' || N == '}')
                    Char(QLatin1Char(N));
                ++P;
            }
        } else if (C == '\r' || C == '\n') {
            ++P;
        } else {
            Char(PlatAnsiToString(QByteArray(1, C)).at(0));
            ++P;
        }
    }
    Flush();
    QTextBlockFormat Bf = Cur.blockFormat();
    Bf.setAlignment(Align);
    Cur.setBlockFormat(Bf);
    return true;
}

} // namespace

bool RtfToDocument(const QByteArray &Data, QTextDocument &Doc)
{
    Doc.clear();
    TRtfReader R(Data, Doc);
    if (R.Run())
        return true;
    Doc.clear();
    return false;
}
