/*
 * Runs a modal dialog over the ".glr" files of one folder and leaves the confirmed name in
 * FFileName; reading or writing the gallery itself is left to the caller. ExecuteOpen and
 * ExecuteSave set the mode and the captions, then share Execute, which lists the folder, resets
 * the preview and blocks in exec(). While it blocks, a selected row goes through SelectListItem to
 * the OnFileSelect callback, which can answer by filling the file list, the image count and the
 * preview picture. Moving the scroll bar then asks OnFileImgChange for another image of that list.
 * The folder, and the callbacks if wanted, must therefore be set before either Execute call.
 */
#include "gallery/GalleryDlg_F.h"

#include "gallery/ImgTreeGallery_H.h"
#include "gallery/ImgTreeGallery_L.h"
#include "gallery/ImgTreeGallery_U.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/ScaleFormUtils_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

// A QPointer turns null by itself when the dialog is destroyed, so GalleryDlgCreate then builds a
// new one instead of returning a dangling pointer.
QPointer<TGalleryDlgForm> GalleryDlgForm;

TGalleryDlgForm *GalleryDlgCreate()
{
    if (!GalleryDlgForm) {
        GalleryDlgForm = new TGalleryDlgForm(nullptr);
        // The object name doubles as the section name that ExecuteOpen and ExecuteSave pass to
        // LngTranslate, so changing it also changes where their texts are looked up.
        GalleryDlgForm->setObjectName(QStringLiteral("GalleryDlgForm"));
        LngTranslateControlAs(GalleryDlgForm, QStringLiteral("GalleryDlgForm"));
    }
    return GalleryDlgForm;
}

TGalleryDlgForm::TGalleryDlgForm(QWidget *Parent)
    : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Open Gallery"));
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    setMinimumSize(635, 445);
    resize(619, 406);

    auto *Main = new QVBoxLayout(this);
    auto *pnlList = new QWidget(this);
    pnlList->setObjectName(QStringLiteral("pnlList"));
    auto *Ll = new QVBoxLayout(pnlList);
    Ll->setContentsMargins(0, 0, 0, 0);
    lvList = new QListWidget(pnlList);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvList->setMinimumHeight(190);
    lvList->setContextMenuPolicy(Qt::CustomContextMenu);
    Ll->addWidget(lvList, 1);
    auto *Row = new QHBoxLayout();
    lblName = new QLabel(QStringLiteral("Name"), pnlList);
    lblName->setObjectName(QStringLiteral("lblName"));
    ledName = new QLineEdit(pnlList);
    ledName->setObjectName(QStringLiteral("ledName"));
    lblName->setBuddy(ledName);
    btnOpenSave = new QPushButton(QStringLiteral("Open"), pnlList);
    btnOpenSave->setObjectName(QStringLiteral("btnOpenSave"));
    btnOpenSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlList);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    Row->addWidget(lblName);
    Row->addWidget(ledName, 1);
    Row->addWidget(btnOpenSave);
    Row->addWidget(btnCancel);
    Ll->addLayout(Row);
    Main->addWidget(pnlList, 1);

    auto *pnlPreview = new QWidget(this);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview->setFixedHeight(171);
    auto *Lp = new QHBoxLayout(pnlPreview);
    Lp->setContentsMargins(0, 0, 0, 0);
    redPreviewDetails = new QTextEdit(pnlPreview);
    redPreviewDetails->setObjectName(QStringLiteral("redPreviewDetails"));
    redPreviewDetails->setReadOnly(true);
    Lp->addWidget(redPreviewDetails, 1);
    auto *pnlImagePreview = new QFrame(pnlPreview);
    pnlImagePreview->setObjectName(QStringLiteral("pnlImagePreview"));
    pnlImagePreview->setFrameShape(QFrame::Panel);
    pnlImagePreview->setFrameShadow(QFrame::Sunken);
    pnlImagePreview->setFixedWidth(132);
    pnlImagePreview->setMinimumHeight(170);
    auto *Li = new QVBoxLayout(pnlImagePreview);
    Li->setContentsMargins(2, 2, 2, 2);
    Li->setSpacing(0);
    imgPreview = new QLabel(pnlImagePreview);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setFixedSize(128, 128);
    imgPreview->setAlignment(Qt::AlignCenter);
    Li->addWidget(imgPreview);
    scrlbr1 = new QScrollBar(Qt::Horizontal, pnlImagePreview);
    scrlbr1->setObjectName(QStringLiteral("scrlbr1"));
    // Positions count from 1, as labImgIndex shows them; scrlbr1Change turns them into list
    // indexes. The bar stays hidden until SetImageCount reports at least one image.
    scrlbr1->setRange(1, 1);
    scrlbr1->setValue(1);
    scrlbr1->hide();
    Li->addWidget(scrlbr1);
    labImgIndex = new QLabel(pnlImagePreview);
    labImgIndex->setObjectName(QStringLiteral("labImgIndex"));
    labImgIndex->setAlignment(Qt::AlignCenter);
    QFont Bold = F;
    Bold.setBold(true);
    labImgIndex->setFont(Bold);
    labImgIndex->hide();
    Li->addWidget(labImgIndex);
    Li->addStretch(1);
    Lp->addWidget(pnlImagePreview);
    Main->addWidget(pnlPreview);

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    mniDelete = pmList->addAction(QStringLiteral("Delete"));
    mniDelete->setObjectName(QStringLiteral("mniDelete"));

    // Accepting only ends exec(); the name is checked and stored afterwards in Execute.
    connect(btnOpenSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A click on the row that is already current changes no current item, so itemClicked is needed
    // beside currentItemChanged, which serves moves by keyboard.
    connect(lvList, &QListWidget::itemClicked, this, [this] { SelectListItem(); });
    // With extended selection a row can become current without being selected, as with Ctrl and an
    // arrow key; the name and the preview then stay as they are.
    connect(lvList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *Cur) {
        if (Cur && Cur->isSelected())
            SelectListItem();
    });
    // A double click does not pass through the button, so the button's state is asked here to keep
    // a refused name from being accepted.
    connect(lvList, &QListWidget::itemDoubleClicked, this, [this] {
        if (btnOpenSave->isEnabled())
            accept();
    });
    connect(lvList, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) {
        mniDelete->setEnabled(!lvList->selectedItems().isEmpty());
        pmList->popup(lvList->viewport()->mapToGlobal(P));
    });
    connect(mniDelete, &QAction::triggered, this, &TGalleryDlgForm::mniDeleteClick);
    connect(scrlbr1, &QScrollBar::valueChanged, this, &TGalleryDlgForm::scrlbr1Change);
    connect(ledName, &QLineEdit::textChanged, this, [this] { UpdateButton(); });
    ScaleApplyFontGrowth(this);
}

TGalleryDlgForm::~TGalleryDlgForm() = default;

// The folder and the name joined by exactly one slash: "/g" and "/g/" with "a.glr" both give
// "/g/a.glr". Without a folder the bare name comes back, and without a name an empty string.
QString TGalleryDlgForm::FullFileName() const
{
    if (FFileName.isEmpty())
        return QString();
    QString Dir = FInitialDir;
    if (!Dir.isEmpty() && !Dir.endsWith(u'/'))
        Dir += u'/';
    return Dir + FFileName;
}

bool TGalleryDlgForm::NameAllowed(const QString &Name)
{
    // A name joins the listed folder; it never leaves it. A blank one is
    // the caller's to refuse.
    return Name.trimmed().isEmpty() || GalleryNameIsFileName(Name);
}

// Opening needs only an allowed name, saving also one that is not blank. For instance "a/b"
// disables the button in both modes, blanks only when saving.
void TGalleryDlgForm::UpdateButton()
{
    const QString N = ledName->text();
    btnOpenSave->setEnabled(NameAllowed(N) && (!FSaving || !N.trimmed().isEmpty()));
}

QStringList TGalleryDlgForm::Files() const
{
    QStringList R;
    for (int I = 0; I < lvList->count(); ++I)
        R << lvList->item(I)->data(Qt::UserRole).toString();
    return R;
}

// FSaving has to be set before Execute, whose UpdateButton call reads it. The name put in the
// field lasts only while the folder lists no file, because Execute(0) selects the first row and
// SelectListItem writes that row's name over it.
bool TGalleryDlgForm::ExecuteOpen()
{
    FSaving = false;
    ledName->setText(FFileName);
    btnOpenSave->setText(LngTranslate(QStringLiteral("<$Open$>"), objectName()));
    setWindowTitle(LngTranslate(QStringLiteral("<$Open Gallery$>"), objectName()));
    return Execute(0);
}

bool TGalleryDlgForm::ExecuteSave()
{
    FSaving = true;
    ledName->clear();
    btnOpenSave->setText(LngTranslate(QStringLiteral("<$Save$>"), objectName()));
    setWindowTitle(LngTranslate(QStringLiteral("<$Save Gallery$>"), objectName()));
    // With -1 no row is selected, so the cleared name field stays empty until the user types or
    // picks a name.
    bool R = Execute(-1);
    // The dialog is already closed when this question appears. Declining makes the result false,
    // yet FFileName keeps the name, so callers must go by the result.
    if (R && QFileInfo::exists(FullFileName())) {
        const QString S = objectName();
        R = MsgConfirmPrm(
            {LngTranslate(QStringLiteral("<$There is already a file with the same name in this location.$>"), S),
             FFileName, LngTranslate(QStringLiteral("<$Click the action you want to do$>"), S)},
            {LngTranslate(QStringLiteral("<$Save and replace$>"), S), LngTranslate(QStringLiteral("<$Don't save$>"), S)},
            {LngTranslate(QStringLiteral("<$Replace the file in the folder with the new one.$>"), S),
             LngTranslate(QStringLiteral("<$No files will be changed or saved.$>"), S)});
    }
    return R;
}

bool TGalleryDlgForm::Execute(int32_t Index)
{
    FillFileList();
    ClearPreview();
    // Called directly because textChanged is not sent when the text stays the same, while the mode
    // may have changed since the last run.
    UpdateButton();
    {
        // Signals are held back while the row is set up, so that OnFileSelect is called once, by
        // the SelectListItem call below, and not also through currentItemChanged.
        const QSignalBlocker Block(lvList);
        lvList->setCurrentRow(Index >= 0 && Index < lvList->count() ? Index : -1);
        lvList->clearSelection();
        if (Index >= 0 && Index < lvList->count())
            lvList->item(Index)->setSelected(true);
    }
    if (Index >= 0)
        SelectListItem();
    ledName->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    QString Name = ledName->text();
    // Checked again after the button's own check, since accept() is a public slot and can be
    // reached without the button.
    if (!NameAllowed(Name))
        return false;
    // The ending is compared with case: "scan" becomes "scan.glr", "scan.v2" becomes "scan.v2.glr"
    // and "scan.GLR" becomes "scan.GLR.glr", while "scan.glr" stays.
    const qsizetype Dot = Name.lastIndexOf(u'.');
    if (Dot < 0 || Name.mid(Dot) != QLatin1String(GlrFileExt))
        Name += QLatin1String(GlrFileExt);
    FFileName = Name;
    return true;
}

// Rereads the folder from disk. Each item shows the name without its extension and carries the
// full path under Qt::UserRole, which selecting, deleting and Files() rely on. A missing or unset
// folder leaves the list empty.
void TGalleryDlgForm::FillFileList()
{
    const QSignalBlocker Block(lvList);
    lvList->clear();
    const QDir D(FInitialDir);
    if (FInitialDir.isEmpty() || !D.exists())
        return;
    // Exactly ".glr": "*.glr" of the platform would take ".GLR" too.
    struct TEntry {
        QString Name, Path;
    };
    std::vector<TEntry> Entries;
    for (const QFileInfo &I : D.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString N = I.fileName();
        // The length test leaves out a file called just ".glr", whose shown name would be empty;
        // "scan.glr" is listed as "scan".
        if (N.size() > 4 && N.endsWith(QLatin1String(GlrFileExt)))
            Entries.push_back({N.left(N.size() - 4), I.absoluteFilePath()});
    }
    // Being stable, the sort keeps names that compare equal in the order QDir gave them.
    std::stable_sort(Entries.begin(), Entries.end(),
                     [](const TEntry &A, const TEntry &B) { return GalleryTextCompare(A.Name, B.Name) < 0; });
    for (const TEntry &E : Entries) {
        auto *It = new QListWidgetItem(E.Name, lvList);
        It->setData(Qt::UserRole, E.Path);
    }
}

// FFileList is not touched here; emptying it is up to the caller, through ClearFileList.
void TGalleryDlgForm::ClearPreview()
{
    redPreviewDetails->clear();
    imgPreview->clear();
    scrlbr1->hide();
    labImgIndex->hide();
}

void TGalleryDlgForm::SelectListItem()
{
    QListWidgetItem *It = lvList->currentItem();
    if (!It || !It->isSelected())
        return;
    // The text lacks the extension, which Execute appends on accepting. Setting it also refreshes
    // the button through textChanged.
    ledName->setText(It->text());
    if (OnFileSelect)
        OnFileSelect(It->data(Qt::UserRole).toString());
}

void TGalleryDlgForm::mniDeleteClick()
{
    const QList<QListWidgetItem *> Sel = lvList->selectedItems();
    if (Sel.isEmpty())
        return;
    // Row and paths must be read before FillFileList, which deletes the items that Sel points to.
    const int K = lvList->currentRow();
    for (QListWidgetItem *It : Sel)
        QFile::remove(It->data(Qt::UserRole).toString());
    // Since the list is read from disk again, a file that could not be removed simply reappears.
    FillFileList();
    const int N = lvList->count();
    if (N == 0)
        return;
    // The row before the old current one is chosen, held within the shorter list. With 3 files
    // left, old row 2 gives 1 and old row 4 gives 2; row 0 or no row gives 0.
    const int Cur = K > 0 ? (K > N ? N - 1 : K - 1) : 0;
    {
        const QSignalBlocker Block(lvList);
        lvList->setCurrentRow(Cur);
        lvList->item(Cur)->setSelected(true);
    }
    SelectListItem();
}

void TGalleryDlgForm::scrlbr1Change(int Position)
{
    labImgIndex->setText(QString::number(Position));
    const int I = Position - 1;
    bool Ok = false;
    // The bar's maximum and FFileList are set by separate calls, so the index is checked against
    // the list: position 3 needs at least three entries.
    if (OnFileImgChange && I >= 0 && I < FFileList.size()) {
        // An exception must not leave a slot, as Qt does not support throwing through signal
        // delivery; the picture is cleared instead.
        try {
            OnFileImgChange(FFileList[I]);
            Ok = true;
        } catch (...) {
        }
    }
    if (!Ok)
        imgPreview->clear();
}

// The bar returns to 1 with its signal blocked, so OnFileImgChange is not called and the caller
// has to supply the first picture through SetPreviewImage. A count of 0 or less hides the bar and
// the index.
void TGalleryDlgForm::SetImageCount(int32_t Value)
{
    {
        const QSignalBlocker Block(scrlbr1);
        if (Value > 0)
            scrlbr1->setMaximum(Value);
        scrlbr1->setValue(1);
    }
    labImgIndex->setText(QStringLiteral("1"));
    scrlbr1->setVisible(Value > 0);
    labImgIndex->setVisible(Value > 0);
}

// The picture is not scaled to the 128 x 128 label, so the caller should pass one that fits.
void TGalleryDlgForm::SetPreviewImage(const QImage &Bitmap)
{
    if (Bitmap.isNull())
        imgPreview->clear();
    else
        imgPreview->setPixmap(QPixmap::fromImage(Bitmap));
}
