// The tool-colour set and the colour buttons of image windows.
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/ImgWndRes_F_Impl.h"

#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/Resource_F.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

using namespace imgwndres;

// A square of one colour of the set, framed black when it is the colour in
// use. Its "Tag" property is its index in the set.
class TToolColorButton : public QWidget {
public:
    explicit TToolColorButton(QWidget *Parent) : QWidget(Parent) { setObjectName(QStringLiteral("ToolColorBtn")); }
    uint32_t Brush = 0;
    bool Framed = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter P(this);
        P.fillRect(rect(), palette().color(QPalette::Button));
        // Brush keeps red in its low byte, then green, then blue, so 0x0000FF paints pure red and
        // 0xFF0000 pure blue. The inset of 2 leaves a rim of button background in which the frame
        // is drawn.
        P.fillRect(rect().adjusted(2, 2, -2, -2), QColor(int(Brush & 0xFF), int(Brush >> 8 & 0xFF), int(Brush >> 16 & 0xFF)));
        if (Framed) {
            P.setPen(QPen(Qt::black, 2));
            P.drawRect(rect().adjusted(1, 1, -1, -1));
        }
    }
    void mouseReleaseEvent(QMouseEvent *E) override
    {
        // A release outside the square does nothing, so a press can be abandoned by dragging off
        // it. The codes passed on are 0 for left, 1 for right and 2 for other buttons.
        if (rect().contains(E->position().toPoint()))
            ToolColorBtnMouseUp(this, E->button() == Qt::RightButton  ? 1
                                      : E->button() == Qt::LeftButton ? 0
                                                                      : 2);
    }
};

namespace {

// The colour the image uses now for its current tool type: the colour for
// new tools while creating, else the active tool's; black without either.
uint32_t MarkedColor(PImgBuffer Buff, int32_t Index)
{
    int32_t Type = -1;
    if (!ImgIndexValid(Buff, Index) || !ImgToolGetCurrType(Buff, Index, Type) || Type < 0)
        return 0;
    int32_t Mode = 0, NT = -1, NS = -1;
    ImgGetToolMode(Buff, Index, Mode, NT, NS);
    if (Mode == tmCreateWait)
        return ImgGetToolTypeColor(Buff, Index, Type);
    int32_t T = -1;
    if (ImgToolFindActive(Buff, Index, Type, -1, T) && ImgToolIsValid(Buff, Index, T))
        return ImgToolGetDrawColor(Buff, Index, T);
    return 0;
}

// The images whose windows a buffer shows: the active one's in a
// single-window buffer, else every image's.
std::vector<int32_t> ShownImages(PImgBuffer Buff)
{
    std::vector<int32_t> R;
    // The active index is passed on unchecked; those who walk the list test each entry with
    // ImgIndexValid.
    if (ImgBuffIsSingleForm(Buff))
        R.push_back(ImgBuffGetActive(Buff));
    else
        for (int32_t K = 0; K < ImgBuffGetCount(Buff); ++K)
            R.push_back(K);
    return R;
}

} // namespace

bool ToolColorsDelete(int32_t Index)
{
    if (Index < 0 || Index >= int32_t(ToolColorList.size()))
        return false;
    // Later colours move down one place: deleting index 1 of five turns 2..4 into 1..3. Buttons
    // show and name the old places until they are rebuilt, so a successful delete must be followed
    // by ImgWndBuildToolColorButtonsAll.
    ToolColorList.erase(ToolColorList.begin() + Index);
    return true;
}

uint32_t ToolColorsGet(int32_t Index)
{
    return Index >= 0 && Index < int32_t(ToolColorList.size()) ? ToolColorList[size_t(Index)] : 0;
}

int32_t ToolColorsCount() { return int32_t(ToolColorList.size()); }

// Fits the window's button list to the set, then rewrites colour, frame and place of each button.
// Buttons are added and removed only at the end of the list, so the Tag of a kept button still
// equals its position.
void ImgWndBuildToolColorButtons(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!W || !ToolColorsVisible)
        return;
    auto &Btns = W->FToolColorBtnArr;
    const int32_t N = ToolColorsCount();
    while (int32_t(Btns.size()) < N) {
        auto *B = new TToolColorButton(W->pnlLeft);
        B->setProperty("Tag", int32_t(Btns.size()));
        B->show();
        Btns.push_back(B);
    }
    while (int32_t(Btns.size()) > N) {
        // Deleting a child widget also takes it off its parent, so pnlLeft does not delete it a
        // second time.
        delete Btns.back();
        Btns.pop_back();
    }
    const uint32_t Marked = MarkedColor(Buff, Index);
    const int32_t Side = W->btnAddToolColor->width();
    // bottom() is the last pixel row inside the button, hence the + 1. With an add button 20 wide
    // that ends at row 29, the squares start at 30, 50, 70 and so on.
    int32_t Top = W->btnAddToolColor->geometry().bottom() + 1;
    for (int32_t K = 0; K < N; ++K) {
        auto *B = static_cast<TToolColorButton *>(Btns[size_t(K)]);
        B->Brush = ToolColorsGet(K);
        B->Framed = B->Brush == Marked;
        B->setGeometry(W->btnAddToolColor->x(), Top, Side, Side);
        B->update();
        Top += Side;
    }
}

void ImgWndBuildToolColorButtonsAll()
{
    // Every window: a stale button elsewhere would delete another colour.
    for (PImgBuffer B : ImgBuffAll)
        for (int32_t K : ShownImages(B))
            ImgWndBuildToolColorButtons(B, K);
}

void ImgWndUpdateToolColorPanels()
{
    const PImgBuffer Buff = ImgCurrentBuffer();
    if (!Buff)
        return;
    const std::vector<int32_t> Images =
        ImgBuffIsSingleForm(Buff) ? std::vector<int32_t>{ImgCurrentIndex()} : ShownImages(Buff);
    for (int32_t K : Images) {
        TImgWnd *W = ImgIndexValid(Buff, K) ? ImgGetWnd(Buff, K) : nullptr;
        if (!W)
            continue;
        int32_t Type = -1;
        // An image without a current type counts as one that has colours, so its panel follows
        // ToolColorsVisible alone.
        const bool HasType = ImgToolGetCurrType(Buff, K, Type) && Type >= 0;
        const bool Show = ToolColorsVisible && !(HasType && ToolKindIs(Type, &TToolKind::NoColours));
        // isHidden() reports the panel's own flag, whereas isVisible() would also be false while
        // the window itself is not shown. Equality with Show means the panel is in the wrong
        // state; otherwise it is left alone.
        if (W->pnlLeft->isHidden() == Show)
            W->pnlLeft->setVisible(Show);
    }
}

void ToolColorBtnMouseUp(QWidget *Button, int32_t MouseButton)
{
    const int32_t Tag = Button->property("Tag").toInt();
    if (MouseButton == 1) {
        QMenu *M = ImgWndResFormGet()->pmToolColor;
        // One menu serves all buttons, so the index of the pressed one is written into its items
        // first. popup() returns at once, and the Delete handler reads the index later through
        // TagOf.
        for (QAction *A : M->actions())
            A->setData(Tag);
        M->popup(QCursor::pos());
        return;
    }
    if (MouseButton != 0)
        return;
    const PImgBuffer Buff = ImgCurrentBuffer();
    if (!Buff)
        return;
    const int32_t Img = ImgBuffGetActive(Buff);
    int32_t Type = -1;
    if (!ImgIndexValid(Buff, Img) || !ImgToolGetCurrType(Buff, Img, Type) || Type < 0)
        return;
    const uint32_t Col = static_cast<TToolColorButton *>(Button)->Brush;
    int32_t Mode = 0, NT = -1, NS = -1;
    ImgGetToolMode(Buff, Img, Mode, NT, NS);
    // While a tool is being created the colour goes to the tool type, and the buttons are rebuilt
    // to move the frame. Otherwise only the active tool is recoloured and a render event is
    // posted.
    if (Mode == tmCreateWait) {
        ImgSetToolTypeColor(Buff, Img, Type, Col);
        ImgWndBuildToolColorButtons(Buff, Img);
    } else if (int32_t T = -1; ImgToolFindActive(Buff, Img, Type, -1, T) && ImgToolIsValid(Buff, Img, T)) {
        ImgToolSetColor(Buff, Img, T, Col);
        EvtPostWnd(Buff, EvtWndRender, Img);
    }
}

void ImgWndAddToolColor(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    // The dialog starts from the active tool's colour, else from the colour of the current type,
    // else from black.
    int32_t Type = -1, T = -1;
    ImgToolGetCurrType(Buff, Index, Type);
    uint32_t Col = 0;
    if (Type >= 0 && ImgToolFindActive(Buff, Index, Type, -1, T) && ImgToolIsValid(Buff, Index, T))
        Col = ImgToolGetDrawColor(Buff, Index, T);
    else if (Type >= 0)
        Col = ImgGetToolTypeColor(Buff, Index, Type);
    // Col is both the starting colour and the chosen one. The windows are rebuilt only when the
    // dialog was accepted and the set took the colour.
    if (ResColorDialogExecute(Col) && ToolColorsAdd(Col, true))
        ImgWndBuildToolColorButtonsAll();
}

void TImgWndResForm::BuildColorMenu()
{
    TResBuilder R{*this};
    pmToolColor = R.Build(QStringLiteral("pmToolColor"), {{"Delete3", "Delete"}}, -1);
    OnClick(*this, "Delete3", [](QAction *A) {
        // The tag is the index ToolColorBtnMouseUp stored when it opened the menu, not a fixed tag
        // from the table.
        if (ToolColorsDelete(TagOf(A)))
            ImgWndBuildToolColorButtonsAll();
    });
}
