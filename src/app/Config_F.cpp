/*
 * Builds and runs the sliding configuration panel, whose buttons work on the active configuration,
 * the record at CfgActInd. A button or edit signal changes that record or the list of
 * configurations, after which the combo box or the icon label is refreshed. The panel's height is
 * its state: it unfolds to CfgPanelFullHeight and grows further by the height of the icon chooser
 * while that is docked. The chooser is a separate form held in a global pointer, moved into
 * pnlSelectIcon to dock and made a top-level window again to undock. Moves of the panel are undone
 * unless they come through PlaceAt.
 */
#include "app/Config_F.h"

#include "app/Config_U.h"
#include "app/Main_F.h"
#include "app/SelectIcon_F.h"
#include "app/Settings_U.h"
#include "core/Config_H.h"
#include "core/Events_H.h"
#include "core/Service_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/Resource_F.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"
#include "platform/Messages.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

QPointer<TConfigForm> ConfigForm;
QPointer<TSelectIconForm> SelectIconForm;

TConfigForm *ConfigFormNeeded()
{
    // The QPointer turns null when the form is destroyed, so a later call builds a new panel
    // instead of returning a dangling pointer.
    if (!ConfigForm)
        ConfigForm = new TConfigForm();
    return ConfigForm;
}

namespace {
QString CfgTr(const char *Text) { return LngTranslate(QString::fromUtf8(Text)); }

QToolButton *Speed(QWidget *P, const char *Name, const char *Hint, int X)
{
    auto *B = new QToolButton(P);
    B->setObjectName(QString::fromLatin1(Name));
    B->setToolTip(QString::fromUtf8(Hint));
    B->setGeometry(X, 28, 28, 28);
    return B;
}
} // namespace

TConfigForm::TConfigForm(QWidget *Parent) : TSliderForm(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowTitle(QStringLiteral("Configuration"));
    setProperty("Hint", QStringLiteral("not restore"));
    setProperty("NotInWindowList", true);
    resize(240, 124);
    btnHide = new QPushButton(QStringLiteral("\u25B2"), this);
    btnHide->setObjectName(QStringLiteral("btnHide"));
    btnHide->setToolTip(QStringLiteral("Hide"));
    btnHide->setGeometry(2, 2, 236, 22);
    btnNew = Speed(this, "btnNew", "Add new configuration", 4);
    btnDeleteCfg = Speed(this, "btnDeleteCfg", "Delete configuration", 34);
    btnSetCfg = Speed(this, "btnSetCfg", "Store configuration", 64);
    btnSaveDropDown = Speed(this, "btnSaveDropDown", "", 92);
    btnSaveDropDown->setText(QStringLiteral("\u25BC"));
    btnSaveDropDown->resize(14, 28);
    btnSettings = Speed(this, "btnSettings", "Show settings", 110);
    imgCfgIcon = new QLabel(this);
    imgCfgIcon->setObjectName(QStringLiteral("imgCfgIcon"));
    imgCfgIcon->setGeometry(6, 66, 24, 24);
    edNameCfg = new QLineEdit(this);
    edNameCfg->setObjectName(QStringLiteral("edNameCfg"));
    edNameCfg->setToolTip(QStringLiteral("Name of configuration"));
    edNameCfg->setGeometry(36, 64, 198, 26);
    pnlSelectIcon = new QWidget(this);
    pnlSelectIcon->setObjectName(QStringLiteral("pnlSelectIcon"));
    pnlSelectIcon->hide();
    pmSave = new QMenu(this);
    pmSave->setObjectName(QStringLiteral("pmSave"));
    QAction *Save = pmSave->addAction(QStringLiteral("Save"));
    Save->setObjectName(QStringLiteral("mniSave"));
    pmSave->setDefaultAction(Save);
    QAction *AsDefault = pmSave->addAction(QStringLiteral("as Default"));
    AsDefault->setObjectName(QStringLiteral("mniDefault"));

    connect(btnHide, &QPushButton::clicked, this, [this] { CollapsDown(-1, 500); });
    connect(btnNew, &QToolButton::clicked, this, [this] { btnNewClick(); });
    connect(btnDeleteCfg, &QToolButton::clicked, this, [this] { btnDeleteCfgClick(); });
    connect(btnSetCfg, &QToolButton::clicked, this, [this] { CfgPanelStore(false); });
    connect(btnSaveDropDown, &QToolButton::clicked, this, [this] { btnSaveDropDownClick(); });
    connect(Save, &QAction::triggered, this, [this] { CfgPanelStore(false); });
    connect(AsDefault, &QAction::triggered, this, [this] { CfgPanelStore(true); });
    connect(btnSettings, &QToolButton::clicked, this, [this] { CfgPanelToggleIconChooser(); });
    // Enter and leaving the edit both take the name.
    connect(edNameCfg, &QLineEdit::editingFinished, this, [this] { CfgPanelTakeName(); });

    // Taken before the panel first slides, so it holds the 124 set by resize above. Reading
    // height() later could catch the panel half folded or with the chooser docked.
    CfgPanelFullHeight = height();
    const TImageList &Glyphs = ResourceModuleNeeded()->ilOutlineGlyphList24;
    SvcSetButtonGlyph(btnNew, &Glyphs, GlyphCfgAdd);
    SvcSetButtonGlyph(btnDeleteCfg, &Glyphs, GlyphCfgDelete);
    SvcSetButtonGlyph(btnSetCfg, &Glyphs, GlyphCfgStore);
    SvcSetButtonGlyph(btnSettings, &Glyphs, GlyphSettingsShow);
    WndRegisterForm(this, QString::fromLatin1(ConfigFormGUID));
    // Comes after the buttons, the edit and the menu exist, so that their texts are there to be
    // translated.
    LngTranslateControl(this);
}

// Records the new pin before moving and raises the flag so that moveEvent lets the move through.
// The earlier flag value is put back rather than cleared, which keeps the permission of an outer
// caller that had already set it.
void TConfigForm::PlaceAt(const QPoint &TopLeft)
{
    FPinned = TopLeft;
    FPlaced = true;
    const bool Was = FUpdateFormPosition;
    FUpdateFormPosition = true;
    move(TopLeft);
    FUpdateFormPosition = Was;
}

void TConfigForm::moveEvent(QMoveEvent *Event)
{
    TSliderForm::moveEvent(Event);
    // The panel stays where the main window put it.
    if (!FUpdateFormPosition && FPlaced && pos() != FPinned) {
        // This move raises another move event; the flag keeps that nested call from correcting the
        // position again.
        FUpdateFormPosition = true;
        move(FPinned);
        FUpdateFormPosition = false;
    }
}

// Pass the active index: the name is read from iCfg, but the icon shown here and later renames and
// stores use the active configuration.
void TConfigForm::ShowConfigForm(int32_t iCfg)
{
    FCfgIndex = iCfg;
    if (const tConfigProg *C = CfgGet(iCfg))
        edNameCfg->setText(C->NameConfig);
    CfgPanelShowIcon();
    raise();
    ExpandDown(10, CfgPanelFullHeight, 1000);
}

void TConfigForm::CfgPanelShowIcon()
{
    const tConfigProg *C = CfgActive();
    const TImageList &L = ResourceModuleNeeded()->GlyphListCfg24;
    const int32_t I = C ? C->nIconInd : 0;
    // The sign is tested before the cast, since -1 as size_t would be a huge index. An index
    // outside the list clears the label, while no active configuration at all shows image 0.
    if (I >= 0 && size_t(I) < L.Images.size())
        imgCfgIcon->setPixmap(QPixmap::fromImage(L.Images[size_t(I)]));
    else
        imgCfgIcon->clear();
    if (auto *Box = qobject_cast<QWidget *>(CfgComboBox.data()))
        Box->update();
}

void TConfigForm::CfgPanelTakeName()
{
    tConfigProg *C = CfgActive();
    if (!C || size_t(CfgActInd) >= CfgNames.size())
        return;
    QString Name = edNameCfg->text();
    // An emptied edit falls back to a numbered name: with CfgActInd 2 it is the translated prefix
    // followed by 3. The name then goes to both the record and CfgNames, which have to stay equal
    // because the file gets the one and the list shows the other.
    if (Name.isEmpty())
        Name = CfgTr("<$Config.$>") + QString::number(CfgActInd + 1);
    C->NameConfig = Name;
    CfgNames[size_t(CfgActInd)] = Name;
    CfgFillBox();
}

void TConfigForm::CfgPanelStore(bool AsDefault)
{
    // A click on a tool button does not take the focus from the edit, so editingFinished may not
    // have fired yet. Taking the name here makes sure that the typed text is what gets stored.
    CfgPanelTakeName();
    CollapsDown(-1, -1);
    // "as Default" stores into the defaults folder only in the service view.
    CfgStoreActive(true, AsDefault && ProgServiceView);
    ToolPropsWatcher.reset();
    SettingsWatchToolProps();
}

void TConfigForm::btnSaveDropDownClick()
{
    pmSave->popup(btnSetCfg->mapToGlobal(QPoint(0, btnSetCfg->height())));
}

void TConfigForm::btnNewClick()
{
    CfgAddNew();
    CfgFillBox();
    CollapsDown(-1, -1);
}

void TConfigForm::btnDeleteCfgClick()
{
    if (CfgCountDefined() <= 1) {
        MsgInformation({CfgTr("<$Last configuration can not be deleted.$>")});
        return;
    }
    if (!MsgConfirm({CfgTr("<$Are you sure to delete active configuration?$>")}))
        return;
    const int32_t Deleted = CfgActInd;
    CfgDelete(Deleted);
    int32_t Next = -1;
    // Chooses the neighbour to activate. If the deleted slot was the last one, say slot 2 with
    // CfgCount 3, the search goes backwards first; otherwise it goes forwards first. The other
    // direction is the fallback, and -1 from both leaves the selection alone.
    if (CfgCount == Deleted + 1) {
        Next = CfgPrevDefined(Deleted);
        if (Next < 0)
            Next = CfgNextDefined(Deleted);
    } else {
        Next = CfgNextDefined(Deleted);
        if (Next < 0)
            Next = CfgPrevDefined(Deleted);
    }
    if (Next < 0)
        return;
    CfgActInd = Next;
    CfgFillBox();
    CfgSelect(Next);
    CfgReapplyActive();
}

// Docks or undocks the chooser and switches the settings button, but leaves the panel's height to
// the caller. SelectIconForm must exist before docking; undocking copes without it.
void TConfigForm::CfgPanelSetIconChooser(bool Show)
{
    TResourceModule *R = ResourceModuleNeeded();
    if (Show) {
        pnlSelectIcon->show();
        // Changing the parent hides a widget in Qt, so the caller has to show the chooser again
        // once it is docked.
        SelectIconForm->setParent(pnlSelectIcon, Qt::Widget);
        SvcSetButtonGlyph(btnSettings, &R->ilOutlineGlyphList24, GlyphSettingsHide);
        btnSettings->setToolTip(CfgTr("<$Hide settings$>"));
    } else {
        if (SelectIconForm) {
            SelectIconForm->hide();
            // Without a parent the chooser is no longer destroyed together with the panel and can
            // be docked again later.
            SelectIconForm->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
        }
        pnlSelectIcon->hide();
        SvcSetButtonGlyph(btnSettings, &R->ilOutlineGlyphList24, GlyphSettingsShow);
        btnSettings->setToolTip(CfgTr("<$Show settings$>"));
    }
}

void TConfigForm::CfgPanelToggleIconChooser()
{
    if (!SelectIconForm) {
        SelectIconForm = new TSelectIconForm();
        SelectIconForm->setProperty("NotInWindowList", true);
        LngTranslateControl(SelectIconForm);
    }
    TSelectIconForm *F = SelectIconForm;
    if (F->isVisible() && F->parentWidget() == pnlSelectIcon) {
        // Closing takes off exactly what opening added: with a chooser 200 high the panel grows
        // from 124 to 324 and returns to 124. CfgPanelShowIcon then replaces a previewed icon that
        // was not confirmed with the stored one.
        CollapsDown(height() - F->height(), 500);
        CfgPanelSetIconChooser(false);
        CfgPanelShowIcon();
        return;
    }
    F->FOnOkClose = [this](QObject *) { CfgPanelApplyIcon(); };
    F->FOnImageSelect = [this] { CfgPanelPreviewIcon(); };
    CfgPanelSetIconChooser(true);
    if (const tConfigProg *C = CfgActive())
        F->IconChooserSetIndex(C->nIconInd);
    F->resize(width(), F->height());
    // The host starts right below the normal height, so it stays outside the panel's visible area
    // until ExpandDown uncovers it.
    pnlSelectIcon->setGeometry(0, CfgPanelFullHeight, width(), F->height());
    F->move(0, 0);
    F->show();
    ExpandDown(height(), height() + F->height(), 1000);
}

// The confirmed choice is written to the record here; CfgPanelPreviewIcon changes nothing but the
// label. Storing to a file remains a separate step.
void TConfigForm::CfgPanelApplyIcon()
{
    TSelectIconForm *F = SelectIconForm;
    if (!F)
        return;
    if (tConfigProg *C = CfgActive())
        C->nIconInd = F->FImageIndex;
    CollapsDown(height() - F->height(), 500);
    CfgPanelSetIconChooser(false);
    CfgPanelShowIcon();
    if (MainForm)
        MainForm->activateWindow();
}

void TConfigForm::CfgPanelPreviewIcon()
{
    const TImageList &L = ResourceModuleNeeded()->GlyphListCfg24;
    if (SelectIconForm && SelectIconForm->FImageIndex >= 0 && size_t(SelectIconForm->FImageIndex) < L.Images.size())
        imgCfgIcon->setPixmap(QPixmap::fromImage(L.Images[size_t(SelectIconForm->FImageIndex)]));
}

void TConfigForm::showEvent(QShowEvent *Event)
{
    TSliderForm::showEvent(Event);
    if (const tConfigProg *C = CfgActive())
        edNameCfg->setText(C->NameConfig);
    CfgPanelShowIcon();
}

void TConfigForm::hideEvent(QHideEvent *Event)
{
    TSliderForm::hideEvent(Event);
    if (!SelectIconForm)
        return;
    // Asks isHidden because isVisible is already false for a child of a hidden panel. isHidden
    // tells whether the host itself was hidden, which is the mark of an undocked chooser.
    if (SelectIconForm->parentWidget() == pnlSelectIcon && !pnlSelectIcon->isHidden()) {
        // The panel is no longer on screen, so it shrinks at once instead of sliding. The floor of
        // 10 is also the height from which ShowConfigForm unfolds.
        resize(width(), std::max(10, height() - SelectIconForm->height()));
        CfgPanelSetIconChooser(false);
    }
    SelectIconForm->hide();
}

bool TConfigForm::event(QEvent *Event)
{
    if (PlatIsMessage(Event, MainMsgBroadcast)) {
        // The drop-down with "as Default" follows the service view, matching CfgPanelStore, which
        // ignores AsDefault outside it. Broadcasts with another WParam are consumed without
        // effect.
        if (static_cast<TWndMessageEvent *>(Event)->WParam() == 10)
            btnSaveDropDown->setVisible(ProgServiceView);
        return true;
    }
    return TSliderForm::event(Event);
}

void TConfigForm::paintEvent(QPaintEvent *Event)
{
    TSliderForm::paintEvent(Event);
    // The frame goes over the base painting, and the white top and left edges go over the frame,
    // so this order matters.
    PanelPaintFrame(this);
    QPainter P(this);
    P.setPen(Qt::white);
    P.drawLine(0, 0, width() - 1, 0);
    P.drawLine(1, 0, 1, height() - 1);
}
