#pragma once
// The "Graph buffer" window: the list of the graph buffer's spectra with a
// preview of the active one, its commands, rename box, colour dialog, drags
// out as text and spectrum files dropped in.
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <memory>

class QAction;
class QColorDialog;
class QFrame;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolBar;
class TDropTarget;

inline constexpr const char *SpcBuffWndGUID = "{9C4E2B71-5A0D-4F3E-8E61-2D7B0C9A4F15}";

class TSpcBuffWnd : public QWidget {
    Q_OBJECT
public:
    explicit TSpcBuffWnd(QWidget *Parent = nullptr);
    ~TSpcBuffWnd() override;

    QToolBar *tlbSpc = nullptr;
    QAction *btnOpenSpc = nullptr, *btnSaveSpc = nullptr, *btnDeleteSpc = nullptr, *btnLock = nullptr,
            *btnRenameSpc = nullptr, *btnCheck = nullptr;
    QFrame *pnlSpcPreview = nullptr;
    QWidget *pbSpcPreview = nullptr;
    QListWidget *lstSpcList = nullptr;
    QLineEdit *edtRename = nullptr;
    QColorDialog *dlgColorSpc = nullptr;
    QMenu *pmSpcMenu = nullptr, *pmSaveSelSpc = nullptr, *pmDeleteMenu = nullptr;

    int FPrevItemIndex = 0;
    bool bRenameSpc = false;
    // The spectrum a rename began on, so that a commit after the list moved
    // still names it.
    QByteArray FRenameGUID;

    // The item rectangle's drawing (list canvas, item rectangle, index).
    void SpcBuffDrawItem(QPainter &P, const QRect &R, int Index) const;
    void SpcBuffDrawPreview();
    void SpcBuffBeginRename();
    void SpcBuffEndRename();
    void SpcBuffChooseColor(int Index);
    // Opens every file into the graph buffer in the list's order.
    void SpcBuffOpenFiles(const QStringList &Files);
    // Glyph 0 unchecked, 1 checked.
    QImage CheckGlyph(bool Checked) const;
    int ItemHeight() const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *E) override;
    void hideEvent(QHideEvent *E) override;

private:
    void MakeMenus();
    void ListMouseDown(QMouseEvent *E);
    void StartDrag();
    std::unique_ptr<TDropTarget> FDropSpc;
    QPoint FPressPos;
    bool FDragArmed = false, FDragStarted = false;
};

extern QPointer<TSpcBuffWnd> SpcBuffWnd;
// Makes the window once (the graph buffer with it) and returns it.
TSpcBuffWnd *SpcBuffWndCreate();
