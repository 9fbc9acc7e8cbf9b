// The Settings dialog's frame: the node tables, the tree, page selection and
// refresh, Apply and OK, the program broadcast and the entry points.
#include "app/Settings_F.h"

#include "app/Main_F.h"
#include "app/Main_U.h"
#include "core/Errors_L.h"
#include "core/Events_H.h"
#include "core/Format_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "platform/FormatSettings.h"
#include "platform/Messages.h"
#include "services/LanguageTranslator_L.h"
#include "services/GridForm_F.h"
#include "services/PropEditor.h"
#include "services/ScaleFormUtils_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTreeWidget>

// Working copies of the two start tables below. SettingsFormInit must fill them before the form is
// made, since the constructor adds one page per node. The visibility flags change here while the
// program runs.
std::array<tSettingsNode, SettingsGroupCount> SettingsGroupNodes;
std::array<tSettingsNode, SettingsSubCount> SettingsSubNodes;
TSettingsFFT SettingsFFT;
TSettingsDebug SettingsDebug;
std::function<void(bool, bool)> SettingsConfigPanelViewHook;
QPointer<TSettingsForm> SettingsForm;

namespace {

// Serves both as the form's object name and as the context in which SetTr looks up translations.
const QString SetFormName = QStringLiteral("SettingsForm");

// The names are phrase keys: code compares them as they stand, while the tree and the pages show
// them through SetTr. The last number is the tag kept in FActiveSettingsTag. It must differ from
// all other tags in both tables, because IsActiveGroup finds the node by it alone.
const std::array<tSettingsNode, SettingsGroupCount> SetGroupStart = {{
    {"", "<$Image Buffer$>", true, true, 10},
    {"", "<$Scan$>", false, false, 20},
    {"", "<$Sensor$>", false, false, 30},
    {"", "<$TEM$>", false, false, 40},
    {"", "<$FFT$>", false, false, 50},
    {"", "<$Database$>", true, true, 55},
    {"", "<$Graph Buffer$>", false, false, 60},
    {"", "<$View$>", true, true, 70},
    {"", "<$File$>", true, true, 80},
    {"", "<$Panorama$>", false, false, 90},
    {"", "<$DriftCorrection$>", false, false, 100},
    {"", "<$Features$>", false, false, 800},
    {"", "<$Configurations$>", false, false, 900},
    {"", "<$Debug$>", false, false, 1000},
}};

// The first text must be the NodeName of a group, otherwise the node never appears in the tree and
// its page belongs to no group.
const std::array<tSettingsNode, SettingsSubCount> SetSubStart = {{
    {"<$Image Buffer$>", "<$Buffer List$>", false, false, 12},
    {"<$Image Buffer$>", "<$Image List$>", true, true, 13},
    {"<$Image Buffer$>", "<$Tools$>", true, true, 14},
    {"<$Scan$>", "<$Search$>", false, false, 21},
    {"<$Scan$>", "<$ROI$>", false, false, 22},
    {"<$Sensor$>", "<$Exposure$>", false, false, 31},
    {"<$Sensor$>", "<$Timings$>", false, false, 32},
    {"<$Sensor$>", "<$Correction$>", false, false, 33},
    {"<$Sensor$>", "<$Cooling$>", false, false, 34},
    {"<$Sensor$>", "<$Delay$>", false, false, 35},
    {"<$Sensor$>", "<$Parameters$>", true, true, 36},
    {"<$Sensor$>", "<$COM$>", false, false, 37},
    {"<$TEM$>", "<$Calibration$>", false, true, 41},
    {"<$TEM$>", "<$Commands$>", true, true, 42},
    {"<$TEM$>", "<$Msg$>", false, true, 43},
    {"<$TEM$>", "<$Synonyms$>", false, true, 44},
    {"<$TEM$>", "<$Image Shift$>", false, false, 45},
    {"<$TEM$>", "<$Goniometer$>", false, false, 46},
    {"<$View$>", "<$Main window$>", false, true, 71},
    {"<$View$>", "<$Image window$>", false, true, 72},
}};

// A node with only ViewInMaster set appears just while ProgServiceView is on.
bool SetIsShown(const tSettingsNode &N)
{
    return N.ViewInNormal || (ProgServiceView && N.ViewInMaster);
}

QString SetTr(const QString &Text)
{
    return LngTranslate(Text, SetFormName);
}

bool SetSameText(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The page property that holds the translated caption, by which FindPage connects a tree node with
// its page.
const char *const SetPageCaption = "SettingsCaption";
const char *const SetNodeTag = "SettingsTag";

// Drops the keys a numeric field does not take; "," and "." type the
// program's decimal separator where the field takes decimals. Keys that move
// the focus or run a shortcut are not characters and pass.
class TSetKeyFilter : public QObject {
public:
    TSetKeyFilter(QObject *Parent, TSettingsKeyFilter Kind) : QObject(Parent), FKind(Kind) {}

protected:
    // Returning true swallows the key, returning false lets the field handle it as usual.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return false;
        auto *Key = static_cast<QKeyEvent *>(Event);
        const int K = Key->key();
        // These keys carry a control character as text, so without this line they would reach the
        // end and be dropped.
        if (K == Qt::Key_Tab || K == Qt::Key_Backtab || K == Qt::Key_Backspace || K == Qt::Key_Return || K == Qt::Key_Enter)
            return false;
        if (Key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return false;
        const QString Text = Key->text();
        if (Text.isEmpty())
            return false; // arrows, Home, Delete: no character
        // Compared with the plain digits, since Unicode knows other digits that a character class
        // test would let through.
        if (Text.size() == 1 && Text[0] >= QLatin1Char('0') && Text[0] <= QLatin1Char('9'))
            return false;
        if (Text == QLatin1String("-") && FKind == TSettingsKeyFilter::Signed)
            return false;
        if ((Text == QLatin1String(",") || Text == QLatin1String(".")) &&
            (FKind == TSettingsKeyFilter::Decimal || FKind == TSettingsKeyFilter::ContrastShift)) {
            // With "," as the program's separator, typing 1.5 puts 1,5 into the field. The
            // separator is inserted here and the key itself dropped, so that it does not appear
            // twice.
            if (auto *Edit = qobject_cast<QLineEdit *>(Watched); Edit && !Edit->isReadOnly())
                Edit->insert(QString(FormatSettings.DecimalSeparator));
            return true;
        }
        return true;
    }

private:
    TSettingsKeyFilter FKind;
};

} // namespace

// ---------------------------------------------------------------------------
// Form

TSettingsForm::TSettingsForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(SetFormName);
    setWindowTitle(QStringLiteral("Settings"));
    // An ordinary window: as a dialog of no window it would be kept above
    // all the program's windows.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(false);
    resize(612, 349);
    setMinimumSize(520, 349);
    TScaleMonitor::StartIfNeed(this, FScaleMonitor);

    auto *Main = new QVBoxLayout(this);
    auto *Top = new QHBoxLayout;
    Main->addLayout(Top, 1);
    tvSettings = new QTreeWidget(this);
    tvSettings->setObjectName(QStringLiteral("tvSettings"));
    tvSettings->setHeaderHidden(true);
    tvSettings->setFixedWidth(203);
    // Nodes are always expanded; the user cannot collapse them.
    tvSettings->setItemsExpandable(false);
    tvSettings->setExpandsOnDoubleClick(false);
    // Mouse events of a Qt item view arrive at its viewport, not at the tree widget, so the filter
    // has to sit there.
    tvSettings->viewport()->installEventFilter(this);
    Top->addWidget(tvSettings);
    NotebookSettings = new QStackedWidget(this);
    NotebookSettings->setObjectName(QStringLiteral("NotebookSettings"));
    Top->addWidget(NotebookSettings, 1);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnApply = new QPushButton(QStringLiteral("Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    for (QPushButton *B : {btnOk, btnApply}) {
        B->setFixedSize(105, 25);
        B->setAutoDefault(false);
        Buttons->addWidget(B);
    }
    Main->addLayout(Buttons);

    // One page per node, in table order.
    for (const tSettingsNode &N : SettingsGroupNodes)
        AddPage(N.NodeName);
    // The sub-node pages follow the group pages. Pages are looked up by caption, so no other code
    // depends on their numbers.
    for (const tSettingsNode &N : SettingsSubNodes)
        AddPage(N.NodeName);

    connect(tvSettings, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *Item) { OnTreeChange(Item); });
    // An item that gets collapsed in some other way is opened again at once.
    connect(tvSettings, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *Item) { Item->setExpanded(true); });
    // Connected after the pages were added, because the first page put into the stack already
    // signals a change, and the refresh would then meet pages without controls.
    connect(NotebookSettings, &QStackedWidget::currentChanged, this, [this] { NotebookSettingsPageChanged(); });
    connect(btnApply, &QPushButton::clicked, this, [this] { ApplyActiveSettings(); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        ApplyActiveSettings();
        hide();
    });

    // All pages get their controls before FillSettingsList, which selects a node and so runs the
    // refresh of its group.
    BuildImageBufferPage();
    BuildScanPage();
    BuildSensorPages();
    BuildTemPages();
    BuildConfigurationsPage();
    BuildImageListRows();
    BuildToolsRows();
    BuildFFTRows();
    BuildGraphBufferRows();
    BuildDatabaseRows();
    BuildViewPage();
    ClearViewHandlers();
    FillViewHandlers();
    BuildPanoramaRows();
    BuildFileRows();
    BuildDebugPage();
    FillSettingsList(-1);
    // Never so small that a page's controls are squeezed over each other.
    setMinimumSize(minimumSize().expandedTo(layout()->minimumSize()));
    resize(size().expandedTo(minimumSize()));
    // The same GUID is given to the creator in SettingsFormInit, so the window functions know the
    // form and its maker under one name.
    WndRegisterForm(this, QString::fromLatin1(SettingsFormGUID));
    WndRestoreForm(this);
    LngTranslateControl(this);
    ImgSetBaseName(ledDefImgName->text());
}

TSettingsForm::~TSettingsForm()
{
    ClearViewHandlers();
}

// The stack owns the page. A caption "Image Buffer" gives the object name "PageImageBuffer".
QWidget *TSettingsForm::AddPage(const QString &NodeName)
{
    auto *Page = new QWidget(NotebookSettings);
    const QString Caption = SetTr(NodeName);
    Page->setObjectName(QStringLiteral("Page") + QString(Caption).remove(QLatin1Char(' ')));
    Page->setProperty(SetPageCaption, Caption);
    NotebookSettings->addWidget(Page);
    return Page;
}

QWidget *TSettingsForm::PageOf(const QString &NodeName) const
{
    const int32_t I = FindPage(SetTr(NodeName));
    return I < 0 ? nullptr : NotebookSettings->widget(I);
}

// Compares the translated captions exactly and takes the first match, so two nodes whose captions
// are equal in some language would share the earlier page.
int32_t TSettingsForm::FindPage(const QString &Caption) const
{
    for (int32_t I = 0; I < NotebookSettings->count(); ++I)
        if (NotebookSettings->widget(I)->property(SetPageCaption).toString() == Caption)
            return I;
    return -1;
}

// Rebuilds the tree and selects a node, which in turn shows and refreshes its page. -1 lists all
// visible groups, an index from 0 to SettingsGroupCount - 1 lists that group alone, and any other
// value leaves the tree empty.
void TSettingsForm::FillSettingsList(int32_t nSetID)
{
    tvSettings->setUpdatesEnabled(false);
    // While this is set, OnTreeChange ignores the changes of the current item that clearing and
    // refilling cause.
    FSettingsTreeUpdate = true;
    QString Remembered;
    // Only the caption is kept, because clearing the tree deletes the item.
    if (QTreeWidgetItem *Cur = tvSettings->currentItem())
        Remembered = Cur->text(0);
    tvSettings->clear();

    // Adds a group with its visible sub-nodes. A hidden group takes its sub-nodes with it,
    // whatever their own flags say.
    auto AddGroup = [this](const tSettingsNode &G) {
        if (!SetIsShown(G))
            return;
        auto *Item = new QTreeWidgetItem(tvSettings, QStringList{SetTr(G.NodeName)});
        // The tag travels with the item, so that OnTreeChange can tell the active node without
        // searching the tables.
        Item->setData(0, Qt::UserRole, qlonglong(G.nTag));
        const QString Caption = SetTr(G.NodeName);
        for (const tSettingsNode &S : SettingsSubNodes)
            if (SetSameText(SetTr(S.ParentName), Caption) && SetIsShown(S)) {
                auto *Child = new QTreeWidgetItem(Item, QStringList{SetTr(S.NodeName)});
                Child->setData(0, Qt::UserRole, qlonglong(S.nTag));
            }
    };

    if (nSetID == -1) {
        // The three places are noted on this pass for OnTreeCtrlDoubleClick, so the table can be
        // reordered without touching that method.
        for (int32_t I = 0; I < SettingsGroupCount; ++I) {
            const tSettingsNode &G = SettingsGroupNodes[size_t(I)];
            if (G.NodeName == QLatin1String("<$Panorama$>"))
                FPanoramaPos = I;
            else if (G.NodeName == QLatin1String("<$DriftCorrection$>"))
                FDriftPos = I;
            else if (G.NodeName == QLatin1String("<$Debug$>"))
                FDebugPos = I;
            AddGroup(G);
        }
    } else if (nSetID >= 0 && nSetID < SettingsGroupCount) {
        const tSettingsNode &G = SettingsGroupNodes[size_t(nSetID)];
        // The group's page shows even when its node is hidden, so Apply and
        // the refresh must act on that group, not on the node selected before.
        FActiveSettingsTag = G.nTag;
        const int32_t Was = NotebookSettings->currentIndex();
        NotebookSettings->setCurrentIndex(0);
        AddGroup(G);
        const int32_t Page = FindPage(SetTr(G.NodeName));
        if (Page >= 0)
            NotebookSettings->setCurrentIndex(Page);
        // The stack signals only a real change. If page 0 was shown and the group's page is page 0
        // too, nothing was signalled and the refresh has to be called here.
        if (NotebookSettings->currentIndex() == Was)
            NotebookSettingsPageChanged();
        // Forgets the earlier node, so that the requested group itself is selected below and not
        // one of its sub-nodes.
        Remembered.clear();
    }

    FSettingsTreeUpdate = false;
    tvSettings->setUpdatesEnabled(true);

    QTreeWidgetItem *Select = nullptr;
    // The first node with the remembered caption is taken. If the rebuild has hidden it, the first
    // group is selected instead.
    if (!Remembered.isEmpty())
        for (QTreeWidgetItemIterator It(tvSettings); *It && !Select; ++It)
            if (SetSameText((*It)->text(0), Remembered))
                Select = *It;
    if (!Select)
        Select = tvSettings->topLevelItem(0);
    tvSettings->expandAll();
    if (Select) {
        // The change handler runs even when the item was already current.
        tvSettings->setCurrentItem(nullptr);
        tvSettings->setCurrentItem(Select);
    }
    if (tvSettings->topLevelItemCount() > 0)
        tvSettings->scrollToItem(tvSettings->topLevelItem(0));
}

void TSettingsForm::OnTreeChange(QTreeWidgetItem *Item)
{
    // The item is null when FillSettingsList deselects on purpose before it selects again.
    if (FSettingsTreeUpdate || !Item)
        return;
    // Set before the page changes, because the refresh that follows asks IsActiveGroup, which
    // reads this tag.
    FActiveSettingsTag = intptr_t(Item->data(0, Qt::UserRole).toLongLong());
    const int32_t Page = FindPage(Item->text(0));
    if (Page < 0)
        return;
    // Setting the page already shown gives no signal, so the refresh is called directly.
    if (Page == NotebookSettings->currentIndex())
        NotebookSettingsPageChanged();
    else
        NotebookSettings->setCurrentIndex(Page);
}

// True for the group's own node and for each of its sub-nodes: tag 36 is "<$Parameters$>" below
// "<$Sensor$>", so it answers true for "<$Sensor$>". GroupName is the untranslated key.
bool TSettingsForm::IsActiveGroup(const QString &GroupName) const
{
    for (const tSettingsNode &G : SettingsGroupNodes)
        if (G.nTag == FActiveSettingsTag) {
            if (G.NodeName == GroupName)
                return true;
            // The tag belongs to another group's own node, so that group is ruled out; the
            // sub-nodes have different tags and the loop below finds none.
            break;
        }
    for (const tSettingsNode &S : SettingsSubNodes)
        if (S.ParentName == GroupName && S.nTag == FActiveSettingsTag)
            return true;
    return false;
}

// Loads the current values into the controls. The choice goes by group, so a sub-page refreshes
// together with its whole group. It runs on page changes, when the dialog is shown and on
// broadcast 12.
void TSettingsForm::NotebookSettingsPageChanged()
{
    // Remains in force for groups that set no number of their own, such as "<$TEM$>" and
    // "<$Debug$>".
    FHelpContext = 20200;
    if (IsActiveGroup(QStringLiteral("<$Image Buffer$>"))) {
        RefreshToolsSettings();
        ShowBuffType();
        ShowDefImgName();
        if (pImgBuff)
            ImgBuffUpdateCountEdit(pImgBuff);
        FHelpContext = 20201;
    } else if (IsActiveGroup(QStringLiteral("<$Scan$>"))) {
        LoadScanPage();
        FHelpContext = 20202;
    } else if (IsActiveGroup(QStringLiteral("<$Sensor$>"))) {
        LoadSensorPages();
        FHelpContext = 20203;
    } else if (IsActiveGroup(QStringLiteral("<$TEM$>"))) {
        LoadTemPages();
    } else if (IsActiveGroup(QStringLiteral("<$View$>"))) {
        ShowViewSettings();
        FHelpContext = 20206;
    } else if (IsActiveGroup(QStringLiteral("<$FFT$>"))) {
        RefreshFFTSet();
        FHelpContext = 20205;
    } else if (IsActiveGroup(QStringLiteral("<$Graph Buffer$>"))) {
        RefreshGraphBufferSet();
    } else if (IsActiveGroup(QStringLiteral("<$Panorama$>"))) {
        RefreshPanoramaSettings();
    } else if (IsActiveGroup(QStringLiteral("<$File$>"))) {
        FHelpContext = 20207;
    } else if (IsActiveGroup(QStringLiteral("<$Configurations$>"))) {
    } else if (IsActiveGroup(QStringLiteral("<$Debug$>"))) {
        LoadDebugPage();
    }
}

// Writes back the active group only; entries on the pages of other groups are not applied. Groups
// without a branch, such as "<$FFT$>", do nothing here.
void TSettingsForm::ApplyActiveSettings()
{
    if (IsActiveGroup(QStringLiteral("<$Image Buffer$>")))
        ApplyImageBufferPage();
    else if (IsActiveGroup(QStringLiteral("<$Scan$>")))
        StepCycleLimit(0);
    else if (IsActiveGroup(QStringLiteral("<$Sensor$>")))
        return; // nothing waits for Apply there
    else if (IsActiveGroup(QStringLiteral("<$View$>")))
        ApplyViewPage();
    else if (IsActiveGroup(QStringLiteral("<$Debug$>")))
        ApplyDebugPage();
}

// Flips the service-view flag of three groups that the start table hides in both views. They
// therefore appear only while ProgServiceView is on, and a second double click hides them again.
// The change is made in the shared table, so it outlives the form.
void TSettingsForm::OnTreeCtrlDoubleClick()
{
    for (int32_t Pos : {FPanoramaPos, FDebugPos, FDriftPos})
        if (Pos >= 0 && Pos < SettingsGroupCount)
            SettingsGroupNodes[size_t(Pos)].ViewInMaster = !SettingsGroupNodes[size_t(Pos)].ViewInMaster;
    FillSettingsList(-1);
}

bool TSettingsForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // A double click on one of the goniometer labels copies the position of its axis; the index in
    // the array is the axis number.
    if (Event->type() == QEvent::MouseButtonDblClick)
        for (size_t Axis = 0; Axis < lblGonCur.size(); ++Axis)
            if (Watched == lblGonCur[Axis]) {
                CopyGonPosition(int32_t(Axis));
                return true;
            }
    if (Watched == tvSettings->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent *>(Event)->modifiers() & Qt::ControlModifier)
            OnTreeCtrlDoubleClick();
        // Without Ctrl the double click is swallowed as well, so the tree never acts on it.
        return true; // a double click changes nothing else
    }
    return QDialog::eventFilter(Watched, Event);
}

// Takes the program-wide broadcasts: 10 rebuilds the tree, 11 enables or disables three panel
// boxes, and 12 reloads the active page. Other codes are consumed without effect.
bool TSettingsForm::event(QEvent *Event)
{
    if (PlatIsMessage(Event, MainMsgBroadcast)) {
        const auto *M = static_cast<TWndMessageEvent *>(Event);
        switch (M->WParam()) {
        case 10:
            FillSettingsList(-1);
            break;
        case 11: {
            // Only the lowest byte counts: 1 disables the boxes, while 0 and 0x100 both enable
            // them.
            const bool Enable = (M->LParam() & 0xFF) == 0;
            for (QCheckBox *B : {chbxPreView, chbxCalculator, chbxHistog})
                B->setEnabled(Enable);
            break;
        }
        case 12:
            NotebookSettingsPageChanged();
            break;
        default:
            break;
        }
        return true;
    }
    return QDialog::event(Event);
}

void TSettingsForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Values may have changed while the dialog was hidden, and no page change is signalled when it
    // comes back with the same page.
    NotebookSettingsPageChanged();
    UpdateFontSizeText();
}

void TSettingsForm::keyPressEvent(QKeyEvent *Event)
{
    // Enter belongs to the field that has it: the dialog has no default button.
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TSettingsForm::SetKeyFilter(QLineEdit *Edit, TSettingsKeyFilter Kind)
{
    // The field becomes the filter's parent, so Qt deletes the filter together with the field.
    Edit->installEventFilter(new TSetKeyFilter(Edit, Kind));
}

// ---------------------------------------------------------------------------
// Entry points

TSettingsForm *SettingsEnsureForm()
{
    if (!SettingsForm) {
        // The pointer has to be set before the sync below, because the entry points that mark the
        // view boxes do nothing while it is null.
        SettingsForm = new TSettingsForm();
        // Made on first use, after the start-up sync found no dialog to mark.
        MainSyncSettingsViewChecks();
    }
    return SettingsForm;
}

// The tree is filled before the window is raised, so it comes up with the requested group already
// selected.
void ShowSettings(int32_t nSetID)
{
    TSettingsForm *F = SettingsEnsureForm();
    F->FillSettingsList(nSetID);
    SvcBringUpForm(F);
}

// Takes the untranslated key and turns it into the place in the table: "<$TEM$>" is found at index
// 3. A name not in the table opens nothing.
void ShowSettings(const QString &SetName)
{
    for (int32_t I = 0; I < SettingsGroupCount; ++I)
        if (SetSameText(SettingsGroupNodes[size_t(I)].NodeName, SetName)) {
            ShowSettings(I);
            return;
        }
}

void ShowTemSettings() { ShowSettings(QStringLiteral("<$TEM$>")); }
void ShowCCDSettings() { ShowSettings(QStringLiteral("<$Sensor$>")); }
void ShowScanSettings() { ShowSettings(QStringLiteral("<$Scan$>")); }

namespace {
// The member pointer lets one search serve both flags. Only the first node of that name is
// changed, and an unknown name throws. An open dialog shows the change after its tree is next
// rebuilt, for example by broadcast 10.
void SetSubFlag(const QString &Name, bool tSettingsNode::*Flag, bool Value)
{
    for (tSettingsNode &S : SettingsSubNodes)
        if (SetSameText(S.NodeName, Name)) {
            S.*Flag = Value;
            return;
        }
    throw EPictoraError(Format("Invalid SubSettings NodeName (%s)!", Name).toStdString());
}
} // namespace

void SetSubSettingsViewInMaster(const QString &SubSettingsName, bool bViewInMaster)
{
    SetSubFlag(SubSettingsName, &tSettingsNode::ViewInMaster, bViewInMaster);
}

void SetSubSettingsViewInNormal(const QString &SubSettingsName, bool bViewInNormal)
{
    SetSubFlag(SubSettingsName, &tSettingsNode::ViewInNormal, bViewInNormal);
}

void SettingsShowBuffType()
{
    // Without a dialog there is nothing to update; the page loads the value itself when it is
    // refreshed.
    if (SettingsForm)
        SettingsForm->ShowBuffType();
}

void SettingsShowDefImgName()
{
    if (SettingsForm)
        SettingsForm->ShowDefImgName();
}

void SettingsShowPanelSwitch(int32_t EventID, bool State)
{
    if (!SettingsForm)
        return;
    if (QCheckBox *Box = SettingsForm->PanelCheckBox(EventID)) {
        // The box only follows a state set elsewhere. With signals on, the change would run the
        // box's own handler as if the user had clicked.
        const QSignalBlocker Block(Box);
        Box->setChecked(State);
    }
    // Done apart from the check box, so the histogram group follows the panel even when no box is
    // found.
    if (EventID == EvtBufPanelHistogram)
        SettingsForm->gbxHistogram->setEnabled(State);
}

void SetMainViewChecked(const QString &stCaption, bool flgVisible)
{
    if (SettingsForm)
        SettingsForm->SetMainViewChecked(stCaption, flgVisible);
}

void SetMainViewEnabled(const QString &stCaption, bool flgEnable)
{
    if (SettingsForm)
        SettingsForm->SetMainViewEnabled(stCaption, flgEnable);
}

void SetImgWndViewChecked(const QString &stCaption, bool flgVisible)
{
    if (SettingsForm)
        SettingsForm->SetImgWndViewChecked(stCaption, flgVisible);
}

// Puts tables and settings back to their start values and installs the hooks. It must run before
// the first SettingsEnsureForm, whose constructor reads the tables.
void SettingsFormInit()
{
    SettingsGroupNodes = SetGroupStart;
    SettingsSubNodes = SetSubStart;
    SettingsFFT = TSettingsFFT();
    SettingsDebug = TSettingsDebug();
    SettingsScan = TSettingsScan();
    SettingsSensor = TSettingsSensor();
    SettingsTemSynonyms.clear();
    // Registers how to make the dialog, without making it now.
    WndRegisterCreator([]() -> QWidget * { return SettingsEnsureForm(); }, QString::fromLatin1(SettingsFormGUID));
    MainShowSettingsHook = [] { ShowSettings(-1); };
    // The main window's configuration panel and the dialog's item follow each other.
    SettingsConfigPanelViewHook = [](bool Visible, bool Relayout) {
        // Tested at each call, since the hook can be called while no main window exists.
        if (MainForm)
            MainForm->MainSetConfigPanelVisible(Visible, Relayout);
    };
    MainConfigPanelViewHook = [](bool Checked) {
        // The caption is translated at each call, so the item is found by its name in the language
        // then in use.
        SetMainViewChecked(SetTr(QStringLiteral("<$Configurations$>")), Checked);
    };
}

void SettingsFormDone()
{
    // Deleting a null pointer does nothing, so this also holds when the dialog was never opened.
    // The QPointer empties itself, and the entry points that test it then do nothing.
    delete SettingsForm.data();
    SettingsConfigPanelViewHook = nullptr;
    MainShowSettingsHook = nullptr;
    MainConfigPanelViewHook = nullptr;
}
