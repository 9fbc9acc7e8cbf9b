#pragma once
// How a form looks to its user: buttons of tool bars show a picture and
// explain themselves in a hint, and no text of a form is cut.
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace testutil {

// Some pixel of the picture can be seen.
inline bool ImageShowsSomething(const QImage &Img)
{
    const QImage A = Img.convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X)
            if (qAlpha(A.pixel(X, Y)) > 0)
                return true;
    return false;
}

inline ::testing::AssertionResult HasGlyphAndHint(const QAbstractButton *B)
{
    if (!B)
        return ::testing::AssertionFailure() << "no button";
    const QString Name = B->objectName();
    if (B->icon().isNull() || !ImageShowsSomething(B->icon().pixmap(B->iconSize()).toImage()))
        return ::testing::AssertionFailure() << Name.toStdString() << " has no picture";
    if (B->toolTip().isEmpty())
        return ::testing::AssertionFailure() << Name.toStdString() << " has no hint";
    if (const auto *T = qobject_cast<const QToolButton *>(B); T && T->toolButtonStyle() != Qt::ToolButtonIconOnly)
        return ::testing::AssertionFailure() << Name.toStdString() << " shows its caption";
    return ::testing::AssertionSuccess();
}

// Every button and label of Form that is shown has room for its whole text
// (the width its font needs, as the widget's own size hint says), and a
// wrapped label the height of all its lines; labels' rectangles do not
// overlap one another.
inline ::testing::AssertionResult TextsFit(const QWidget *Form)
{
    QStringList Cut;
    auto Shown = [Form](const QWidget *W) { return W->isVisibleTo(Form) && W->width() > 0; };
    for (const QAbstractButton *B : Form->findChildren<QAbstractButton *>())
        if (Shown(B) && !B->text().isEmpty() && B->width() < B->sizeHint().width())
            Cut << QStringLiteral("button \"%1\" %2 < %3").arg(B->text()).arg(B->width()).arg(B->sizeHint().width());
    QList<const QLabel *> Labels;
    for (const QLabel *L : Form->findChildren<QLabel *>()) {
        if (!Shown(L) || L->text().isEmpty())
            continue;
        Labels << L;
        // A single line needs the height of its ink, a wrapped text all its lines.
        const int Ink = L->fontMetrics().tightBoundingRect(L->text()).height();
        if (L->wordWrap() ? L->height() < L->heightForWidth(L->width())
                          : L->width() < L->sizeHint().width() || L->height() < Ink)
            Cut << QStringLiteral("label \"%1\" %2 x %3 needs %4 x %5")
                       .arg(L->text())
                       .arg(L->width())
                       .arg(L->height())
                       .arg(L->sizeHint().width())
                       .arg(L->wordWrap() ? L->heightForWidth(L->width()) : Ink);
    }
    for (qsizetype I = 0; I < Labels.size(); ++I)
        for (qsizetype J = I + 1; J < Labels.size(); ++J) {
            if (Labels[I]->isAncestorOf(Labels[J]) || Labels[J]->isAncestorOf(Labels[I]))
                continue;
            const QRect A(Labels[I]->mapTo(Form, QPoint(0, 0)), Labels[I]->size());
            const QRect B(Labels[J]->mapTo(Form, QPoint(0, 0)), Labels[J]->size());
            if (A.intersects(B))
                Cut << QStringLiteral("labels \"%1\" and \"%2\" overlap").arg(Labels[I]->text(), Labels[J]->text());
        }
    if (Cut.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Cut.join(QStringLiteral("; ")).toStdString();
}

} // namespace testutil
