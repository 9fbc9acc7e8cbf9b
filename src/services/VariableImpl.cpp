/*
 * Supplies what the property grid's row classes share: reporting value changes to a client and
 * running an optional push button. StoreValue in the header calls BeforeValueChange and
 * AfterValueChange, which pass the row on through Self. AddButton has to come first, as showing,
 * hiding or changing the button does nothing before it exists. FButtonVis records whether the
 * button is wanted, apart from whether it is showing now, and DrawButton brings the two together.
 */
#include "services/VariableImpl.h"

#include "services/StrGrid_L.h"

#include <QtCore/QEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

namespace {

// Gives the button the keyboard focus when the mouse enters it. A child of
// the button, so it needs nothing of the row.
class TFocusOnEnter : public QObject {
public:
    explicit TFocusOnEnter(QWidget *Button) : QObject(Button) { Button->installEventFilter(this); }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Enter)
            static_cast<QWidget *>(Watched)->setFocus(Qt::MouseFocusReason);
        // False lets the button handle the event as well.
        return false;
    }
};

} // namespace

TVariable::TVariable(const QString &varName, const QString &varIdent) : FName(varName), FIdent(varIdent) {}

TVariable::~TVariable()
{
    // The grid owns the button, which can outlive the row; a later click must not run a handler
    // that may refer to the row.
    QObject::disconnect(FButtonClick);
}

QString TVariable::ToString()
{
    throw EAbstractError();
}

QString TVariable::ToDisplayStr()
{
    throw EAbstractError();
}

void TVariable::ShowEditor(QTableWidget *, int32_t, int32_t)
{
    throw EAbstractError();
}

void TVariable::HideEditor()
{
    throw EAbstractError();
}

void TVariable::DrawValue(QTableWidget *, int32_t, int32_t, QPainter *)
{
    throw EAbstractError();
}

void TVariable::PropKeyPress(QChar)
{
    throw EAbstractError();
}

void TVariable::PropMouseDown(int32_t, int32_t)
{
    throw EAbstractError();
}

void TVariable::ChangeFieldName(const QString &)
{
    throw EAbstractError();
}

PVariable TVariable::Self()
{
    if (std::shared_ptr<TVariable> P = weak_from_this().lock())
        return P;
    // The aliasing constructor with an empty owner gives a pointer with a use count of 0: it is
    // not null, yet does not keep the row alive, so a client must not hold it beyond the row's
    // life.
    return PVariable(PVariable(), this);
}

void TVariable::InitEvents(const std::shared_ptr<IOnValueChange> &pOnValueChange)
{
    FOnValueChange = pOnValueChange;
}

void TVariable::BeforeValueChange()
{
    if (FOnValueChange)
        FOnValueChange->BeforeValueChange(Self());
}

void TVariable::AfterValueChange()
{
    if (FOnValueChange)
        FOnValueChange->AfterValueChange(Self());
}

void TVariable::AddButton(QTableWidget *sgVarEditor, const QString &Caption, const TNotifyEvent &OnClickEvent,
                          int32_t Width)
{
    if (!FButton) {
        if (sgVarEditor == nullptr)
            return;
        auto *B = new QPushButton(sgVarEditor);
        // Owned by the grid: the button goes with the grid even though it
        // stands on the grid's parent.
        QObject::connect(sgVarEditor, &QObject::destroyed, B, [B] { delete B; });
        new TFocusOnEnter(B);
        if (Width != -1)
            B->resize(Width, B->height());
        FButton = B;
        GridAttachControlToCell(B, sgVarEditor, 1, 1);
    }
    FButton->setText(Caption);
    // Dropping the old connection keeps a repeated AddButton from running two handlers per click;
    // an empty OnClickEvent leaves the button without one.
    QObject::disconnect(FButtonClick);
    FButtonClick = {};
    if (OnClickEvent) {
        QPushButton *B = FButton;
        FButtonClick = QObject::connect(B, &QPushButton::clicked, B, [B, OnClickEvent] { OnClickEvent(B); });
    }
}

void TVariable::DrawButton(QTableWidget *sgVarEditor, int32_t ARow)
{
    if (!FButton || sgVarEditor == nullptr)
        return;
    const QRect Cell = GridCellRect(sgVarEditor, 1, ARow);
    if (Cell.isEmpty()) {
        FButton->hide();
        return;
    }
    // The button stands on the grid's parent: the cell's top is taken there.
    const int32_t Top = GridCellRectInHost(sgVarEditor, 1, ARow).top();
    // Only the vertical position follows the row; x stays as it was.
    FButton->move(FButton->x(), Top + 1);
    FButton->setVisible(FButtonVis);
}

void TVariable::ShowButton()
{
    // A button that is masked but still wanted is left alone here; the next DrawButton shows it.
    if (FButton && !FButtonVis) {
        FButtonVis = true;
        FButton->show();
    }
}

void TVariable::MaskButton()
{
    if (FButton)
        FButton->hide();
}

void TVariable::HideButton()
{
    if (FButton) {
        FButtonVis = false;
        FButton->hide();
    }
}

void TVariable::SetButtonTag(intptr_t nTag)
{
    // A tag set before AddButton is dropped, not kept for later.
    if (FButton)
        FButton->setProperty("Tag", QVariant::fromValue<qint64>(nTag));
}

QPushButton *TVariable::Button() const
{
    return FButton;
}

void TVariable::SetButtonEnabled(bool bEnabled)
{
    if (FButton)
        FButton->setEnabled(bEnabled);
}
