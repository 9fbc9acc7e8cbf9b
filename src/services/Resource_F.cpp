/*
 * Supplies the program's shared image lists together with its folder, file and colour dialogs. The
 * module fills its lists on construction: small icons are painted in code, larger glyphs are
 * rendered from SVG resources named by a table, and greyed copies and the user's glyphs are
 * derived from those before anything is scaled. The folder dialog wraps a Qt file dialog that
 * lives only during Execute; its signals run through SelectionChanged, which keeps the chosen
 * folder, the status line and the new-folder button in step. ResourceModuleNeeded creates the
 * module at its first use, and ResourceModuleDone deletes it.
 */
#include "services/Resource_F.h"

#include "core/Colors_L.h"
#include "services/ColorQt_L.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Log_L.h"
#include "services/MailLog_H.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtSvg/QSvgRenderer>

TResourceModule *ResourceModule = nullptr;
TImageList *CfgUserGlyphs = nullptr;

namespace {

// The coordinates in the painting functions below are written for this size and do not follow a
// change of it.
constexpr int32_t IconSize = 16;

QImage NewIcon()
{
    QImage Img(IconSize, IconSize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    Img.fill(Qt::transparent);
    return Img;
}

// A picture frame, the common outline of the image glyphs.
void Frame(QPainter &P, const QColor &Fill)
{
    P.setPen(QColor(64, 64, 64));
    P.setBrush(Fill);
    // The outline covers columns 1 to 14 and rows 2 to 13, which leaves columns 2 to 13 and rows 3
    // to 12 for the glyph, 12 by 10 pixels. The glyphs rely on this area.
    P.drawRect(1, 2, 13, 11);
}

QImage NoDataIcon()
{
    QImage Img = NewIcon();
    QPainter P(&Img);
    P.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
    P.setBrush(Qt::NoBrush);
    P.drawRect(1, 2, 13, 11);
    return Img;
}

QImage ColourIcon()
{
    QImage Img = NewIcon();
    QPainter P(&Img);
    Frame(P, Qt::white);
    P.fillRect(2, 3, 4, 10, QColor(220, 0, 0));
    P.fillRect(6, 3, 4, 10, QColor(0, 170, 0));
    P.fillRect(10, 3, 4, 10, QColor(0, 0, 220));
    return Img;
}

QImage MonoIcon()
{
    QImage Img = NewIcon();
    QPainter P(&Img);
    Frame(P, Qt::white);
    for (int X = 2; X < 14; ++X) {
        // Twelve columns rise in steps of 20, from 20 at X = 2 to 240 at X = 13.
        const int G = 20 + (X - 2) * 20;
        P.fillRect(X, 3, 1, 10, QColor(G, G, G));
    }
    return Img;
}

QImage FFTIcon()
{
    QImage Img = NewIcon();
    QPainter P(&Img);
    Frame(P, Qt::black);
    P.setPen(Qt::white);
    P.drawPoint(7, 8);
    P.drawPoint(8, 8);
    P.setPen(QColor(160, 160, 160));
    for (const QPoint &Q : {QPoint(4, 6), QPoint(11, 10), QPoint(4, 10), QPoint(11, 6)})
        P.drawPoint(Q);
    return Img;
}

QImage CentredIcon()
{
    QImage Img = NewIcon();
    QPainter P(&Img);
    Frame(P, Qt::white);
    P.setPen(QColor(200, 0, 0));
    P.drawLine(8, 3, 8, 12);
    P.drawLine(2, 8, 13, 8);
    return Img;
}

QImage OwnToolsIcon()
{
    QImage Img = NewIcon();
    QPainter P(&Img);
    P.setPen(QPen(QColor(0, 128, 0), 1));
    P.setBrush(Qt::NoBrush);
    P.drawRect(2, 6, 7, 6);
    P.setPen(QPen(QColor(200, 120, 0), 2));
    P.drawLine(6, 3, 14, 11);
    return Img;
}

TImageList List(int32_t W, int32_t H, uint32_t Blend = 0x1FFFFFFF, uint32_t Bk = 0x1FFFFFFF)
{
    TImageList L;
    L.Width = W;
    L.Height = H;
    L.BlendColor = Blend;
    L.BkColor = Bk;
    return L;
}

constexpr uint32_t clDialog = 0xF0F0F0;

// The glyphs the build took from the icon theme, drawn centred into cells of
// the list's size; the table of the resource names list, position and icon.
void FillGlyphListsOf(std::initializer_list<std::pair<const char *, TImageList *>> Lists)
{
    // Without the table the lists stay as they are. Blank lines and those starting with "#" are
    // skipped.
    QFile F(QStringLiteral(":/glyphs/Glyphs.tsv"));
    if (!F.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    static const QRegularExpression Blanks(QStringLiteral("\\s+"));
    while (!F.atEnd()) {
        const QString Line = QString::fromUtf8(F.readLine()).trimmed();
        if (Line.isEmpty() || Line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList Field = Line.split(Blanks);
        bool Ok = false;
        // A row with fewer than three fields leaves Ok false and is dropped below, before Field[2]
        // is read.
        const int Pos = Field.size() >= 3 ? Field[1].toInt(&Ok) : -1;
        TImageList *L = nullptr;
        for (const auto &[Name, List] : Lists)
            if (Field[0] == QLatin1String(Name))
                L = List;
        // Rows for lists the caller did not ask for end here too. The upper limit keeps a wrong
        // number in the table from growing the list without bound.
        if (!L || !Ok || Pos < 0 || Pos >= 256)
            continue;
        QSvgRenderer Svg(QStringLiteral(":/glyphs/%1.svg").arg(Field[2]));
        QImage Img(L->Width, L->Height, QImage::Format_ARGB32);
        Img.fill(Qt::transparent);
        if (Svg.isValid()) {
            QSize S = Svg.defaultSize();
            // An icon that fits keeps its own size and is centred: 16 by 16 in a cell of 24 by 24
            // starts at 4, 4. One that is too large in either direction, or has no size, is drawn
            // over the whole cell.
            if (S.width() > L->Width || S.height() > L->Height || S.isEmpty())
                S = QSize(L->Width, L->Height);
            // The painter ends with this block, before the image is copied into the list. An
            // unreadable SVG leaves a transparent cell, so the position stays taken.
            QPainter P(&Img);
            Svg.render(&P, QRectF((L->Width - S.width()) / 2, (L->Height - S.height()) / 2, S.width(), S.height()));
        }
        // Rows may come in any order. Positions skipped so far get transparent images, which keeps
        // each index equal to the position in the table; a later row for the same position
        // replaces the earlier one.
        if (L->Images.size() <= size_t(Pos)) {
            QImage Empty(L->Width, L->Height, QImage::Format_ARGB32);
            Empty.fill(Qt::transparent);
            L->Images.resize(size_t(Pos) + 1, Empty);
        }
        L->Images[size_t(Pos)] = Img;
    }
}

void FillGlyphLists(TResourceModule &M)
{
    FillGlyphListsOf({
        {"ilOutlineGlyphList24", &M.ilOutlineGlyphList24},
        {"ilOutlineGlyphListWnd24", &M.ilOutlineGlyphListWnd24},
        {"GlyphListCfg24", &M.GlyphListCfg24},
    });
}

// The greyed, half transparent look of a glyph on a disabled button.
QImage Disabled(const QImage &Src)
{
    // In this format each pixel is a QRgb and its colours are not multiplied by alpha, so grey and
    // alpha can be set separately below.
    QImage Img = Src.convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < Img.height(); ++Y) {
        auto *Line = reinterpret_cast<QRgb *>(Img.scanLine(Y));
        for (int X = 0; X < Img.width(); ++X) {
            const int G = qGray(Line[X]);
            // Opaque pure red becomes grey 87 with alpha 127; fully transparent pixels stay
            // transparent.
            Line[X] = qRgba(G, G, G, qAlpha(Line[X]) / 2);
        }
    }
    return Img;
}

bool IsDelim(QChar C) { return C == QLatin1Char('\\') || C == QLatin1Char('/'); }

qsizetype FirstDelim(const QString &S)
{
    for (qsizetype I = 0; I < S.size(); ++I)
        if (IsDelim(S[I]))
            return I;
    return -1;
}

} // namespace

// Shortens a path to at most MaxL characters by dropping folders after the root. With MaxL 20,
// C:\Data\Images\Scans\file.mdt becomes C:\...\file.mdt; with 21 there is room for
// C:\...\Scans\file.mdt.
QString MakeDisplayPath(const QString &Path, int32_t MaxL)
{
    const qsizetype First = FirstDelim(Path);
    // A path that fits is returned whole. A limit under 6 or a path without delimiters allows no
    // sensible middle, so the text is simply cut.
    if (Path.size() <= MaxL || MaxL < 6 || First < 0)
        return Path.left(std::max(MaxL, 0));
    qsizetype Count = 0;
    // Counting starts at index 2 to pass over the two leading delimiters of a network path. With
    // fewer than two others there is no folder to leave out.
    for (qsizetype I = 2; I < Path.size(); ++I)
        Count += IsDelim(Path[I]) ? 1 : 0;
    if (Count < 2)
        return Path.left(MaxL);
    QString Rest = Path;
    QString Result;
    // Only two leading delimiters make a network path; a single one is the
    // root of the file system.
    if (Rest.size() >= 2 && IsDelim(Rest[0]) && IsDelim(Rest[1])) {
        Result = Rest.left(2);
        Rest = Rest.mid(2);
    }
    const qsizetype D = FirstDelim(Rest);
    // The delimiter of the path itself is used again, so paths with slashes and with backslashes
    // both keep their style.
    const QChar Sep = D >= 0 ? Rest[D] : QLatin1Char('\\');
    Result += Rest.left(D + 1) + QStringLiteral("...");
    // Drops at least one folder, then one more at a time until the rest fits or only the last name
    // is left. The added 1 is the separator put between the dots and the rest.
    do {
        Rest = Rest.mid(FirstDelim(Rest) + 1);
    } while (Result.size() + Rest.size() + 1 > MaxL && FirstDelim(Rest) >= 0);
    if (Result.size() + Rest.size() + 1 <= MaxL)
        return Result + Sep + Rest;
    // Even the last name alone is too long, so its end gives way to dots and the result has
    // exactly MaxL characters.
    return (Result + Sep + Rest).left(MaxL - 3) + QStringLiteral("...");
}

TFolderDialog::TFolderDialog(QObject *AOwner) : QObject(AOwner)
{
    FLabelCaption = LngTranslate(QStringLiteral("<$Current folder:$>"));
    FNewFolderCaption = LngTranslate(QStringLiteral("<$New folder$>"));
}

// Sets both captions again, replacing any given before. The button's caption goes through its
// setter, which also updates a button already on screen.
void TFolderDialog::Loaded()
{
    SetNewFolderCaption(LngTranslate(QStringLiteral("<$New folder$>")));
    FLabelCaption = LngTranslate(QStringLiteral("<$Current folder:$>"));
}

void TFolderDialog::SetSelectedFolder(const QString &Path)
{
    FSelectedFolder = Path;
    if (FDialogHandle) {
        // The dialog is set to the parent directory, so that the folder itself can be selected as
        // an entry in it.
        FDialogHandle->setDirectory(QFileInfo(Path).absolutePath());
        FDialogHandle->selectFile(Path);
        SelectionChanged(Path); // the status line shows the preselection too
    }
}

// The button is enabled only when the selection is a real folder and the caller allows it;
// visibility is separate. With no dialog open nothing happens here, and Execute applies the stored
// settings later.
void TFolderDialog::UpdateNewFolderButton()
{
    if (FNewFolderHandle) {
        FNewFolderHandle->setEnabled(FValidPath && FNewFolderEnabled);
        FNewFolderHandle->setVisible(FNewFolderVisible);
    }
}

void TFolderDialog::SetNewFolderVisible(bool Value)
{
    FNewFolderVisible = Value;
    UpdateNewFolderButton();
}

void TFolderDialog::SetNewFolderEnabled(bool Value)
{
    FNewFolderEnabled = Value;
    UpdateNewFolderButton();
}

void TFolderDialog::SetNewFolderWidth(int32_t Value) { FNewFolderWidth = Value > 0 ? Value : 100; }

void TFolderDialog::SetNewFolderCaption(const QString &Value)
{
    FNewFolderCaption = Value;
    if (FNewFolderHandle)
        FNewFolderHandle->setText(Value);
}

// Receives every change of selection, from the dialog's signals as well as from SetSelectedFolder.
// Anything that is not a directory empties the chosen folder, which also disables the button.
void TFolderDialog::SelectionChanged(const QString &Path)
{
    FSelectedFolder = QFileInfo(Path).isDir() ? QDir::cleanPath(Path) : QString();
    if ((FFlags & BrowseFlag(TBrowseInfoFlags::ShowPath)) && FStatusLabel) {
        const QString Shown = MakeDisplayPath(FSelectedFolder, 50);
        // The status line shows at most 50 characters of a folder, but the path as received when
        // it is no folder.
        FStatusLabel->setText(Shown.isEmpty() ? Path : Shown);
    }
    FValidPath = !FSelectedFolder.isEmpty();
    UpdateNewFolderButton();
    // Called last, so that the handler finds the folder, the label and the button already up to
    // date.
    if (FOnSelectionChanged)
        FOnSelectionChanged(this, FDialogHandle, FSelectedFolder);
}

void TFolderDialog::NewFolderClick()
{
    bool Ok = false;
    const QString Name = QInputDialog::getText(FDialogHandle, FNewFolderCaption, QString(),
                                               QLineEdit::Normal, QString(), &Ok);
    if (!Ok || Name.isEmpty())
        return;
    QString Path = FSelectedFolder;
    // Exactly one slash has to join the two parts. A name with a leading slash is still taken
    // below the selected folder, not from the root: /data and /scans give /data/scans.
    if (!Name.startsWith(QLatin1Char('/')) && !Path.endsWith(QLatin1Char('/')))
        Path += QLatin1Char('/');
    Path += Name;
    Path = QDir::cleanPath(Path);
    // Creates missing parents as well, so a name such as a/b makes both levels.
    if (!QDir().mkpath(Path))
        return; // nothing made: the selection stays
    // A cancel after this still leaves the new folder chosen.
    FFolder = Path;
    SetSelectedFolder(Path);
}

bool TFolderDialog::Execute()
{
    FSelectedFolder = FFolder;
    // The owner is the handle given, else the parent object if it is a widget, else the active
    // window.
    QWidget *Owner = FParentHandle;
    if (Owner == nullptr)
        Owner = qobject_cast<QWidget *>(parent());
    if (Owner == nullptr)
        Owner = QApplication::activeWindow();
    QFileDialog Dlg(Owner);
    // A native dialog would have no Qt layout to take the extra row below.
    Dlg.setOption(QFileDialog::DontUseNativeDialog);
    Dlg.setOption(QFileDialog::ShowDirsOnly);
    Dlg.setFileMode(QFileDialog::Directory);
    Dlg.setLabelText(QFileDialog::LookIn, FLabelCaption);
    FDialogHandle = &Dlg;
    // If the layout is not a grid, the dialog works without the button and the status line; both
    // pointers stay null and are tested wherever they are used.
    if (auto *Grid = qobject_cast<QGridLayout *>(Dlg.layout())) {
        const int Row = Grid->rowCount();
        auto *Btn = new QPushButton(FNewFolderCaption, &Dlg);
        Btn->setObjectName(QStringLiteral("NewFolderButton"));
        Btn->setAutoDefault(false);
        // The width is given for 96 dots per inch: 100 becomes 150 at 144.
        Btn->setFixedWidth(FNewFolderWidth * Dlg.logicalDpiX() / 96);
        connect(Btn, &QPushButton::clicked, this, [this] { NewFolderClick(); });
        FNewFolderHandle = Btn;
        Grid->addWidget(Btn, Row, 0);
        auto *Status = new QLabel(&Dlg);
        Status->setObjectName(QStringLiteral("FolderStatus"));
        FStatusLabel = Status;
        Grid->addWidget(Status, Row, 1, 1, -1);
    }
    connect(&Dlg, &QFileDialog::currentChanged, this, [this](const QString &P) { SelectionChanged(P); });
    connect(&Dlg, &QFileDialog::directoryEntered, this, [this](const QString &P) { SelectionChanged(P); });
    FValidPath = true;
    UpdateNewFolderButton();
    // Comes after the signals are connected and the label exists, so that the preselection shows
    // up in the status line.
    if (!FFolder.isEmpty() && QFileInfo(FFolder).isDir())
        SetSelectedFolder(FFolder);
    // Runs with the dialog handle set and the start folder selected, so the handler can still
    // choose another folder through SetSelectedFolder.
    if (FOnInitialized)
        FOnInitialized(this, &Dlg);
    const bool Chosen = Dlg.exec() == QDialog::Accepted && !Dlg.selectedFiles().isEmpty();
    if (Chosen) {
        FFolder = QDir::cleanPath(Dlg.selectedFiles().constFirst());
        FSelectedFolder = FFolder;
        Logger.AddLineToLog(QStringLiteral("FolderDlg: %s"), {FFolder}, LogLineType::Normal, 0);
    }
    // The dialog is a local object and takes its button and label with it. The pointers are
    // cleared so that later setter calls do not reach destroyed widgets.
    FDialogHandle = nullptr;
    FNewFolderHandle = nullptr;
    FStatusLabel = nullptr;
    return Chosen;
}

// Rebuilds the tail of the list: built-in glyphs first, then the user's. Cutting back to the
// built-in count makes repeated calls harmless: 40 built-in and 3 user glyphs give 43 every time.
void TResourceModule::ResetGlyphCfg()
{
    auto &Imgs = GlyphListCfg24.Images;
    if (Imgs.size() > size_t(FInitCfgImgNum))
        Imgs.resize(size_t(FInitCfgImgNum));
    if (CfgUserGlyphs != nullptr)
        Imgs.insert(Imgs.end(), CfgUserGlyphs->Images.begin(), CfgUserGlyphs->Images.end());
}

TResourceModule::TResourceModule(QObject *Owner) : QObject(Owner)
{
    DataModuleCreate();
}

TResourceModule::~TResourceModule()
{
    DataModuleDestroy();
    if (ResourceModule == this)
        ResourceModule = nullptr;
}

void TResourceModule::DataModuleCreate()
{
    FolderDialog = new TFolderDialog(this);
    SaveDialogVo = new TSaveDialogVo(this);
    OpenDialogVo = new TOpenDialogVo(this);
    GlyphList16 = List(16, 16);
    GlyphList20 = List(20, 20);
    GlyphList20.ShareImages = true;
    GlyphListCfg = List(16, 16);
    GlyphList29 = List(29, 29);
    GlyphListPeak = List(16, 16);
    ilBuffer = List(32, 25);
    ilBuffer100 = List(42, 25);
    GlyphList29Disabled = List(29, 29);
    ilOutlineGlyphList32 = List(32, 32, clWhite, clFuchsia);
    ilOutlineGlyphList24 = List(24, 24, clFuchsia, clDialog);
    GlyphListCfg24 = List(24, 24, 0x1FFFFFFF, clWhite);
    ilOutlineGlyphListWnd24 = List(24, 24, clFuchsia, clDialog);
    ilOutlineGlyphListDisabled24 = List(24, 24, clFuchsia, clDialog);
    FillGlyphLists(*this);
    // The greyed copies take the same order, so one index fits both lists. The glyphs must have
    // been loaded before this.
    for (const QImage &Img : ilOutlineGlyphList24.Images)
        ilOutlineGlyphListDisabled24.Images.push_back(Disabled(Img));
    ilBufferIconList24 = List(24, 24, clWhite, clFuchsia);
    // Has to be taken after loading and before the user's glyphs are appended, since ResetGlyphCfg
    // cuts the list back to this count.
    FInitCfgImgNum = int32_t(GlyphListCfg24.Images.size());
    if (CfgUserGlyphs == nullptr)
        CfgUserGlyphs = new TImageList(List(24, 24));
    ResetGlyphCfg();
    ilBufferIconsList16.Width = IconSize;
    ilBufferIconsList16.Height = IconSize;
    ilBufferIconsList16.BlendColor = 0xFFFFFF;
    // The order is the index by which the icons are found, so new ones belong at the end.
    ilBufferIconsList16.Images = {NoDataIcon(), ColourIcon(), MonoIcon(),
                                  FFTIcon(),    CentredIcon(), OwnToolsIcon()};
    // Scaling comes last, so that the greyed copies and the appended user glyphs are scaled along
    // with the rest.
    if (TScaleMonitor::CreateIfNeed(FScaleMonitor)) {
        for (TImageList *L : {&ilOutlineGlyphList24, &ilOutlineGlyphListDisabled24,
                              &ilOutlineGlyphListWnd24, &GlyphListCfg24, &GlyphList16,
                              &ilBufferIconsList16})
            TScaleMonitor::ScaleImageList(*L, 0);
    }
}

// The dialogs are children of the module but are deleted here, ahead of the base class; a deleted
// child leaves its parent, so none is deleted twice. The pointers are cleared, which makes a
// second call harmless.
void TResourceModule::DataModuleDestroy()
{
    delete FolderDialog;
    FolderDialog = nullptr;
    delete OpenDialogVo;
    OpenDialogVo = nullptr;
    delete SaveDialogVo;
    SaveDialogVo = nullptr;
    delete CfgUserGlyphs;
    CfgUserGlyphs = nullptr;
    delete FScaleMonitor;
    FScaleMonitor = nullptr;
}

TResourceModule *ResourceModuleNeeded()
{
    // The pointer is set only when the constructor has returned, so nothing run from that
    // constructor may call this function: it would start a second module.
    if (ResourceModule == nullptr)
        ResourceModule = new TResourceModule(nullptr);
    return ResourceModule;
}

void ResourceModuleDone()
{
    delete ResourceModule;
    ResourceModule = nullptr;
}

// Loads the rows of a single list. The caller sets the list's width and height beforehand, because
// they fix the size of the cells.
void GlyphListLoad(const char *ListName, TImageList &List) { FillGlyphListsOf({{ListName, &List}}); }

QIcon GlyphListIcon(const TImageList &List, int32_t Index)
{
    // An index out of range or an empty image gives an empty icon, so callers need no check of
    // their own.
    if (Index < 0 || size_t(Index) >= List.Images.size() || List.Images[size_t(Index)].isNull())
        return {};
    return QIcon(QPixmap::fromImage(List.Images[size_t(Index)]));
}

// Color is both the starting colour and the result, and stays untouched when the dialog is
// cancelled.
bool ResColorDialogExecute(uint32_t &Color)
{
    QColorDialog D(QColorOf(Color));
    D.setObjectName(QStringLiteral("ColorDialog"));
    D.setOption(QColorDialog::DontUseNativeDialog);
    if (D.exec() != QDialog::Accepted)
        return false;
    const QColor C = D.selectedColor();
    // Red goes into the lowest byte and blue into the third: red 255, green 128, blue 0 gives
    // 0x0080FF.
    Color = uint32_t(C.red()) | uint32_t(C.green()) << 8 | uint32_t(C.blue()) << 16;
    return true;
}
