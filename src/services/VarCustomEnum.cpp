#include "services/VarCustomEnum.h"

#include "services/ServiceFunctions.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QTableWidget>

void TVarComboEditor::showPopup()
{
    if (OnPopup)
        OnPopup(true);
    QComboBox::showPopup();
}

void TVarComboEditor::hidePopup()
{
    QComboBox::hidePopup();
    if (OnPopup)
        OnPopup(false);
    // An item picked in the list becomes the box's choice only after the
    // list has closed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (OnCommit && !isHidden())
                OnCommit();
        },
        Qt::QueuedConnection);
}

void TVarComboEditor::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Escape && OnCancel) {
        OnCancel();
        return;
    }
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && OnCommit) {
        OnCommit();
        return;
    }
    QComboBox::keyPressEvent(Event);
}

void ComboEditorFree(QPointer<TVarComboEditor> &Ed)
{
    if (!Ed)
        return;
    TVarComboEditor *E = Ed;
    Ed = nullptr;
    E->OnCommit = nullptr;
    E->OnCancel = nullptr;
    E->OnPopup = nullptr;
    E->hide();
    E->deleteLater();
}

TVarCustEnum::TVarCustEnum(const QString &varName, const QString &varIdent, int32_t varInd,
                           const QStringList &varVal)
    : TVariable(varName, varIdent), FValues(varVal)
{
    FIndex = static_cast<int32_t>(FValues.size()) - 1;
    SetVariableVal(varInd);
}

TVarCustEnum::~TVarCustEnum()
{
    ComboEditorFree(FEd);
}

QString TVarCustEnum::GetVariableVal() const
{
    // The index is checked: a list replaced under it selects nothing.
    if (FIndex < 0 || FIndex >= FValues.size())
        return QString();
    return FValues[FIndex];
}

int32_t TVarCustEnum::GetIndexOf(const QString &Value) const
{
    const QString Key = Value.trimmed().toUpper();
    for (qsizetype i = 0; i < FValues.size(); ++i)
        if (FValues[i].trimmed().toUpper() == Key)
            return static_cast<int32_t>(i);
    return -1;
}

void TVarCustEnum::SetVariableVal(const QString &strVal)
{
    SetVariableVal(GetIndexOf(strVal));
}

void TVarCustEnum::SetVariableVal(int32_t ind)
{
    if (ind == FIndex)
        return;
    const std::shared_ptr<TVariable> Keep = weak_from_this().lock();
    BeforeValueChange();
    if (ind >= -1 && ind < FValues.size()) {
        FIndex = ind;
        if (FEd && FEd->currentIndex() != ind) {
            const QSignalBlocker Quiet(FEd.data());
            FEd->setCurrentIndex(ind);
        }
    }
    AfterValueChange();
}

void TVarCustEnum::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    if (sgVarEditor == nullptr)
        return;
    FPropEd = sgVarEditor;
    HideEditor();
    FEd = new TVarComboEditor();
    FStartIndex = FIndex;
    FEd->OnCommit = [this] { Commit(); };
    FEd->OnCancel = [this] { Cancel(); };
    PlaceComboInCell(FEd, sgVarEditor, ACol, ARow);
    FEd->addItems(FValues);
    FEd->setCurrentIndex(FIndex >= 0 && FIndex < FValues.size() ? FIndex : -1);
}

void TVarCustEnum::HideEditor()
{
    if (FEd && !FEd->isHidden())
        Commit();
    ComboEditorFree(FEd);
}

void TVarCustEnum::Commit()
{
    if (!FEd)
        return;
    FEd->hide();
    const QPointer<QTableWidget> Grid = FPropEd;
    SetVariableVal(FEd->currentIndex());
    GridFocusBack(Grid);
}

void TVarCustEnum::Cancel()
{
    if (!FEd)
        return;
    FEd->hide();
    {
        const QSignalBlocker Quiet(FEd.data());
        FEd->setCurrentIndex(FStartIndex);
    }
    FIndex = FStartIndex;
    GridFocusBack(FPropEd);
}
