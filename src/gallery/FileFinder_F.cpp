/*
 * Runs the image search window: it gathers search conditions, starts a background search and lists
 * what was found as thumbnails. Edits in the criteria grid go straight into the shared
 * FindImgPrms, while folder, masks and dates are read from their widgets by CollectSearchPrms when
 * a search starts. FSearch reports back through callbacks, and SearchEnded passes a finished
 * outcome to ShowResults. From then on a row number in lvResults is also the index into
 * FSearchResults, on which selection, dragging, file info and the gallery hand-over rely. The form
 * is a single instance held in FileFinderForm and built on first use.
 */
#include "gallery/FileFinder_F.h"

#include "core/Config_H.h"
#include "core/Events_H.h"
#include "core/Metric_H.h"
#include "core/Service_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgFile_L.h"
#include "gallery/ImgInfo_U.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/PropEditor.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFileIconProvider>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

QPointer<TFileFinderForm> FileFinderForm;
// Rows of the two extra criteria in chlbCriteria, or -1 while they are not listed.
// CriteriaBoxPress sets and clears them, so code comparing a row with them has to rule out
// negative rows first.
int32_t EmInfoCriterionIndex = -1;
int32_t MacCriterionIndex = -1;

namespace {

constexpr int32_t GlyphSize = 128;

QString FfTr(const char *Text) { return LngTranslate(QString::fromLatin1(Text), QStringLiteral("FileFinderForm")); }

// The result list: dragging carries the selected files, in list order.
class TFinderResultList : public QListWidget {
public:
    using QListWidget::QListWidget;
    // Supplies the paths to drag. While it is unset, a drag carries an empty URL list.
    std::function<QStringList()> Files;

protected:
    QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list")}; }
    // The items Qt passes in are ignored: they hold only captions and icons, while the full paths
    // come from the form through Files.
    QMimeData *mimeData(const QList<QListWidgetItem *> &) const override
    {
        auto *M = new QMimeData;
        QList<QUrl> Urls;
        for (const QString &F : Files ? Files() : QStringList())
            Urls << QUrl::fromLocalFile(F);
        M->setUrls(Urls);
        return M;
    }
    // Only copying is offered, so a drop target cannot ask for a move.
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
};

// Ties one entry of the criteria list to the property rows it reveals. Text is the caption before
// translation, Rows are the property identifiers, and Group is the identifier of the enclosing
// group, or nullptr when the row stands alone. The identifiers must match those used in
// BuildCriteriaGrid and SearchPrmChanged.
struct TCriterion {
    const char *Text;
    std::vector<const char *> Rows;
    const char *Group;
};
// Positions 1 to 9 of the criteria list.
const TCriterion Criteria[] = {
    {"<$Magnification$>", {"Magnification.Min", "Magnification.Max"}, "Magnification"},
    {"<$High Voltage$>", {"HighVoltage.Min", "HighVoltage.Max"}, "HighVoltage"},
    {"<$Energy loss$>", {"EnergyLoss.Min", "EnergyLoss.Max"}, "EnergyLoss"},
    {"<$Spc.Magnification$>", {"SpcMagn.Min", "SpcMagn.Max"}, "SpcMagn"},
    {"<$Data Type$>", {"DataType"}, nullptr},
    {"<$Size$>", {"SizeWidth.Min", "SizeWidth.Max", "SizeHeight.Min", "SizeHeight.Max"}, "Size"},
    {"<$EM Type$>", {"EmType"}, nullptr},
    {"<$Specimen$>", {"Specimen"}, nullptr},
    {"<$Author$>", {"Author"}, nullptr},
};

// Maps a row of chlbCriteria to its switch in FindImgPrms. The array order must follow the list:
// row 0 is date and time, and rows 1 to 9 follow Criteria, so row 6 (size) gives bSearchSize. Rows
// past the array are compared with the two movable indices; a row that matches nothing gives
// nullptr.
bool *CriterionFlag(int32_t Position)
{
    TFindImgPrms &P = FindImgPrms;
    bool *Flags[] = {&P.bSearchDateTime, &P.bSearchMagn,   &P.bSearchHV,      &P.bSearchEL,
                     &P.bSearchSMagn,    &P.bSearchDataType, &P.bSearchSize, &P.bSearchEM,
                     &P.bSearchSpecimen, &P.bSearchAuthor};
    if (Position >= 0 && Position < int32_t(std::size(Flags)))
        return Flags[Position];
    // Without the sign test, row -1 would match an index of -1, which means that the criterion is
    // not listed.
    if (Position >= 0 && Position == EmInfoCriterionIndex)
        return &P.bSearchEMInfo;
    if (Position >= 0 && Position == MacCriterionIndex)
        return &P.bSearchMAC;
    return nullptr;
}

// Gives each result a picture even when no preview could be made: the system icon of the file,
// centred on a white square. A 48-pixel icon is drawn at offset (128 - 48) / 2 = 40 on both axes.
QImage Glyph(const QString &File, const QImage &Preview)
{
    if (!Preview.isNull())
        return Preview;
    QImage G(GlyphSize, GlyphSize, QImage::Format_RGB32);
    G.fill(Qt::white);
    const QIcon Icon = QFileIconProvider().icon(QFileInfo(File));
    const QPixmap P = Icon.pixmap(48, 48);
    if (!P.isNull()) {
        QPainter Pt(&G);
        Pt.drawPixmap((GlyphSize - P.width()) / 2, (GlyphSize - P.height()) / 2, P);
    }
    return G;
}

} // namespace

// Builds the widgets first, then connects them, and only then sets starting values, so steps after
// the connections block signals where a handler must not run. FindImgPrms is shared and is reset
// here, which means that creating the form discards earlier search settings.
TFileFinderForm::TFileFinderForm(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("FileFinderForm"));
    setWindowTitle(QStringLiteral("Find Image Files"));
    resize(614, 621);
    setMinimumSize(630 - 16, 540 - 39);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    auto *Lay = new QVBoxLayout(this);
    Lay->setContentsMargins(4, 4, 4, 0);

    auto *Top = new QHBoxLayout;
    auto *NameBox = new QGroupBox(QStringLiteral("File Name"), this);
    auto *NameLay = new QVBoxLayout(NameBox);
    edFileMask = new QLineEdit(NameBox);
    edFileMask->setObjectName(QStringLiteral("edFileMask"));
    NameLay->addWidget(edFileMask);
    NameLay->addStretch(1);
    Top->addWidget(NameBox);

    auto *TypeBox = new QGroupBox(QStringLiteral("File Types"), this);
    auto *TypeLay = new QVBoxLayout(TypeBox);
    chlbFileTypes = new QListWidget(TypeBox);
    chlbFileTypes->setObjectName(QStringLiteral("chlbFileTypes"));
    chlbFileTypes->setFlow(QListView::TopToBottom);
    chlbFileTypes->setWrapping(true);
    chlbFileTypes->setContextMenuPolicy(Qt::CustomContextMenu);
    // These items are added before itemChanged is connected, so no handler runs for them. They
    // start unchecked; the first is checked near the end of the constructor.
    for (const char *T : {"*.tif", "*.fis", "*.jpg", "*.bmp", "*.gif"}) {
        auto *I = new QListWidgetItem(QString::fromLatin1(T), chlbFileTypes);
        I->setFlags(I->flags() | Qt::ItemIsUserCheckable);
        I->setCheckState(Qt::Unchecked);
    }
    TypeLay->addWidget(chlbFileTypes);
    Top->addWidget(TypeBox);
    ppmFileTypes = new QMenu(this);
    ppmFileTypes->setObjectName(QStringLiteral("ppmFileTypes"));
    connect(ppmFileTypes->addAction(QStringLiteral("Add new")), &QAction::triggered, this, [this] {
        QString V;
        if (MsgDefineValue(V, {FfTr("<$Enter new file type$>")}, QString(), QString(), QString(), nullptr, true,
                           windowTitle()))
            AddFileType(V);
    });
    ppmFileTypes->addSeparator();
    connect(ppmFileTypes->addAction(QStringLiteral("Check all")), &QAction::triggered, this,
            [this] { CheckAllTypes(true); });
    connect(ppmFileTypes->addAction(QStringLiteral("Uncheck all")), &QAction::triggered, this,
            [this] { CheckAllTypes(false); });
    connect(chlbFileTypes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { ppmFileTypes->popup(chlbFileTypes->mapToGlobal(P)); });

    grbxDateTime = new QGroupBox(QStringLiteral("Date && Time"), this);
    grbxDateTime->setObjectName(QStringLiteral("grbxDateTime"));
    auto *DtLay = new QGridLayout(grbxDateTime);
    dtFromDate = new QDateEdit(grbxDateTime);
    dtFromTime = new QTimeEdit(grbxDateTime);
    dtToDate = new QDateEdit(grbxDateTime);
    dtToTime = new QTimeEdit(grbxDateTime);
    dtFromDate->setObjectName(QStringLiteral("dtFromDate"));
    dtFromTime->setObjectName(QStringLiteral("dtFromTime"));
    dtToDate->setObjectName(QStringLiteral("dtToDate"));
    dtToTime->setObjectName(QStringLiteral("dtToTime"));
    for (QTimeEdit *T : {dtFromTime, dtToTime})
        T->setDisplayFormat(QStringLiteral("HH:mm"));
    btnDateTimeMore = new QToolButton(grbxDateTime);
    btnDateTimeMore->setObjectName(QStringLiteral("btnDateTimeMore"));
    btnDateTimeMore->setText(QStringLiteral("..."));
    btnDateTimeMore->setToolTip(QStringLiteral("Date & Time period"));
    DtLay->addWidget(new QLabel(QStringLiteral("From"), grbxDateTime), 0, 0);
    DtLay->addWidget(dtFromDate, 0, 1);
    DtLay->addWidget(dtFromTime, 0, 2);
    DtLay->addWidget(new QLabel(QStringLiteral("To"), grbxDateTime), 1, 0);
    DtLay->addWidget(dtToDate, 1, 1);
    DtLay->addWidget(dtToTime, 1, 2);
    DtLay->addWidget(btnDateTimeMore, 0, 3, 2, 1);
    // The date criterion starts unchecked, so everything inside the box starts disabled.
    // CriterionChecked flips the same set of children for row 0.
    for (QWidget *W : grbxDateTime->findChildren<QWidget *>())
        W->setEnabled(false);
    Top->addWidget(grbxDateTime);
    Lay->addLayout(Top);
    ppmDateTimeMore = new QMenu(this);
    ppmDateTimeMore->setObjectName(QStringLiteral("ppmDateTimeMore"));
    // Makes one menu entry that fills the date edits through ApplyPreset. Months is passed along
    // for each preset, but is nonzero just for the fpMonths entries.
    const auto Preset = [this](const char *Text, TFinderPreset P, int32_t Months) {
        QAction *A = ppmDateTimeMore->addAction(QString::fromLatin1(Text));
        A->setData(Months);
        connect(A, &QAction::triggered, this, [this, P, Months] { ApplyPreset(P, Months); });
    };
    Preset("Today", fpToday, 0);
    Preset("Yesterday", fpYesterday, 0);
    ppmDateTimeMore->addSeparator();
    Preset("One Month", fpMonths, 1);
    Preset("Three Months", fpMonths, 3);
    Preset("Six Months", fpMonths, 6);
    ppmDateTimeMore->addSeparator();
    Preset("Current Year", fpCurrentYear, 0);
    Preset("Past Year", fpPastYear, 0);
    connect(btnDateTimeMore, &QToolButton::clicked, this,
            [this] { ppmDateTimeMore->popup(btnDateTimeMore->mapToGlobal(btnDateTimeMore->rect().bottomLeft())); });

    GroupBox1 = new QGroupBox(QStringLiteral("Criteria"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // Presses on the box itself reach CriteriaBoxPress through eventFilter.
    GroupBox1->installEventFilter(this);
    auto *CrLay = new QHBoxLayout(GroupBox1);
    chlbCriteria = new QListWidget(GroupBox1);
    chlbCriteria->setObjectName(QStringLiteral("chlbCriteria"));
    chlbCriteria->setFixedWidth(175);
    sgSrchPrms = new QTableWidget(2, 3, GroupBox1);
    sgSrchPrms->setObjectName(QStringLiteral("sgSrchPrms"));
    CrLay->addWidget(chlbCriteria);
    CrLay->addWidget(sgSrchPrms, 1);
    Lay->addWidget(GroupBox1, 1);

    auto *PathLay = new QHBoxLayout;
    PathLay->addWidget(new QLabel(QStringLiteral("Search in"), this));
    edPath = new QLineEdit(this);
    edPath->setObjectName(QStringLiteral("edPath"));
    PathLay->addWidget(edPath, 1);
    btnBrowse = new QPushButton(QStringLiteral("Browse"), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    PathLay->addWidget(btnBrowse);
    Lay->addLayout(PathLay);
    auto *BtnLay = new QHBoxLayout;
    cbxSubDir = new QCheckBox(QStringLiteral("Search in Subdirs"), this);
    cbxSubDir->setObjectName(QStringLiteral("cbxSubDir"));
    BtnLay->addWidget(cbxSubDir);
    BtnLay->addStretch(1);
    btnSearch = new QPushButton(QStringLiteral("Search"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnStop = new QPushButton(QStringLiteral("Stop"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnSearch->setEnabled(false);
    btnStop->setEnabled(false);
    for (QPushButton *B : {btnSearch, btnStop, btnCancel})
        BtnLay->addWidget(B);
    Lay->addLayout(BtnLay);

    auto *ResBox = new QGroupBox(QStringLiteral("Results"), this);
    auto *ResLay = new QVBoxLayout(ResBox);
    pbShowResults = new QProgressBar(ResBox);
    pbShowResults->setObjectName(QStringLiteral("pbShowResults"));
    pbShowResults->hide();
    auto *List = new TFinderResultList(ResBox);
    // The list asks for the selection when a drag starts, so it needs no copy of the results.
    List->Files = [this] { return SelectedFiles(); };
    lvResults = List;
    lvResults->setObjectName(QStringLiteral("lvResults"));
    lvResults->setViewMode(QListView::IconMode);
    lvResults->setIconSize(QSize(GlyphSize, GlyphSize));
    lvResults->setResizeMode(QListView::Adjust);
    lvResults->setMovement(QListView::Static);
    lvResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvResults->setDragEnabled(true);
    lvResults->setDragDropMode(QAbstractItemView::DragOnly);
    lvResults->setContextMenuPolicy(Qt::CustomContextMenu);
    ResLay->addWidget(pbShowResults);
    ResLay->addWidget(lvResults);
    Lay->addWidget(ResBox, 2);

    auto *Status = new QHBoxLayout;
    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(80);
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    Status->addWidget(StatusPanel0);
    Status->addWidget(StatusPanel1, 1);
    Lay->addLayout(Status);

    pmResults = new QMenu(this);
    pmResults->setObjectName(QStringLiteral("pmResults"));
    mniAddToGallery = pmResults->addAction(QStringLiteral("Add to Gallery"));
    mniAddToDatabase = pmResults->addAction(QStringLiteral("Add to Database"));
    mniAddToDatabase->setVisible(false);
    pmResults->addSeparator();
    mniSelectAll = pmResults->addAction(QStringLiteral("Select All"));
    pmResults->addSeparator();
    mniImageInfo = pmResults->addAction(QStringLiteral("Image Info"));
    mniProperties = pmResults->addAction(QStringLiteral("Properties"));
    // Entries are enabled by whether there are results at all, not by the selection, so the
    // handlers that need a selected file test for one themselves.
    connect(pmResults, &QMenu::aboutToShow, this, [this] {
        for (QAction *A : pmResults->actions())
            A->setEnabled(!FSearchResults.isEmpty());
    });
    // A scroll area reports this position in viewport coordinates, hence the mapping through
    // viewport().
    connect(lvResults, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { pmResults->popup(lvResults->viewport()->mapToGlobal(P)); });
    connect(mniAddToGallery, &QAction::triggered, this, [this] { AddToGallery(0); });
    connect(mniAddToDatabase, &QAction::triggered, this, [this] { AddToGallery(1); });
    connect(mniSelectAll, &QAction::triggered, lvResults, &QListWidget::selectAll);
    // The info window is opened first for the active image, then filled from the header of the
    // first selected file. Without a selection the second step is skipped.
    connect(mniImageInfo, &QAction::triggered, this, [this] {
        ImgInfoShow(ActImgBuff, true);
        const QStringList S = SelectedFiles();
        if (!S.isEmpty())
            ShowFileInfo(S.first());
    });
    connect(mniProperties, &QAction::triggered, this, [this] {
        const QStringList S = SelectedFiles();
        if (!S.isEmpty())
            SvcShowFileProperties(this, S.first());
    });
    // Row is -1 when the list loses its current item, for example when it is cleared. The upper
    // check keeps the index inside FSearchResults.
    connect(lvResults, &QListWidget::currentRowChanged, this, [this](int Row) {
        if (Row < 0 || Row >= FSearchResults.size())
            return;
        const QString File = FSearchResults[Row];
        if (ImgInfoIsVisible())
            ShowFileInfo(File);
        StatusPanel1->setText(QFileInfo(File).absolutePath() + QLatin1Char('/'));
    });

    // Recounts all items instead of adding or subtracting one, because itemChanged also fires for
    // changes other than the check mark.
    connect(chlbFileTypes, &QListWidget::itemChanged, this, [this](QListWidgetItem *) {
        int32_t N = 0;
        for (int i = 0; i < chlbFileTypes->count(); ++i)
            N += chlbFileTypes->item(i)->checkState() == Qt::Checked;
        FMaskChecked = N;
        UpdateView();
    });
    connect(chlbCriteria, &QListWidget::itemChanged, this, [this](QListWidgetItem *I) {
        CriterionChecked(chlbCriteria->row(I), I->checkState() == Qt::Checked);
    });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { Stop(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    // The dialog opens at the typed folder, with a slash added if needed. Cancelling leaves the
    // edit as it was, though FChosenDir has by then taken over the typed text.
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        FChosenDir = edPath->text();
        if (!FChosenDir.endsWith(QLatin1Char('/')))
            FChosenDir += QLatin1Char('/');
        const QString D = QFileDialog::getExistingDirectory(this, QString(), FChosenDir,
                                                            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (D.isEmpty())
            return;
        FChosenDir = D.endsWith(QLatin1Char('/')) ? D : D + QLatin1Char('/');
        edPath->setText(FChosenDir);
    });

    // Starting values.
    const TDateTime Now = PlatNow();
    // A TDateTime counts days, with the time of day as the fraction. A Now of 45000.75 is floored
    // to 45000, and one less gives 44999, midnight at the start of yesterday.
    const QDateTime Yesterday = PlatDateTimeToQt(std::floor(Now) - 1);
    const QDateTime NowQt = PlatDateTimeToQt(Now);
    dtFromDate->setDate(Yesterday.date());
    dtFromTime->setTime(QTime(0, 0));
    dtToDate->setDate(NowQt.date());
    dtToTime->setTime(NowQt.time());
    FindImgPrmsDefaults(FindImgPrms);
    FChosenDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    {
        // The handler is blocked while the first type is checked, so FMaskChecked is set by hand
        // below. The two must agree, or the Search button would be enabled wrongly.
        const QSignalBlocker B(chlbFileTypes);
        chlbFileTypes->item(0)->setCheckState(Qt::Checked);
    }
    FMaskChecked = 1;
    // The grid about to be built lists just the ten fixed criteria, so indices left over from an
    // earlier form must not survive.
    EmInfoCriterionIndex = MacCriterionIndex = -1;
    BuildCriteriaGrid();
    WndPlaceNewForm(this, QPoint(ImgWndDefaultLeft, ImgWndDefaultTop));
    WndRegisterForm(this, QString::fromLatin1(FileFinderGUID));
    WndRestoreForm(this);
    LngTranslateControl(this);
    // Written after the form has been restored and translated, so the edit ends up showing
    // FChosenDir whatever those steps did to it.
    edPath->setText(FChosenDir);
    UpdateView();
}

// The search callbacks capture this form, so the worker must have ended before the members go.
// Asking it to stop first keeps the wait in Join short.
TFileFinderForm::~TFileFinderForm()
{
    FSearch.RequestStop();
    FSearch.Join();
}

// Fills the criteria list and the property grid beside it. The list order is a contract with
// CriterionFlag and SetCriterionRows: date and time first, then the entries of Criteria in their
// own order. The property rows are all created here once and start hidden; checking a criterion
// later only reveals them.
void TFileFinderForm::BuildCriteriaGrid()
{
    // Setting flags and check states fires itemChanged, which would run CriterionChecked on a
    // half-built list and grid.
    const QSignalBlocker Block(chlbCriteria);
    chlbCriteria->clear();
    const auto AddItem = [this](const QString &Text) {
        auto *I = new QListWidgetItem(Text, chlbCriteria);
        I->setFlags(I->flags() | Qt::ItemIsUserCheckable);
        I->setCheckState(Qt::Unchecked);
    };
    AddItem(FfTr("<$Date & Time$>"));
    FSrchPrmPropEditor = std::make_unique<TPropEditor>(sgSrchPrms);
    TPropEditor *P = FSrchPrmPropEditor.get();
    const QFont GF = sgSrchPrms->font();
    P->SetVisualOptions(100, 0, &GF);
    P->SetCaptions(FfTr("<$Name$>"), FfTr("<$Value$>"), QString());
    P->SetColorsReadOnlyField(0xF0FBFF, clBlack, clWindow, clWindowText, clWindow, clWindowText);
    P->SetColorsGroup(0xF0FBFF, clWindowText, 0xF0FBFF, clWindowText);
    P->SetColorsSingleField(0xF0FBFF, clWindowText, clWindow, clWindowText, clWindow, clWindowText);
    // An edited row comes back to SearchPrmChanged with its identifier, so an identifier added
    // below also needs a branch there to have an effect.
    FOnSearchPrmChange = std::make_shared<TIdentValueChange>([this](const QString &Id) { SearchPrmChanged(Id); });
    P->InitChangeValueEvents(FOnSearchPrmChange);
    const auto Grp = [](const char *Id, const char *Cap) { return std::make_pair(QString::fromLatin1(Id), FfTr(Cap)); };
    // The start values in these rows are literals, separate from what FindImgPrmsDefaults puts
    // into FindImgPrms. When changing one, check the other too, so that the grid shows what the
    // search uses.
    auto G = Grp("Magnification", "<$Magnification$>");
    P->AddInteger("Magnification.Min", FfTr("<$Min$>"), 100, G.first, G.second);
    P->AddInteger("Magnification.Max", FfTr("<$Max$>"), 250, G.first, G.second);
    G = Grp("HighVoltage", "<$High Voltage, kV$>");
    P->AddDouble("HighVoltage.Min", FfTr("<$Min$>"), 1, 7, DigitsPrecision, G.first, G.second);
    P->AddDouble("HighVoltage.Max", FfTr("<$Max$>"), 500, 7, DigitsPrecision, G.first, G.second);
    G = Grp("EnergyLoss", "<$Energy loss, eV$>");
    P->AddDouble("EnergyLoss.Min", FfTr("<$Min$>"), 200, 7, DigitsPrecision, G.first, G.second);
    P->AddDouble("EnergyLoss.Max", FfTr("<$Max$>"), 500, 7, DigitsPrecision, G.first, G.second);
    G = Grp("SpcMagn", "<$Spc.Magnification$>");
    P->AddDouble("SpcMagn.Min", FfTr("<$Min$>"), 100, 7, DigitsPrecision, G.first, G.second);
    P->AddDouble("SpcMagn.Max", FfTr("<$Max$>"), 250, 7, DigitsPrecision, G.first, G.second);
    // The order of these entries matters: SearchPrmChanged hands the chosen index, not the text,
    // to FinderDataTypeChoice.
    QStringList Types;
    for (const char *T : {"<$Monochrome( 8-bits)$>", "<$Monochrome(16-bits)$>", "<$Monochrome(32-bits)$>",
                          "<$Monochrome(64-bits)$>", "<$RGB24 (24-bits)$>", "<$RGB48 (48-bits)$>"})
        Types << FfTr(T);
    P->AddCustomEnum("DataType", FfTr("<$Data Type$>"), 0, Types);
    G = Grp("Size", "<$Size$>");
    P->AddInteger("SizeWidth.Min", FfTr("<$Width min.$>"), 0, G.first, G.second);
    P->AddInteger("SizeWidth.Max", FfTr("<$Width max.$>"), 0, G.first, G.second);
    P->AddInteger("SizeHeight.Min", FfTr("<$Height min.$>"), 0, G.first, G.second);
    P->AddInteger("SizeHeight.Max", FfTr("<$Height max.$>"), 0, G.first, G.second);
    P->AddString("EmType", FfTr("<$EM Type$>"), QString());
    P->AddString("Specimen", FfTr("<$Specimen$>"), QString());
    P->AddString("Author", FfTr("<$Author$>"), QString());
    P->AddString("EmInfo", FfTr("<$EM Info$>"), QString());
    P->AddString("MAC", QStringLiteral("MAC"), QString());
    // Adds the list entry of each criterion and hides what belongs to it. A group is hidden by a
    // call of its own, in addition to its rows.
    for (const TCriterion &C : Criteria) {
        AddItem(FfTr(C.Text));
        for (const char *R : C.Rows)
            P->SetHideMode(QString::fromLatin1(R), true);
        if (C.Group)
            P->SetHideGroupMode(QString::fromLatin1(C.Group), true);
    }
    // These two rows exist from the start, but have no list entry until CriteriaBoxPress adds one,
    // so they are not part of Criteria.
    P->SetHideMode(QStringLiteral("EmInfo"), true);
    P->SetHideMode(QStringLiteral("MAC"), true);
    P->SetNameColumnWidth(-1);
    P->CloseAllGroup();
}

// Shows or hides the property rows of one criterion without touching their values. Row 0 has no
// property rows and falls through unchanged.
void TFileFinderForm::SetCriterionRows(int32_t Position, bool Shown)
{
    TPropEditor *P = FSrchPrmPropEditor.get();
    if (Position >= 1 && Position <= int32_t(std::size(Criteria))) {
        // List row 0 is date and time, so the table is shifted by one: row 6 is Criteria[5], the
        // size group with its four rows.
        const TCriterion &C = Criteria[Position - 1];
        for (const char *R : C.Rows)
            P->SetHideMode(QString::fromLatin1(R), !Shown);
        if (C.Group) {
            P->SetHideGroupMode(QString::fromLatin1(C.Group), !Shown);
            // A revealed group appears folded, so checking several criteria does not fill the grid
            // at once.
            if (Shown)
                P->CloseGroup(QString::fromLatin1(C.Group));
        }
    } else if (Position == EmInfoCriterionIndex) {
        P->SetHideMode(QStringLiteral("EmInfo"), !Shown);
    } else if (Position == MacCriterionIndex) {
        P->SetHideMode(QStringLiteral("MAC"), !Shown);
    }
}

// Switches one criterion on or off. Unchecking clears its flag and hides its rows but keeps the
// values in FindImgPrms, so checking it again brings back the earlier bounds.
void TFileFinderForm::CriterionChecked(int32_t Position, bool Checked)
{
    // Date and time is edited in its own box instead of the grid, so it enables those widgets and
    // leaves before the row handling.
    if (Position == 0) {
        FindImgPrms.bSearchDateTime = Checked;
        for (QWidget *W : grbxDateTime->findChildren<QWidget *>())
            W->setEnabled(Checked);
        return;
    }
    if (bool *Flag = CriterionFlag(Position)) {
        *Flag = Checked;
        SetCriterionRows(Position, Checked);
    }
}

// Copies one edited property row into FindImgPrms as soon as it changes, so CollectSearchPrms need
// not read the grid. Identifiers are compared without regard to case, and one that matches no
// branch changes nothing.
void TFileFinderForm::SearchPrmChanged(const QString &Ident)
{
    TPropEditor *P = FSrchPrmPropEditor.get();
    TFindImgPrms &F = FindImgPrms;
    const auto Is = [&Ident](const char *S) { return Ident.compare(QLatin1String(S), Qt::CaseInsensitive) == 0; };
    // The present field value is passed as the fallback, so a row that cannot be read as a number
    // leaves the bound as it was.
    const auto Int = [&](int32_t &Field) { Field = P->GetInteger(Ident, Field); };
    const auto Dbl = [&](double &Field) { Field = P->GetDouble(Ident, Field); };
    const auto Kv = [&](int32_t &Field) {
        // A bound whose volts leave 32 bits is refused: the row shows the old one.
        if (!FinderHighVoltageBound(P->GetDouble(Ident, Field), Field))
            P->SetDouble(Ident, Field);
    };
    if (Is("Magnification.Min"))
        Int(F.MagnMin);
    else if (Is("Magnification.Max"))
        Int(F.MagnMax);
    else if (Is("SizeWidth.Min"))
        Int(F.nWidthMin);
    else if (Is("SizeWidth.Max"))
        Int(F.nWidthMax);
    else if (Is("SizeHeight.Min"))
        Int(F.nHeightMin);
    else if (Is("SizeHeight.Max"))
        Int(F.nHeightMax);
    else if (Is("HighVoltage.Min"))
        Kv(F.HVMin);
    else if (Is("HighVoltage.Max"))
        Kv(F.HVMax);
    else if (Is("EnergyLoss.Min"))
        Dbl(F.ELMin);
    else if (Is("EnergyLoss.Max"))
        Dbl(F.ELMax);
    else if (Is("SpcMagn.Min"))
        Dbl(F.SMagnMin);
    else if (Is("SpcMagn.Max"))
        Dbl(F.SMagnMax);
    else if (Is("EmType"))
        F.MicroscopeName = P->GetString(Ident, QString());
    else if (Is("Specimen"))
        F.Specimen = P->GetString(Ident, QString());
    else if (Is("Author"))
        F.AuthorCreator = P->GetString(Ident, QString());
    else if (Is("EmInfo"))
        F.EmInfo = P->GetString(Ident, QString());
    else if (Is("MAC"))
        F.MAC = P->GetString(Ident, QString());
    else if (Is("DataType"))
        FinderDataTypeChoice(P->GetCustomEnumInd(Ident, -1), F.IndexPalette, F.Flags);
}

// Shows or removes the two extra criteria. In service view, a right press with Ctrl and Alt held
// adds them; a press that does not meet those conditions removes them if they are listed.
void TFileFinderForm::CriteriaBoxPress(Qt::MouseButton Button, Qt::KeyboardModifiers Mods)
{
    // Shift is part of the mask but not of the expected value, so Ctrl+Alt+Shift does not count as
    // the gesture.
    const bool Gesture = Button == Qt::RightButton && (Mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) ==
                                                          (Qt::ControlModifier | Qt::AltModifier);
    if (ProgServiceView && Gesture) {
        // Date and time plus the nine entries of Criteria make ten rows, so a count of ten means
        // that the extra two are not there yet. With twelve rows, repeating the gesture adds
        // nothing.
        if (chlbCriteria->count() <= 10) {
            const QSignalBlocker B(chlbCriteria);
            for (const QString &T : {FfTr("<$EM Info$>"), QStringLiteral("MAC")}) {
                auto *I = new QListWidgetItem(T, chlbCriteria);
                I->setFlags(I->flags() | Qt::ItemIsUserCheckable);
                I->setCheckState(Qt::Unchecked);
            }
            // The new rows are the last two: with twelve rows the indices are 10 and 11.
            // CriterionFlag recognises them from now on.
            EmInfoCriterionIndex = chlbCriteria->count() - 2;
            MacCriterionIndex = chlbCriteria->count() - 1;
        }
        return;
    }
    // Removal relies on the extra rows still being the last ones: with index 11, the count must be
    // 12.
    if (MacCriterionIndex >= 0 && chlbCriteria->count() == MacCriterionIndex + 1) {
        const QSignalBlocker B(chlbCriteria);
        // The higher row goes first, because removing row 10 would shift row 11 down. takeItem
        // hands ownership to the caller, hence the delete.
        delete chlbCriteria->takeItem(MacCriterionIndex);
        delete chlbCriteria->takeItem(EmInfoCriterionIndex);
        // Criteria that are no longer listed no longer filter.
        FindImgPrms.bSearchEMInfo = FindImgPrms.bSearchMAC = false;
        FSrchPrmPropEditor->SetHideMode(QStringLiteral("EmInfo"), true);
        FSrchPrmPropEditor->SetHideMode(QStringLiteral("MAC"), true);
        EmInfoCriterionIndex = MacCriterionIndex = -1;
    }
}

// Adds a type to the list. Returns false when FinderNewFileType gives back nothing usable or the
// type is already listed in any letter case.
bool TFileFinderForm::AddFileType(const QString &Text)
{
    const QString T = FinderNewFileType(Text);
    if (T.isEmpty())
        return false;
    for (int i = 0; i < chlbFileTypes->count(); ++i)
        if (chlbFileTypes->item(i)->text().compare(T, Qt::CaseInsensitive) == 0)
            return false;
    // The new type starts unchecked, so FMaskChecked stays right without the handler running.
    const QSignalBlocker B(chlbFileTypes);
    auto *I = new QListWidgetItem(T, chlbFileTypes);
    I->setFlags(I->flags() | Qt::ItemIsUserCheckable);
    I->setCheckState(Qt::Unchecked);
    return true;
}

// Changes all check marks in one go and sets the count once, instead of letting itemChanged
// recount the list and update the button for each item.
void TFileFinderForm::CheckAllTypes(bool Checked)
{
    {
        const QSignalBlocker B(chlbFileTypes);
        for (int i = 0; i < chlbFileTypes->count(); ++i)
            chlbFileTypes->item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    }
    FMaskChecked = Checked ? chlbFileTypes->count() : 0;
    UpdateView();
}

// Writes a preset period into the date and time edits only. FindImgPrms receives it when the next
// search starts and CollectSearchPrms reads those edits.
void TFileFinderForm::ApplyPreset(TFinderPreset Preset, int32_t Months)
{
    const TFinderRange R = FinderPresetRange(Preset, PlatNow(), Months);
    const auto Put = [](QDateEdit *D, QTimeEdit *T, TDateTime Day, TDateTime Tm) {
        D->setDate(PlatDateTimeToQt(Day).date());
        // Tm is a fraction of a day: 0.5 gives 43200000 ms, which is 12:00. A fraction just below
        // 1 can round up to a full 86400000 ms, which QTime does not accept; the remainder turns
        // it into 0:00.
        T->setTime(QTime::fromMSecsSinceStartOfDay(int(std::lround(Tm * 86400000.0)) % 86400000));
    };
    Put(dtFromDate, dtFromTime, R.FromDate, R.FromTime);
    Put(dtToDate, dtToTime, R.ToDate, R.ToTime);
}

// Search needs at least one checked file type and no search under way. Call this after either of
// them changes, as the button does not follow by itself.
void TFileFinderForm::UpdateView() { btnSearch->setEnabled(FMaskChecked > 0 && !Searching()); }

// Reads the conditions that are not stored while being edited: folder, file masks and the date
// range. It must run before FSearch.Start, which is given FChosenDir and FindImgPrms.
void TFileFinderForm::CollectSearchPrms()
{
    FChosenDir = edPath->text();
    if (!FChosenDir.endsWith(QLatin1Char('/')))
        FChosenDir += QLatin1Char('/');
    QStringList Types;
    for (int i = 0; i < chlbFileTypes->count(); ++i)
        if (chlbFileTypes->item(i)->checkState() == Qt::Checked)
            Types << chlbFileTypes->item(i)->text();
    FindImgPrms.stMasks = FinderMasks(edFileMask->text(), Types);
    // Midnight of the chosen day plus the time as a fraction of a day: 18:00 is 64800000 /
    // 86400000 = 0.75. This is the reverse of Put in ApplyPreset.
    const auto At = [](const QDateEdit *D, const QTimeEdit *T) {
        return PlatDateTimeFromQt(QDateTime(D->date(), QTime(0, 0))) + T->time().msecsSinceStartOfDay() / 86400000.0;
    };
    FindImgPrms.FromDateTime = At(dtFromDate, dtFromTime);
    FindImgPrms.ToDateTime = At(dtToDate, dtToTime);
}

// Starts a search and tells whether one was started. An empty folder or a search already running
// is refused before anything is changed, so the shown counters and stored conditions stay intact.
bool TFileFinderForm::btnSearchClick()
{
    if (edPath->text().isEmpty() || Searching())
        return false;
    CollectSearchPrms();
    // Has to be cleared before the start: a flag left over from an earlier Stop would make
    // SearchEnded throw away the new result.
    FbStopped = false;
    StatusPanel0->setText(QStringLiteral("0"));
    StatusPanel1->setText(FChosenDir);
    FoundFileCount = 0;
    FindImgPrms.stFinderFormName = objectName();
    // The callbacks, in order, show the running count with the current folder, move the progress
    // bar, and take over the outcome. They use this form, which is why the destructor joins the
    // search.
    const bool Started = FSearch.Start(
        this, FChosenDir, FindImgPrms, cbxSubDir->isChecked(), GlyphSize,
        [this](int32_t Count, const QString &Folder) {
            FoundFileCount = Count;
            StatusPanel0->setText(QString::number(Count));
            StatusPanel1->setText(Folder);
        },
        [this](int32_t Pos, int32_t Count) {
            pbShowResults->setMaximum(Count);
            pbShowResults->setValue(Pos);
            pbShowResults->show();
            return true;
        },
        [this](const TFileSearchOutcome &O) { SearchEnded(O); });
    // Stop becomes available only if the search really started; UpdateView then sets the Search
    // button from the same state.
    btnStop->setEnabled(Started);
    UpdateView();
    return Started;
}

// Puts the controls back for every outcome, then takes over the files if the search ran to its
// end.
void TFileFinderForm::SearchEnded(const TFileSearchOutcome &O)
{
    pbShowResults->hide();
    btnStop->setEnabled(false);
    UpdateView();
    // A stopped search leaves the previous result shown and in use.
    if (FbStopped || O.Stopped)
        return;
    StatusPanel0->setText(QString::number(O.Files.size()));
    ShowResults(O.Files, O.Previews);
}

// Only asks the search to stop and returns without waiting. The buttons and the progress bar are
// put back by SearchEnded.
void TFileFinderForm::Stop()
{
    FbStopped = true;
    FSearch.RequestStop();
}

// Hides the form instead of destroying it, so criteria and results are still there when it is
// shown again.
void TFileFinderForm::Cancel()
{
    Stop();
    hide();
}

// Closing by the window frame also ends a running search, as Cancel does.
void TFileFinderForm::closeEvent(QCloseEvent *Event)
{
    Stop();
    QWidget::closeEvent(Event);
}

// Replaces the shown result. Items are added in the order of Files, one for each file, which keeps
// row i equal to FSearchResults[i].
void TFileFinderForm::ShowResults(const QStringList &Files, const std::vector<QImage> &Previews)
{
    lvResults->clear();
    // Set before any row is added, so a row change during filling looks up the new paths, not
    // those of the previous search.
    FSearchResults = Files;
    for (qsizetype i = 0; i < Files.size(); ++i) {
        // Previews may be shorter than Files or hold null images. Both cases are tried again here,
        // and if that also fails, Glyph falls back to the file icon.
        QImage P = size_t(i) < Previews.size() ? Previews[size_t(i)] : QImage();
        // Files the worker left to this thread.
        if (P.isNull())
            FileSearchPreview(Files[i], GlyphSize, P);
        // The caption drops only the last suffix, so a.b.tif appears as a.b.
        auto *I = new QListWidgetItem(QIcon(QPixmap::fromImage(Glyph(Files[i], P))),
                                      QFileInfo(Files[i]).completeBaseName(), lvResults);
        I->setData(Qt::UserRole, int(i));
    }
}

// Walks the rows instead of asking for selectedItems(), whose order need not be that of the list.
// Menu actions that take the first entry therefore get the topmost selected file.
QStringList TFileFinderForm::SelectedFiles() const
{
    QStringList R;
    for (int i = 0; i < lvResults->count(); ++i)
        if (lvResults->item(i)->isSelected() && i < FSearchResults.size())
            R << FSearchResults[i];
    return R;
}

// Fills the info window from the header of a file, without opening it as an image. A header that
// cannot be read, whether reported by the return value or by an exception, leaves the window as it
// is.
void TFileFinderForm::ShowFileInfo(const QString &File)
{
    TFileHdrImg FH;
    TDataHdrImg DH;
    int32_t Count = 0;
    bool Ok = false;
    try {
        Ok = ImgFileReadHeader(File, Count, FH, DH, nullptr, 0);
    } catch (const std::exception &) {
        Ok = false;
    }
    if (!Ok)
        return;
    ImgInfoFillProps(File, DH, FH);
    ImgInfoSetEditable(false);
}

// Hands files over in two steps: the paths are written to ImageList.glr in the settings folder,
// then an event is sent. The event carries no paths, so the list has to be complete first, and
// nothing is sent if writing it fails. Tag 0 selects the gallery event and any other value
// EvtFinderUnused.
void TFileFinderForm::AddToGallery(int32_t Tag)
{
    if (FSearchResults.isEmpty())
        return;
    const QStringList Sel = SelectedFiles();
    const QStringList Files = Sel.size() == FSearchResults.size() ? FSearchResults : Sel;
    if (!FileSearchWriteList(ProgSettingsFolder + QStringLiteral("ImageList.glr"), FindImgPrms, Files))
        return;
    EvtSend(EvtFindServer(QString::fromLatin1(EvtNameFileFinderServer)),
            Tag == 0 ? EvtFinderAddToGallery : EvtFinderUnused, 0, 0, 0, 0, 0, 0);
}

// Looks at the press without consuming it; the event goes on to the base class, so the box handles
// it as usual.
bool TFileFinderForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == GroupBox1 && Event->type() == QEvent::MouseButtonPress) {
        const auto *M = static_cast<QMouseEvent *>(Event);
        CriteriaBoxPress(M->button(), M->modifiers());
    }
    return QWidget::eventFilter(Watched, Event);
}

// Returns the one form, creating it when there is none. FileFinderForm is a QPointer and turns
// null when the form is destroyed elsewhere, so a later call builds a new one instead of returning
// a dangling pointer.
TFileFinderForm *FileFinderCreateForm()
{
    if (!FileFinderForm)
        FileFinderForm = new TFileFinderForm;
    return FileFinderForm;
}

// Brings the form up with the last folder that was searched or browsed; a path that was typed but
// never used is replaced.
void FileFinderShow()
{
    TFileFinderForm *F = FileFinderCreateForm();
    F->edPath->setText(F->FChosenDir);
    F->UpdateView();
    SvcBringUpForm(F);
}

// The GUID must be the one the constructor passes to WndRegisterForm, so that creator and form are
// known under the same identifier.
void FileFinderInit()
{
    WndRegisterCreator([]() -> QWidget * { return FileFinderCreateForm(); }, QString::fromLatin1(FileFinderGUID));
}

// Deleting the form also stops and joins a running search through its destructor; without a form
// the delete does nothing. The criterion indices are globals that outlive the form, so they are
// reset with it.
void FileFinderDone()
{
    delete FileFinderForm.data();
    FileFinderForm = nullptr;
    EmInfoCriterionIndex = MacCriterionIndex = -1;
}
