#include "print/PrintPreview_U.h"

#include "services/LanguageTranslator_L.h"

#include <algorithm>

std::unique_ptr<TPrintObject> PrintObject;

namespace {
bool ObjOk(int32_t I) { return I >= 0 && I < TPrintObject::MaxObjects; }
const QString Section = QStringLiteral("PrintSettingsForm");
} // namespace

TPrintObject::TPrintObject()
{
    FFieldName = {LngTranslate(QStringLiteral("<$Title$>"), Section),
                  LngTranslate(QStringLiteral("<$Date and Time$>"), Section),
                  LngTranslate(QStringLiteral("<$Comments$>"), Section)};
    FFieldChecked = {true, true, true};
    QFont Base(QStringLiteral("Arial"));
    Base.setPixelSize(15);
    FFieldFont = {Base, Base, Base};
    FFieldFont[0].setPointSize(20);
    FFieldFont[1].setPointSize(12);
    for (auto &F : FField)
        F.assign(3, QString());
}

int32_t TPrintObject::AddField(const QString &FieldName, int32_t nGroup)
{
    const bool CommentsChecked = FFieldChecked.back();
    ++FFieldsNum;
    const int32_t R = FFieldsNum - 2;
    for (auto &F : FField) {
        F.resize(size_t(FFieldsNum));
        F[size_t(R + 1)] = F[size_t(R)];
        F[size_t(R)] = QStringLiteral(" ");
    }
    const QFont CommentsFont = FFieldFont.back();
    FFieldName.insert(FFieldName.begin() + R, FieldName);
    FFieldChecked.insert(FFieldChecked.begin() + R, true);
    FFieldFont.insert(FFieldFont.begin() + R, CommentsFont);
    FFieldName.back() = LngTranslate(QStringLiteral("<$Comments$>"), Section);
    FFieldChecked.back() = CommentsChecked;
    FGroup[size_t(std::clamp(nGroup, 0, 1))].push_back(R);
    BuildFieldGroups();
    return R;
}

int32_t TPrintObject::GetFieldIndex(const QString &FieldName) const
{
    for (int32_t I = 0; I < FFieldsNum; ++I)
        if (QString::localeAwareCompare(FFieldName[size_t(I)].toLower(), FieldName.toLower()) == 0)
            return I;
    return -1;
}

bool TPrintObject::GetFieldChecked(int32_t Index) const
{
    return Index >= 0 && Index < FFieldsNum && FFieldChecked[size_t(Index)];
}

void TPrintObject::SetFieldChecked(int32_t Index, bool Value)
{
    if (Index < 0 || Index >= FFieldsNum)
        return;
    FFieldChecked[size_t(Index)] = Value;
    BuildFieldGroups();
}

QString TPrintObject::GetFieldName(int32_t Index) const
{
    return Index >= 0 && Index < FFieldsNum ? FFieldName[size_t(Index)] : QString();
}

QFont TPrintObject::GetFieldFont(int32_t Index) const
{
    return Index >= 0 && Index < FFieldsNum ? FFieldFont[size_t(Index)] : QFont();
}

void TPrintObject::BuildFieldGroups()
{
    std::vector<int32_t> Checked;
    for (int32_t I = 2; I < FFieldsNum - 1; ++I)
        if (FFieldChecked[size_t(I)])
            Checked.push_back(I);
    FGroup[0].clear();
    FGroup[1].clear();
    if (FFieldsNum < 4)
        return;
    const size_t Left = (Checked.size() + 1) / 2;
    for (size_t K = 0; K < Checked.size(); ++K)
        FGroup[K < Left ? 0 : 1].push_back(Checked[K]);
}

void TPrintObject::SetTitle(int32_t Index, const QString &Value)
{
    if (ObjOk(Index))
        FTitles[size_t(Index)] = Value;
}
QString TPrintObject::GetTitle(int32_t Index) const { return ObjOk(Index) ? FTitles[size_t(Index)] : QString(); }

void TPrintObject::SetDateTime(int32_t Index, const QString &Value)
{
    if (ObjOk(Index))
        FDateTimes[size_t(Index)] = Value;
}
QString TPrintObject::GetDateTime(int32_t Index) const { return ObjOk(Index) ? FDateTimes[size_t(Index)] : QString(); }

void TPrintObject::SetField(int32_t ObjIndex, int32_t FieldIndex, const QString &Value)
{
    if (ObjOk(ObjIndex) && FieldIndex >= 0 && FieldIndex < FFieldsNum)
        FField[size_t(ObjIndex)][size_t(FieldIndex)] = Value;
}

QString TPrintObject::GetField(int32_t ObjIndex, int32_t FieldIndex) const
{
    if (ObjOk(ObjIndex) && FieldIndex >= 0 && FieldIndex < FFieldsNum)
        return FField[size_t(ObjIndex)][size_t(FieldIndex)];
    return QString();
}

void TPrintObject::SetComment(int32_t ObjIndex, const QString &Value)
{
    if (ObjOk(ObjIndex))
        FComments[size_t(ObjIndex)] = Value;
}
QString TPrintObject::GetComment(int32_t ObjIndex) const { return ObjOk(ObjIndex) ? FComments[size_t(ObjIndex)] : QString(); }

void TPrintObject::SetUserData(int32_t Index, void *Value)
{
    if (ObjOk(Index))
        FUserData[size_t(Index)] = Value;
}
void *TPrintObject::GetUserData(int32_t Index) const { return ObjOk(Index) ? FUserData[size_t(Index)] : nullptr; }

void TPrintObject::SetPrintObj(int32_t Index, const QPicture *Picture)
{
    if (ObjOk(Index) && Picture)
        FObject[size_t(Index)] = *Picture;
}

const QPicture *TPrintObject::GetPrintObj(int32_t Index) const
{
    return ObjOk(Index) ? &FObject[size_t(Index)] : nullptr;
}

void TPrintObject::SetObjNum(int32_t Value)
{
    if (Value == FObjNum && !FPreparedOnly)
        return;
    FPreparedOnly = false;
    FObjNum = std::clamp(Value, 1, MaxObjects);
}

void TPrintObject::ShowPreview(bool)
{
    BuildFieldGroups();
    FVisible = true;
}

void TPrintObject::HidePreview()
{
    // Hiding empties the comments and the callers' data.
    for (auto &C : FComments)
        C.clear();
    FUserData.fill(nullptr);
    FVisible = false;
}
