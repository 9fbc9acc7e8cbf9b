/*
 * Shows the filter window of the database and turns its ticked criteria into a TFilterDB.
 * FillCriteria builds a check list and a property grid side by side and ties them through
 * FCriteria, where each entry links a list index to its grid rows. Ticking a criterion shows its
 * rows, and Apply reads the rows of the ticked ones and passes the filter to the database window.
 * Name, type, date and text criteria of folders and some of files become SQL conditions; the other
 * file criteria travel as ranges with flags. When the database changes, the lists are rebuilt
 * because the user fields differ.
 */
#include "database/FilterDB_F.h"

#include "core/Colors_L.h"
#include "core/Metric_H.h"
#include "database/DataBase_F.h"
#include "database/DataBase_U.h"
#include "services/LanguageTranslator_L.h"
#include "services/PropEditor.h"
#include "services/Service_L_Ctrl.h"
#include "services/VariableMain.h"
#include "services/WndFunc_L.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

// A QPointer turns null when the window is destroyed, so the functions at the end can test it and
// DBFilterShow can make a new one.
QPointer<TFilterDBForm> FilterDBForm;

namespace {

const QString FilterDbSection = QStringLiteral("DataBaseForm");

QString FdTr(const QString &Text) { return LngTranslate(Text, FilterDbSection); }
QString FdTr(const char *Text) { return FdTr(QString::fromUtf8(Text)); }
// A field's label as a marked text, translated.
QString FdLabel(const char *Label) { return FdTr(QStringLiteral("<$%1$>").arg(QString::fromUtf8(Label))); }

// The pixel formats of the data type choice: palette index and file flag.
constexpr struct {
    // The order of the rows is part of the meaning: the choice in the grid is filled in this order
    // and ComposeFilter uses its index to look up the row again.
    const char *Text;
    int32_t IndexPalette, Flags;
} FdDataTypes[] = {
    {"<$Monochrome( 8-bits)$>", 0, 16},     {"<$Monochrome(16-bits)$>", 0, 16384},
    {"<$Monochrome(32-bits)$>", 0, 32},     {"<$Monochrome(64-bits)$>", 0, 4096},
    {"<$RGB24 (24-bits)$>", 8, 16},         {"<$RGB48 (48-bits)$>", 8, 16384},
};

// A value typed in one unit, in thousandths, kept inside 32 bits.
int32_t FdThousandths(int32_t Value)
{
    // Multiplied in 64 bits, then clamped: 10 gives 10000, while 3000000 would give 3000000000 and
    // ends at 2147483647 instead of wrapping to a negative number.
    const int64_t V = int64_t(Value) * 1000;
    return int32_t(std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

TFilterDBForm::TFilterDBForm(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("FilterDBForm"));
    setWindowTitle(QStringLiteral("Filter"));
    setProperty("HelpContext", 11800);
    setMinimumSize(545, 375);
    resize(545, 375);
    auto *Lay = new QVBoxLayout(this);
    grpCriteria = new QGroupBox(QStringLiteral("Criteria"), this);
    grpCriteria->setObjectName(QStringLiteral("grpCriteria"));
    auto *GLay = new QHBoxLayout(grpCriteria);
    splVert = new QSplitter(Qt::Horizontal, grpCriteria);
    splVert->setObjectName(QStringLiteral("splVert"));
    chlbCriteria = new QListWidget(splVert);
    chlbCriteria->setObjectName(QStringLiteral("chlbCriteria"));
    // The grid takes the table's place in a layout.
    auto *GridPane = new QWidget(splVert);
    auto *GridLay = new QVBoxLayout(GridPane);
    GridLay->setContentsMargins(0, 0, 0, 0);
    sgCriteriaPrms = new QTableWidget(GridPane);
    sgCriteriaPrms->setObjectName(QStringLiteral("sgCriteriaPrms"));
    GridLay->addWidget(sgCriteriaPrms);
    splVert->addWidget(chlbCriteria);
    splVert->addWidget(GridPane);
    // When the window is resized, the grid takes the extra width and the check list stays as it
    // is.
    splVert->setStretchFactor(0, 0);
    splVert->setStretchFactor(1, 1);
    GLay->addWidget(splVert);
    Lay->addWidget(grpCriteria, 1);
    auto *Buttons = new QHBoxLayout;
    btnReset = new QPushButton(QStringLiteral("Reset"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnApply = new QPushButton(QStringLiteral("Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    Buttons->addWidget(btnReset);
    Buttons->addStretch(1);
    Buttons->addWidget(btnApply);
    Lay->addLayout(Buttons);

    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    // Fires for every changed tick. Code that changes many items blocks the list's signals and
    // updates the rows itself.
    connect(chlbCriteria, &QListWidget::itemChanged, this, [this](QListWidgetItem *) { UpdateCriteriaRows(); });

    // The editor has to exist before FillCriteria, which adds its rows to it.
    CreateCriteriaEditor();
    FillCriteria();
    WndRegisterForm(this, QString::fromLatin1(FilterDBGUID));
    WndRestoreForm(this);
    LngTranslateControl(this);
}

// Defined here, where TPropEditor is a complete type, as the unique_ptr needs in order to delete
// it.
TFilterDBForm::~TFilterDBForm() = default;

void TFilterDBForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // The list keeps its width; the grid takes what the window gives.
    if (!FSized) {
        // Done on the first show alone, so a splitter the user moved keeps its place when the
        // window is hidden and shown again.
        FSized = true;
        // Both layouts are applied now, because the splitter's width isn't final until they are.
        // The outer one gives the group box its size, which the inner one then divides.
        layout()->activate();
        grpCriteria->layout()->activate();
        const int Total = splVert->width() - splVert->handleWidth();
        // A splitter of 520 with a handle of 5 gives 169 and 346. A very narrow one still leaves
        // the grid 1.
        splVert->setSizes({169, std::max(1, Total - 169)});
    }
}

void TFilterDBForm::CreateCriteriaEditor()
{
    FFilterPrmPropEditor = std::make_unique<TPropEditor>(sgCriteriaPrms);
    TPropEditor *P = FFilterPrmPropEditor.get();
    const QFont GF = sgCriteriaPrms->font();
    P->SetVisualOptions(100, 0, &GF);
    // The two column captions are translated under this form's own name, unlike the criteria,
    // which mostly use the database window's section.
    const QString Own = objectName();
    P->SetCaptions(LngTranslate(QStringLiteral("<$Name$>"), Own), LngTranslate(QStringLiteral("<$Value$>"), Own),
                   QString());
    P->SetColorsReadOnlyField(0xF0FBFF, clBlack, clWindow, clWindowText, clWindow, clWindowText);
    P->SetColorsGroup(0xF0FBFF, clWindowText, 0xF0FBFF, clWindowText);
    P->SetColorsSingleField(0xF0FBFF, clWindowText, clWindow, clWindowText, clWindow, clWindowText);
    // The values are read at Apply; a change needs no answer.
    FOnFilterPrmChange = std::make_shared<TIdentValueChange>([](const QString &) {});
    P->InitChangeValueEvents(FOnFilterPrmChange);
}

void TFilterDBForm::ClearCriteriaPrms()
{
    // Rows and criteria go together, since the criteria name the rows by id. FillCriteria appends
    // to FCriteria without emptying it, so a refill has to come through here first.
    FFilterPrmPropEditor->Clear();
    FCriteria.clear();
}

void TFilterDBForm::FillCriteria()
{
    TPropEditor *P = FFilterPrmPropEditor.get();
    // Setting a check state emits itemChanged, which would run UpdateCriteriaRows over a
    // half-built list for each item.
    const QSignalBlocker Block(chlbCriteria);
    chlbCriteria->clear();
    FFolderUserFieldIndexes.clear();
    // Without a database window there are no user fields, and the fixed criteria are still
    // offered.
    FUserFields = DataBaseForm ? DbUserFieldNames(DataBaseForm->Db) : QStringList();
    P->BeginUpdatePropEditor();
    const auto Header = [this](const QString &Text) {
        auto *I = new QListWidgetItem(Text, chlbCriteria);
        // Not checkable, which is what makes IsChecked and SetChecked pass over the headings.
        I->setFlags(Qt::ItemIsEnabled);
        QFont F = I->font();
        F.setBold(true);
        I->setFont(F);
    };
    const auto Item = [this](const QString &Text, int32_t &Index, const QStringList &Rows, const QString &Group = {},
                             bool Expand = false) {
        auto *I = new QListWidgetItem(Text, chlbCriteria);
        I->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        I->setCheckState(Qt::Unchecked);
        // The new item is appended to the list, so its index is the last one.
        Index = chlbCriteria->count() - 1;
        // Stores the address of the index, not its value, so the variable must stay where it is
        // for as long as FCriteria holds the entry.
        FCriteria.push_back({&Index, Rows, Group, Expand});
    };
    // Read once, so that the date ranges of one fill share the same end.
    const TDateTime Now = PlatNow();
    // Id is the group's key and the prefix of both rows. The filter builders append the same
    // ".From" and ".To" to read them back.
    const auto DateRange = [&](const QString &Id, const QString &GroupName, TDateTime From) {
        P->AddDateTime(Id + QStringLiteral(".From"), FdTr("<$From$>"), From, Id, GroupName);
        P->AddDateTime(Id + QStringLiteral(".To"), FdTr("<$To$>"), Now, Id, GroupName);
        return QStringList{Id + QStringLiteral(".From"), Id + QStringLiteral(".To")};
    };

    Header(FdTr("<$Folders$>"));
    P->AddString(QStringLiteral("Folder.Name"), FdTr("<$Folder Name$>"), QString());
    Item(FdLabel("Name"), FFolderNameIndex, {QStringLiteral("Folder.Name")});
    const QString FolderWord = FdTr("<$Folder$>") + QLatin1Char(' ');
    Item(FdLabel("Created"), FFolderCreatedIndex,
         DateRange(QStringLiteral("Folder.Created"), FolderWord + FdLabel("Created"), Now),
         QStringLiteral("Folder.Created"));
    Item(FdLabel("Modified"), FFolderModifiedIndex,
         DateRange(QStringLiteral("Folder.Modified"), FolderWord + FdLabel("Modified"), Now),
         QStringLiteral("Folder.Modified"));
    P->AddString(QStringLiteral("Folder.Comments"), FolderWord + FdLabel("Comment"), QString());
    Item(FdLabel("Comment"), FFolderCommentIndex, {QStringLiteral("Folder.Comments")});
    // Sized in full before the loop, because FCriteria keeps the addresses of the elements and a
    // vector that grew would move them.
    FFolderUserFieldIndexes.resize(size_t(FUserFields.size()), -1);
    for (qsizetype K = 0; K < FUserFields.size(); ++K) {
        // Built from the position, not the field's name. BuildFolderFilter makes the same id from
        // the same position, so the two have to stay alike.
        const QString Id = QString::asprintf("Folder.UserField.%d", int(K));
        P->AddString(Id, FUserFields[K], QString());
        Item(FUserFields[K], FFolderUserFieldIndexes[size_t(K)], {Id});
    }

    Header(LngTranslate(QStringLiteral("<$Files$>")));
    P->AddString(QStringLiteral("File.Name"), FdTr("<$File Name$>"), QString());
    Item(FdLabel("Name"), FFileNameIndex, {QStringLiteral("File.Name")});
    P->AddString(QStringLiteral("File.Type"), FdTr("<$Type$>"), QString());
    Item(FdTr("<$Type$>"), FFileTypeIndex, {QStringLiteral("File.Type")});
    Item(FdLabel("Added"), FFileAddedIndex,
         DateRange(QStringLiteral("File.Added"), FdTr("<$File$>") + QLatin1Char(' ') + FdLabel("Added"), Now),
         QStringLiteral("File.Added"));
    // A TDateTime counts days in its whole part, so 45000.75 gives 44999.0, the start of the day
    // before. The other ranges begin and end at the present moment.
    Item(FdTr("<$Created$>"), FFileDateTimeIndex,
         DateRange(QStringLiteral("File.DateTime"), FdTr("<$Created$>"), std::floor(Now) - 1),
         QStringLiteral("File.DateTime"), true);

    // Adds a pair of rows, whole or decimal, in a group of their own and the criterion that shows
    // them. ComposeFilter reads the pair by the same ".Min" and ".Max" ids.
    const auto MinMax = [&](const char *Id, const char *Caption, bool Integer, double Min, double Max,
                            int32_t &Index, const char *ItemText) {
        const QString G = QString::fromLatin1(Id);
        const QString Lo = G + QStringLiteral(".Min"), Hi = G + QStringLiteral(".Max");
        if (Integer) {
            P->AddInteger(Lo, FdTr("<$Min$>"), int32_t(Min), G, FdTr(Caption));
            P->AddInteger(Hi, FdTr("<$Max$>"), int32_t(Max), G, FdTr(Caption));
        } else {
            P->AddDouble(Lo, FdTr("<$Min$>"), Min, 7, DigitsPrecision, G, FdTr(Caption));
            P->AddDouble(Hi, FdTr("<$Max$>"), Max, 7, DigitsPrecision, G, FdTr(Caption));
        }
        Item(FdTr(ItemText), Index, {Lo, Hi}, G, true);
    };
    MinMax("File.Magnification", "<$Magnification$>", true, 0, 1000000, FFileMagnIndex, "<$Magnification$>");
    // The limits are typed in ms here and multiplied by 1000 in ComposeFilter, as are those in kV
    // below.
    MinMax("File.Exposure", "<$Exposure, ms$>", true, 10, 10000, FFileExposureIndex, "<$Exposure$>");
    MinMax("File.HighVoltage", "<$High Voltage, kV$>", false, 1, 500, FFileHighVoltIndex, "<$High Voltage$>");
    MinMax("File.EnergyLoss", "<$Energy loss, eV$>", false, 200, 500, FFileEnergyLossIndex, "<$Energy loss$>");
    MinMax("File.SpcMagn", "<$Spc. magnification$>", false, 200, 500, FFileSpcMagnIndex, "<$Spc. magnification$>");

    QStringList Types;
    for (const auto &T : FdDataTypes)
        Types << LngTranslate(QString::fromLatin1(T.Text));
    P->AddCustomEnum(QStringLiteral("File.DataType"), FdTr("<$Data type$>"), 0, Types);
    Item(FdTr("<$Data type$>"), FFileDataTypeIndex, {QStringLiteral("File.DataType")});

    const QString SizeGroup = QStringLiteral("File.Size");
    const QString SizeName = FdTr("<$Size$>");
    QStringList SizeRows;
    for (const auto &[Id, Caption] : {std::pair{"File.SizeWidth.Min", "<$Width min.$>"},
                                      std::pair{"File.SizeWidth.Max", "<$Width max.$>"},
                                      std::pair{"File.SizeHeight.Min", "<$Height min.$>"},
                                      std::pair{"File.SizeHeight.Max", "<$Height max.$>"}}) {
        P->AddInteger(QString::fromLatin1(Id), FdTr(Caption), 0, SizeGroup, SizeName);
        SizeRows << QString::fromLatin1(Id);
    }
    QStringList Units;
    // ComposeFilter takes the chosen index as the unit itself, so the entries have to follow the
    // unit numbers without gaps from the first one on.
    for (int32_t U = SizeUnitPixels; U <= SizeUnitA; ++U)
        Units << LngTranslate(QStringLiteral("<$%1$>").arg(MetricLengthUnitText(U)));
    // "File.Size" is the id of this row and of the group around it; the width and height rows have
    // ids of their own.
    P->AddCustomEnum(QStringLiteral("File.Size"), FdTr("<$Units$>"), 0, Units, SizeGroup, SizeName);
    SizeRows << QStringLiteral("File.Size");
    Item(SizeName, FFileSizeIndex, SizeRows, SizeGroup, true);

    P->AddString(QStringLiteral("File.Comment"), FdTr("<$File Comment$> "), QString());
    Item(FdTr("<$Comment$>"), FFileCommentIndex, {QStringLiteral("File.Comment")});
    P->AddString(QStringLiteral("File.Author"), FdTr("<$Author$>"), QString());
    Item(FdTr("<$Author$>"), FFileAuthorIndex, {QStringLiteral("File.Author")});

    // Everything starts hidden, in line with the unticked list. The signals are blocked, so no
    // UpdateCriteriaRows does this.
    for (const TCriterionRows &C : FCriteria) {
        for (const QString &R : C.Rows)
            P->SetHideMode(R, true);
        if (!C.Group.isEmpty())
            P->SetHideGroupMode(C.Group, true);
    }
    // These groups start closed and are opened by UpdateCriteriaRows once their criterion is
    // ticked.
    for (const char *G : {"File.DateTime", "File.Magnification", "File.Exposure"})
        P->CloseGroup(QString::fromLatin1(G));
    P->SetNameColumnWidth(-1);
    P->EndUpdatePropEditor();
}

bool TFilterDBForm::IsChecked(int32_t Index) const
{
    // A negative index means that the criterion isn't in the list. item() gives null past the end,
    // so a stale index also reads as not ticked.
    const QListWidgetItem *I = Index >= 0 ? chlbCriteria->item(Index) : nullptr;
    return I && I->flags().testFlag(Qt::ItemIsUserCheckable) && I->checkState() == Qt::Checked;
}

void TFilterDBForm::SetChecked(int32_t Index, bool Checked)
{
    if (QListWidgetItem *I = Index >= 0 ? chlbCriteria->item(Index) : nullptr; I && I->flags().testFlag(Qt::ItemIsUserCheckable))
        I->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

void TFilterDBForm::UpdateCriteriaRows()
{
    TPropEditor *P = FFilterPrmPropEditor.get();
    // The whole set is gone through on any change, between one begin and end of updating. A ticked
    // group with Expand is therefore opened again even if the user closed it and then ticked
    // something else.
    P->BeginUpdatePropEditor();
    for (const TCriterionRows &C : FCriteria) {
        const bool Shown = IsChecked(*C.Index);
        for (const QString &R : C.Rows)
            P->SetHideMode(R, !Shown);
        if (!C.Group.isEmpty()) {
            P->SetHideGroupMode(C.Group, !Shown);
            if (Shown && C.Expand)
                P->OpenGroup(C.Group);
        }
    }
    P->EndUpdatePropEditor();
}

void TFilterDBForm::ChangeDatabase()
{
    // The order counts: the old criteria point at the index members that FillCriteria is about to
    // rewrite. Ticks and typed values are lost, as the items and rows are made anew.
    ClearCriteriaPrms();
    FillCriteria();
}

void TFilterDBForm::BuildFolderFilter()
{
    TPropEditor *P = FFilterPrmPropEditor.get();
    // Grows by one AND for each ticked criterion, so a folder has to meet all of them. Unticked
    // ones add nothing and their values stay unread.
    TSqlCond F;
    const auto Text = [&](int32_t Index, const QString &Column, const QString &Id, bool UserField) {
        if (IsChecked(Index))
            F = SqlAnd(F, SqlTextCriterion(Column, P->GetString(Id, QString()), UserField));
    };
    const auto Dates = [&](int32_t Index, const QString &Column, const QString &Id) {
        if (IsChecked(Index))
            F = SqlAnd(F, SqlDateRange(Column, P->GetDateTime(Id + QStringLiteral(".From"), 0),
                                       P->GetDateTime(Id + QStringLiteral(".To"), 0)));
    };
    Text(FFolderNameIndex, QStringLiteral("Name"), QStringLiteral("Folder.Name"), false);
    Dates(FFolderCreatedIndex, QStringLiteral("Created"), QStringLiteral("Folder.Created"));
    Dates(FFolderModifiedIndex, QStringLiteral("Modified"), QStringLiteral("Folder.Modified"));
    Text(FFolderCommentIndex, QStringLiteral("Comments"), QStringLiteral("Folder.Comments"), false);
    // Limited by both sizes, so a field name and its index are read as a pair.
    for (size_t K = 0; K < FFolderUserFieldIndexes.size() && K < size_t(FUserFields.size()); ++K)
        Text(FFolderUserFieldIndexes[K], FUserFields[qsizetype(K)], QString::asprintf("Folder.UserField.%d", int(K)),
             true);
    FFolderFilterStr = F;
}

void TFilterDBForm::BuildFileFilter()
{
    TPropEditor *P = FFilterPrmPropEditor.get();
    TSqlCond F;
    if (IsChecked(FFileNameIndex))
        F = SqlAnd(F, SqlTextCriterion(QStringLiteral("Name"), P->GetString(QStringLiteral("File.Name"), {}), false));
    // The type has no column of its own here: its text is compared with the Path column.
    if (IsChecked(FFileTypeIndex))
        F = SqlAnd(F, SqlTextCriterion(QStringLiteral("Path"), P->GetString(QStringLiteral("File.Type"), {}), false));
    if (IsChecked(FFileAddedIndex))
        F = SqlAnd(F, SqlDateRange(QStringLiteral("Added"), P->GetDateTime(QStringLiteral("File.Added.From"), 0),
                                   P->GetDateTime(QStringLiteral("File.Added.To"), 0)));
    // Name, type and date of adding are the file criteria handled as SQL; ComposeFilter copies the
    // others into the filter one by one.
    FFileFilterStr = F;
}

TFilterDB TFilterDBForm::ComposeFilter()
{
    TPropEditor *P = FFilterPrmPropEditor.get();
    // Comes first, so that the cell editor is put away before any row is read.
    P->HidePrevEditor();
    BuildFolderFilter();
    BuildFileFilter();
    TFilterDB R;
    R.FolderFilterStr = FFolderFilterStr;
    R.FileFilterStr = FFileFilterStr;
    const auto Int = [P](const char *Id) { return P->GetInteger(QString::fromLatin1(Id), 0); };
    const auto Dbl = [P](const char *Id) { return P->GetDouble(QString::fromLatin1(Id), 0); };
    // The assignment inside the test is intended: it sets the flag and decides whether the range
    // is read. An unticked criterion leaves its limits as TFilterDB made them.
    if ((R.bFilterDateTime = IsChecked(FFileDateTimeIndex))) {
        R.dDateFrom = P->GetDateTime(QStringLiteral("File.DateTime.From"), 0);
        R.dDateTo = P->GetDateTime(QStringLiteral("File.DateTime.To"), 0);
    }
    if ((R.bFilterMagn = IsChecked(FFileMagnIndex))) {
        R.nMagnMin = Int("File.Magnification.Min");
        R.nMagnMax = Int("File.Magnification.Max");
    }
    if ((R.bFilterExposure = IsChecked(FFileExposureIndex))) {
        // 10 ms becomes 10000. These are 32-bit integers and need the clamp, which the limits in
        // kV, held as doubles, do without.
        R.nExposureMin = FdThousandths(Int("File.Exposure.Min"));
        R.nExposureMax = FdThousandths(Int("File.Exposure.Max"));
    }
    if ((R.bFilterHighVolt = IsChecked(FFileHighVoltIndex))) {
        R.dHighVoltMin = Dbl("File.HighVoltage.Min") * 1000;
        R.dHighVoltMax = Dbl("File.HighVoltage.Max") * 1000;
    }
    if ((R.bFilterEnergyLoss = IsChecked(FFileEnergyLossIndex))) {
        R.dEnergyLossMin = Dbl("File.EnergyLoss.Min");
        R.dEnergyLossMax = Dbl("File.EnergyLoss.Max");
    }
    if ((R.bFilterSpcMagn = IsChecked(FFileSpcMagnIndex))) {
        R.dSpcMagnMin = Dbl("File.SpcMagn.Min");
        R.dSpcMagnMax = Dbl("File.SpcMagn.Max");
    }
    if ((R.bFilterDataType = IsChecked(FFileDataTypeIndex))) {
        // Keeps the index between 0 and 5 for the six rows of FdDataTypes. Index 4, RGB24, gives
        // palette 8 with flag 16; 8-bit monochrome has the same flag, so the palette tells them
        // apart.
        const int32_t K = std::clamp(P->GetCustomEnumInd(QStringLiteral("File.DataType"), 0), 0,
                                     int32_t(std::size(FdDataTypes)) - 1);
        R.nIndexPalette = FdDataTypes[K].IndexPalette;
        R.nFlags = FdDataTypes[K].Flags;
    }
    if ((R.bFilterSize = IsChecked(FFileSizeIndex))) {
        R.nWidthMin = Int("File.SizeWidth.Min");
        R.nWidthMax = Int("File.SizeWidth.Max");
        R.nHeightMin = Int("File.SizeHeight.Min");
        R.nHeightMax = Int("File.SizeHeight.Max");
        // The index is used as the unit number, and the clamp keeps it within the units offered.
        R.nSizeUnits = std::clamp(P->GetCustomEnumInd(QStringLiteral("File.Size"), 0), 0, int32_t(SizeUnitA));
    }
    // Comment and author have no flag; when unticked, their text is left as it was made.
    if (IsChecked(FFileCommentIndex))
        R.Comment = P->GetString(QStringLiteral("File.Comment"), {});
    if (IsChecked(FFileAuthorIndex))
        R.Author = P->GetString(QStringLiteral("File.Author"), {});
    return R;
}

void TFilterDBForm::btnApplyClick()
{
    const TFilterDB F = ComposeFilter();
    // With no database window the composed filter is dropped.
    if (DataBaseForm)
        DataBaseForm->ApplyFilters(F);
}

void TFilterDBForm::btnResetClick()
{
    {
        // Blocked so that the rows are updated once at the end and not for every item.
        const QSignalBlocker Block(chlbCriteria);
        for (int I = 0; I < chlbCriteria->count(); ++I)
            SetChecked(I, false);
    }
    // Needed because the blocked signals didn't bring it about. Typed values stay in the hidden
    // rows, and the filter in use stays in force until Apply.
    UpdateCriteriaRows();
}

void DBFilterShow()
{
    // Made on first use and kept afterwards, so hiding the window preserves its ticks and values.
    if (!FilterDBForm)
        FilterDBForm = new TFilterDBForm;
    SvcBringUpForm(FilterDBForm);
}

void DBFilterHide()
{
    if (FilterDBForm)
        FilterDBForm->hide();
}

void DBFilterChangeDatabase()
{
    // If the window doesn't exist yet there is nothing to refresh: its constructor reads the user
    // fields of the database open at that time.
    if (FilterDBForm)
        FilterDBForm->ChangeDatabase();
}
