// The image information window's fill and report: header fields taken from
// the bytes (numbers, then texts split at zero bytes, the computer
// information an XML text) give rows, whose text gives the report table.
#include "FuzzEntry.h"

#include "gallery/ImgInfo_L.h"

#include <cstdlib>
#include <cstring>

int FuzzImgInfoFill(const uint8_t *Data, size_t Size)
{
    TDataHdrImg D;
    TFileHdrImg F;
    // The order and types of these reads are the input format, 52 bytes before the texts; changing
    // either gives saved inputs another meaning.
    F.Flags = FuzzTake<int32_t>(Data, Size);
    D.EMSMagnification = FuzzTake<double>(Data, Size);
    D.EMSHightVoltage = FuzzTake<int32_t>(Data, Size);
    D.EMSEnergy = FuzzTake<float>(Data, Size);
    D.EMSSpcMagn = FuzzTake<float>(Data, Size);
    D.DataExposure = FuzzTake<int32_t>(Data, Size);
    D.Xsize = FuzzTake<int32_t>(Data, Size);
    D.Ysize = FuzzTake<int32_t>(Data, Size);
    D.MetricCoeffX = FuzzTake<float>(Data, Size);
    D.DateTime = FuzzTake<double>(Data, Size);
    D.IndexPalette = FuzzTake<uint8_t>(Data, Size);
    D.ImageShiftPosX = FuzzTake<int8_t>(Data, Size);
    D.ImageShiftPosY = FuzzTake<int8_t>(Data, Size);
    const uint8_t Options = FuzzTake<uint8_t>(Data, Size);
    const QList<QByteArray> Texts = FuzzBytes(Data, Size).split('\0');
    // An input with fewer pieces gives null strings for the rest, so short inputs still reach the
    // fill.
    const auto Text = [&Texts](int i) { return i < Texts.size() ? QString::fromUtf8(Texts[i]) : QString(); };
    D.ComputerInfo = Text(0);
    D.MagnName = Text(1);
    D.CamLenName = Text(2);
    D.MicroscopeType = Text(3);
    D.LongComment = Text(4);
    D.AuthorCreator = Texts.size() > 5 ? Texts[5] : QByteArray();
    D.Specimen = Text(6);

    TImgInfoFillOptions O;
    O.ShowHiddenInfo = Options & 1;
    O.ShowComputerInfo = Options & 2;
    O.Clock12 = Options & 4;
    // The digits take the upper four bits, 0 to 15, and the lowest of these also sets GeneralOpen
    // below. Options 0x35 shows hidden information, uses the 12-hour clock, asks for 3 digits and
    // opens the general part.
    O.Digits = Options >> 4;
    if (Options & 8) {
        O.MetricUnit = 3;
        O.MetricX = [](double X) { return X * 0.37; };
        O.MetricY = [](double Y) { return Y / 3; };
    }
    const TImgInfoFill Fill = ImgInfoFillValues(Text(7), D, F, O);
    int Computer = 0;
    QString Grid;
    for (const TImgInfoValue &V : Fill.Rows) {
        Computer += V.Ident.startsWith(QLatin1String("ImgInfo.ComputerInfo.")) && V.Shown == 1;
        // Any nonzero Shown puts a row into the text, while the count above takes only the value
        // 1. A row without a caption goes in under its identifier.
        if (V.Shown != 0)
            Grid += QLatin1Char('\t') + (V.Caption.isEmpty() ? V.Ident : V.Caption) + QLatin1String("\t\t\t") +
                    V.Value.toString() + QLatin1Char('\r');
    }
    if (Computer > ImgInfoComputerRows)
        std::abort();
    TStrGridTable T;
    TImgInfoReportTexts R;
    R.GeneralOpen = Options & 16;
    // The report must accept whatever text the fill gives, even an empty one when no row is shown.
    if (!ImgInfoReportFromText(Grid, Fill.Comment, R, T))
        std::abort();
    // StrArray is indexed by column, then row. It may hold more columns than nLenX but not fewer,
    // and ParamsArr has one entry per row.
    if (T.nLenY < 1 || int32_t(T.ParamsArr.size()) != T.nLenY || int32_t(T.StrArray.size()) < T.nLenX)
        std::abort();
    // Columns beyond nLenX must have the full row count too.
    for (const auto &Column : T.StrArray)
        if (int32_t(Column.size()) != T.nLenY)
            std::abort();
    return 0;
}
