/*
 * Holds what a print job shows: per object a picture, title, date, comment, field texts and table,
 * and per field a name, tick, font, colour and character set. The field lists run in parallel and
 * must keep equal length: title first, date second, comments last, added fields between. Getters
 * answer a bad index with a default and setters ignore it. Changes that the settings form or the
 * preview displays are passed on to them from here, so callers go through the setters.
 */
#include "print/PrintPreview_U.h"

#include "print/PrintSettings_F.h"
#include "print/PrintSettings_L.h"
#include "print/PrintView_F.h"
#include "services/LanguageTranslator_L.h"

#include <QtWidgets/QSlider>

#include <algorithm>
#include <tuple>
#include <utility>

std::unique_ptr<TPrintObject> PrintObject;

namespace {
bool ObjOk(int32_t I) { return I >= 0 && I < TPrintObject::MaxObjects; }
const QString Section = QStringLiteral("PrintSettingsForm");
} // namespace

TPrintObject::TPrintObject()
{
    // Code below relies on this order: added fields start at index 2 and the comments stay last.
    FFieldName = {LngTranslate(QStringLiteral("<$Title$>"), Section),
                  LngTranslate(QStringLiteral("<$Date and Time$>"), Section),
                  LngTranslate(QStringLiteral("<$Comments$>"), Section)};
    FFieldChecked = {true, true, true};
    QFont Base(QStringLiteral("Arial"));
    Base.setPointSize(11);
    FFieldFont = {Base, Base, Base};
    FFieldFont[0].setPointSize(20);
    FFieldFont[1].setPointSize(12);
    FFieldColor.assign(3, 0);
    FFieldCharSet.assign(3, 1);
    for (auto &F : FField)
        F.assign(3, QString());
}

// Puts the new field just before the comments and returns its index: with three fields it becomes
// 2 and the comments move to 3. Indices of earlier fields stay valid, but that of the comments
// does not.
int32_t TPrintObject::AddField(const QString &FieldName, int32_t nGroup)
{
    const bool CommentsChecked = FFieldChecked.back();
    ++FFieldsNum;
    const int32_t R = FFieldsNum - 2;
    for (auto &F : FField) {
        F.resize(size_t(FFieldsNum));
        // Each object's comments text moves up with its field, and the new field starts as a
        // single blank.
        F[size_t(R + 1)] = F[size_t(R)];
        F[size_t(R)] = QStringLiteral(" ");
    }
    const QFont CommentsFont = FFieldFont.back();
    // Inserting at R pushes the comments entry to the end of each list. The new field takes over
    // its font, colour and character set, but is always ticked.
    FFieldName.insert(FFieldName.begin() + R, FieldName);
    FFieldChecked.insert(FFieldChecked.begin() + R, true);
    FFieldFont.insert(FFieldFont.begin() + R, CommentsFont);
    FFieldColor.insert(FFieldColor.begin() + R, FFieldColor.back());
    FFieldCharSet.insert(FFieldCharSet.begin() + R, FFieldCharSet.back());
    FFieldName.back() = LngTranslate(QStringLiteral("<$Comments$>"), Section);
    FFieldChecked.back() = CommentsChecked;
    FGroup[size_t(std::clamp(nGroup, 0, 1))].push_back(R);
    BuildFieldGroups();
    SyncSettingsForm();
    return R;
}

// Case is ignored and the first match wins, so a second field of the same name cannot be found
// this way. The built-in fields carry translated names and have to be looked up by those. The -1
// for no match may go straight to the getters, which give their defaults for it.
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
    // Only ticked fields belong to a group, so each tick or untick divides them anew.
    BuildFieldGroups();
    SyncSettingsForm();
}

QString TPrintObject::GetFieldName(int32_t Index) const
{
    return Index >= 0 && Index < FFieldsNum ? FFieldName[size_t(Index)] : QString();
}

QFont TPrintObject::GetFieldFont(int32_t Index) const
{
    return Index >= 0 && Index < FFieldsNum ? FFieldFont[size_t(Index)] : QFont();
}

void TPrintObject::SetFieldFont(int32_t Index, const QFont &Value)
{
    if (Index >= 0 && Index < FFieldsNum)
        FFieldFont[size_t(Index)] = Value;
}

void TPrintObject::SetFieldName(int32_t Index, const QString &Value)
{
    if (Index >= 0 && Index < FFieldsNum)
        FFieldName[size_t(Index)] = Value;
}

uint32_t TPrintObject::GetFieldColor(int32_t Index) const
{
    return Index >= 0 && Index < FFieldsNum ? FFieldColor[size_t(Index)] : 0;
}

void TPrintObject::SetFieldColor(int32_t Index, uint32_t Value)
{
    // Only the three colour bytes are kept; anything in the top byte is dropped.
    if (Index >= 0 && Index < FFieldsNum)
        FFieldColor[size_t(Index)] = Value & 0xFFFFFFu;
}

int32_t TPrintObject::GetFieldCharSet(int32_t Index) const
{
    // A bad index gives 1, the value the fields start with.
    return Index >= 0 && Index < FFieldsNum ? FFieldCharSet[size_t(Index)] : 1;
}

void TPrintObject::SetFieldCharSet(int32_t Index, int32_t Value)
{
    if (Index >= 0 && Index < FFieldsNum && Value >= 0 && Value <= 255)
        FFieldCharSet[size_t(Index)] = Value;
}

namespace {
// The bounds of a margin in millimetres on the measured page.
std::pair<int32_t, int32_t> MarginBounds(const TPrintMeasures &M, TPrintMargin Side)
{
    const bool Horz = Side == pmLeft || Side == pmRight;
    const double PerMm = Horz ? M.XPixPrmm : M.YPixPrmm;
    const int32_t Gutter = Side == pmLeft ? M.GutterLeft : Side == pmRight ? M.GutterRight
                         : Side == pmTop ? M.GutterTop : M.GutterBottom;
    const int32_t Limit = Horz ? M.PhysicalWidth : M.PrintableHeight;
    // Both bounds are cut to whole millimetres: at 23.6 pixels per millimetre a gutter of 100
    // pixels gives 4 and a width of 4960 gives 210.
    return {int32_t(Gutter / PerMm), int32_t(Limit / PerMm)};
}
} // namespace

bool TPrintObject::MarginAllowed(TPrintMargin Side, int32_t Value) const
{
    // Without measures there are no bounds to test, so every value passes; SetMargin still holds
    // it to 0 to 100 then.
    if (!FMeasures.Measured)
        return true;
    const auto [Lo, Hi] = MarginBounds(FMeasures, Side);
    return Value >= Lo && Value <= Hi;
}

// Stores the nearest allowed value and returns whether that is the one asked for. Unmeasured, 120
// is stored as 100 and the result is false.
bool TPrintObject::SetMargin(TPrintMargin Side, int32_t Value)
{
    if (Side < pmLeft || Side > pmBottom)
        return false;
    // Unmeasured, every bound would be 0: the margin would be lost.
    int32_t Lo = 0, Hi = 100;
    if (FMeasures.Measured)
        std::tie(Lo, Hi) = MarginBounds(FMeasures, Side);
    // Should the upper bound lie below the lower one, the lower wins; std::clamp would be
    // undefined there.
    const int32_t V = std::max(Lo, std::min(Value, Hi));
    FPrintMargin[size_t(Side)] = V;
    if (FSettingsForm)
        FSettingsForm->SetMarginPosition(Side, V);
    Invalidate();
    return V == Value;
}

bool TPrintObject::RestoreSettings(const QString &FileToLoad, const QString &LoadFromRoot)
{
    return PrintReadSettingsFile(*this, FileToLoad, LoadFromRoot);
}

void TPrintObject::StoreSettings(const QString &FileToSave, const QString &SaveToRoot) const
{
    PrintWriteSettingsFile(*this, FileToSave, SaveToRoot);
}

// Brings the open windows in line with settings just loaded. Hidden forms are not opened by it,
// and the preview is shown again in the modal state it had.
void TPrintObject::SettingsRestored()
{
    SyncSettingsForm();
    if (FSettingsForm && FSettingsForm->isVisible())
        ShowSettings();
    if (FVisible)
        ShowPreview(FViewForm && FViewForm->IsModalState);
    Invalidate();
}

void TPrintObject::SetObjDecCoeff(int32_t Value)
{
    FObjDecCoeff = std::clamp(Value, 0, 30);
    if (FViewForm) {
        // The slider runs the other way round: with a maximum of 30 and the slider at 20 the
        // coefficient is 10. It is read back so that field and slider agree.
        FViewForm->SetObjDecCoeff(FObjDecCoeff);
        // The slider's range may hold less: it decides.
        FObjDecCoeff = FViewForm->tbarObjSize->maximum() - FViewForm->tbarObjSize->value();
    }
    Invalidate();
}

// Divides the ticked added fields by order, the first group taking the odd one: five give three
// and two. Title, date and comments belong to neither group. Both groups are emptied first, so
// with fewer than four fields, when none has been added, they end up empty.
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
    if (!ObjOk(Index))
        return;
    FTitles[size_t(Index)] = Value;
    SyncSettingsForm();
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

// Clears the date, field texts, comment and user data of one object; its title, picture and table
// stay.
void TPrintObject::ClearTexts(int32_t Index)
{
    if (!ObjOk(Index))
        return;
    FDateTimes[size_t(Index)].clear();
    for (QString &F : FField[size_t(Index)])
        F.clear();
    FComments[size_t(Index)].clear();
    // Only the pointer is dropped. What it points at is not owned here and has to be freed by
    // whoever set it.
    FUserData[size_t(Index)] = nullptr;
}

void TPrintObject::SetUserData(int32_t Index, void *Value)
{
    if (ObjOk(Index))
        FUserData[size_t(Index)] = Value;
}
void *TPrintObject::GetUserData(int32_t Index) const { return ObjOk(Index) ? FUserData[size_t(Index)] : nullptr; }

// Stores a copy, so the caller keeps its own picture. Null changes nothing: the picture set before
// stays.
void TPrintObject::SetPrintObj(int32_t Index, const QPicture *Picture)
{
    if (ObjOk(Index) && Picture)
        FObject[size_t(Index)] = *Picture;
}

// The result points at the stored picture itself, so a later SetPrintObj for this index shows
// through it. Null comes only from a bad index; an object without a picture gives an empty one.
const QPicture *TPrintObject::GetPrintObj(int32_t Index) const
{
    return ObjOk(Index) ? &FObject[size_t(Index)] : nullptr;
}

void TPrintObject::SetObjNum(int32_t Value)
{
    // The same number again keeps the tables, unless FPreparedOnly is set. The test is on the
    // value before clamping: 0 with one object present stays at one, yet empties the tables.
    if (Value == FObjNum && !FPreparedOnly)
        return;
    FPreparedOnly = false;
    FObjNum = std::clamp(Value, 1, MaxObjects);
    // Tables belong to the old set of objects, so the number has to be set before the tables are
    // filled.
    for (auto &T : FTables)
        T = TStrGridTable();
    SyncObjNum();
}

void TPrintObject::SetStrGridTable(int32_t Index, const TStrGridTable &Value)
{
    if (ObjOk(Index))
        FTables[size_t(Index)] = Value;
}

const TStrGridTable *TPrintObject::GetStrGridTable(int32_t Index) const
{
    // Points at the stored table, which SetObjNum may empty later; a caller that needs it longer
    // makes a copy.
    return ObjOk(Index) ? &FTables[size_t(Index)] : nullptr;
}

