/*
 * Builds the SQL conditions that select folders, and tests image headers against the criteria that
 * SQL does not cover. A condition travels as text with placeholders together with its values;
 * SqlAnd and SqlFilteredFolders join such pairs and must keep the values in the order of the
 * placeholders. FilePassesFilter works on headers already read, and FileFilterActive tells whether
 * that test has anything to check.
 */
#include "database/DataBaseFilter_L.h"

#include "core/Img_H.h"
#include "core/Metric_H.h"
#include "imagebuffer/ImgMetric_L.h"
#include "platform/CodePage.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>

// Doubling the quotes keeps the name one identifier: a"b becomes "a""b".
QString SqlQuoteName(const QString &Column)
{
    QString Q = Column;
    Q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + Q + QLatin1Char('"');
}

QString SqlDateTimeText(TDateTime Value)
{
    return PlatDateTimeToQt(Value).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// The floor drops the time of day: 45000.75 becomes 45000, midnight of the same day.
QString SqlDateText(TDateTime Value) { return SqlDateTimeText(std::floor(Value)); }

QString SqlLikeEscape(const QString &Text)
{
    QString R;
    R.reserve(Text.size() + 4);
    for (const QChar C : Text) {
        // The backslash is escaped as well, since it is the escape character itself: 50%_a becomes
        // 50\%\_a.
        if (C == QLatin1Char('\\') || C == QLatin1Char('%') || C == QLatin1Char('_'))
            R += QLatin1Char('\\');
        R += C;
    }
    return R;
}

TSqlCond SqlLike(const QString &Column, const QString &Text)
{
    return {QStringLiteral("(%1 LIKE ? ESCAPE '\\')").arg(SqlQuoteName(Column)),
            {QLatin1Char('%') + SqlLikeEscape(Text) + QLatin1Char('%')}};
}

TSqlCond SqlDateRange(const QString &Column, TDateTime From, TDateTime To)
{
    const QString C = SqlQuoteName(Column);
    // The texts have a fixed width from year to millisecond, so comparing them as text follows
    // time. A To of 45000.75 gives the bound 45001, itself excluded.
    return {QStringLiteral("(%1 >= ? AND %1 < ?)").arg(C), {SqlDateText(From), SqlDateText(std::floor(To) + 1)}};
}

TSqlCond SqlIsNull(const QString &Column) { return {QStringLiteral("(%1 IS NULL)").arg(SqlQuoteName(Column)), {}}; }

TSqlCond SqlTextCriterion(const QString &Column, const QString &Text, bool UserField)
{
    if (!Text.isEmpty())
        return SqlLike(Column, Text);
    return UserField ? SqlIsNull(Column) : TSqlCond{};
}

TSqlCond SqlAnd(const TSqlCond &A, const TSqlCond &B)
{
    // An empty side is dropped, otherwise the text would begin or end with a bare AND.
    if (A.isEmpty())
        return B;
    if (B.isEmpty())
        return A;
    return {A.Text + QLatin1String(" AND ") + B.Text, A.Values + B.Values};
}

bool FileFilterActive(const TFilterDB &F)
{
    // These are the criteria FilePassesFilter tests; a new one has to be added in both places.
    return F.bFilterDateTime || F.bFilterExposure || F.bFilterMagn || F.bFilterHighVolt || F.bFilterEnergyLoss ||
           F.bFilterSpcMagn || F.bFilterDataType || F.bFilterSize || !F.Comment.isEmpty() || !F.Author.isEmpty();
}

bool AnyFilterActive(const TFilterDB &F)
{
    return !F.FolderFilterStr.isEmpty() || !F.FileFilterStr.isEmpty() || FileFilterActive(F);
}

int32_t HeaderLengthUnit(const TDataHdrImg &H)
{
    // The clamp keeps the setting within the units ImageSizeInUnits knows, 0 to 4.
    return ImgHdrHasPixelSize(H) ? std::clamp(DefMetricUnit, 0, int32_t(SizeUnitA)) : 0;
}

void ImageSizeInUnits(const TDataHdrImg &H, int32_t Unit, double &Width, double &Height)
{
    if (Unit < SizeUnitMm || Unit > SizeUnitA) {
        Width = H.Xsize;
        Height = H.Ysize;
        return;
    }
    const double Coeff = H.MetricCoeffX;
    // A coefficient of practically zero counts as not set and is replaced by 1, so the size does
    // not collapse to nothing.
    const double K = (Coeff != 1.0 && std::fabs(Coeff) > 1.5e-45) ? Coeff : 1.0;
    static constexpr double Factor[] = {1, 1, 1000, 1000000, 10000000};
    // With 1000 pixels, a grouping of 2 and a coefficient of 0.0005 the width is 1 mm, which the
    // factor for nm turns into 1000000.
    Width = double(H.Xsize) * H.HorzGrpImg * K * Factor[Unit];
    Height = double(H.Ysize) * H.VertGrpImg * K * Factor[Unit];
}

namespace {

// Both limits belong to the range; a NaN value fails the test.
template <class T, class B> bool Within(T Value, B Lo, B Hi) { return double(Value) >= double(Lo) && double(Value) <= double(Hi); }

} // namespace

QString DbFileComment(const TDataHdrImg &Hdr)
{
    if (!Hdr.LongComment.isEmpty())
        return Hdr.LongComment;
    const QString Wide = DataHdrImgGetDataInfoW(Hdr);
    return Wide.isEmpty() ? DataHdrImgGetDataInfo(Hdr) : Wide;
}

bool FilePassesFilter(const TFilterDB &F, const TDataHdrImg &H, const TFileHdrImg &FH)
{
    // The end date is taken as the exact moment it holds, without the whole-day extension of
    // SqlDateRange.
    if (F.bFilterDateTime && !Within(H.DateTime, F.dDateFrom, F.dDateTo))
        return false;
    if (F.bFilterMagn && !Within(H.EMSMagnification, F.nMagnMin, F.nMagnMax))
        return false;
    if (F.bFilterHighVolt && !Within(H.EMSHightVoltage, F.dHighVoltMin, F.dHighVoltMax))
        return false;
    if (F.bFilterEnergyLoss && !Within(H.EMSEnergy, F.dEnergyLossMin, F.dEnergyLossMax))
        return false;
    if (F.bFilterSpcMagn && !Within(H.EMSSpcMagn, F.dSpcMagnMin, F.dSpcMagnMax))
        return false;
    // The palette index must be equal, while one common flag bit is enough; with nFlags 0 no file
    // passes.
    if (F.bFilterDataType && (H.IndexPalette != F.nIndexPalette || (FH.Flags & F.nFlags) == 0))
        return false;
    if (F.bFilterSize) {
        double W = 0, Hh = 0;
        ImageSizeInUnits(H, F.nSizeUnits, W, Hh);
        if (!Within(W, F.nWidthMin, F.nWidthMax) || !Within(Hh, F.nHeightMin, F.nHeightMax))
            return false;
    }
    if (F.bFilterExposure && !Within(H.DataExposure, F.nExposureMin, F.nExposureMax))
        return false;
    if (!F.Comment.isEmpty() && !DbFileComment(H).contains(F.Comment, Qt::CaseSensitive))
        return false;
    if (!F.Author.isEmpty() && !PlatAnsiToString(H.AuthorCreator).contains(F.Author, Qt::CaseSensitive))
        return false;
    return true;
}

bool IntArrayContains(const std::vector<int32_t> &List, int32_t Value)
{
    return std::find(List.begin(), List.end(), Value) != List.end();
}

TSqlCond SqlFilteredFolders(const TSqlCond &F, const TSqlCond &G)
{
    if (F.isEmpty() && G.isEmpty())
        return {};
    TSqlCond Files;
    if (!G.isEmpty())
        Files = {QStringLiteral("[ID] IN (SELECT [FolderID] FROM FilesTable WHERE ") + G.Text + QLatin1Char(')'),
                 G.Values};
    // The folder condition comes first in text and values alike, so its placeholders are filled
    // before those of the inner SELECT.
    TSqlCond Q = SqlAnd(F, Files);
    Q.Text.prepend(QStringLiteral("SELECT * FROM FoldersTable WHERE "));
    return Q;
}
