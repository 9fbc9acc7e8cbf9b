// Glyph scaling of a form's buttons: exact class only, the factor's
// truncation, an empty glyph below one pixel, and an unknown button class.
#include "services/ScaleFormUtils_L.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QCommandLinkButton>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {

// Checks that scaling a form's button glyphs touches only the exact class asked for and cuts the
// new sides to whole pixels. WithGlyph gives the form a button whose pixmap and icon size agree;
// the test then scales one class at a time and compares icon sizes.
template <typename B>
B *WithGlyph(QWidget *Form, QSize Size)
{
    auto *Btn = new B(Form);
    QPixmap P(Size);
    P.fill(Qt::green);
    Btn->setIcon(QIcon(P));
    Btn->setIconSize(Size);
    return Btn;
}

TEST(ScaleGlyphs, ExactClassesAreScaledByTheTruncatedFactor)
{
    QWidget Form;
    auto *Speed = WithGlyph<QToolButton>(&Form, {16, 16});
    // 15 x 7 times 1.5 is 22.5 x 10.5, which must become 22 x 10; the 16 x 16 glyphs come out
    // whole and could not show truncation.
    auto *Odd = WithGlyph<QToolButton>(&Form, {15, 7});
    auto *Bit = WithGlyph<QPushButton>(&Form, {16, 16});
    auto *Link = WithGlyph<QCommandLinkButton>(&Form, {16, 16}); // a descendant of the push button
    TScaleMonitor::ResizeAllGlyphs<QToolButton>(&Form, 1.5);
    EXPECT_EQ(Speed->iconSize(), QSize(24, 24));
    EXPECT_EQ(Speed->icon().pixmap(Speed->iconSize(), 1.0).size(), QSize(24, 24));
    EXPECT_EQ(Odd->iconSize(), QSize(22, 10));
    EXPECT_EQ(Bit->iconSize(), QSize(16, 16));
    TScaleMonitor::ResizeAllGlyphs<QPushButton>(&Form, 2.0);
    EXPECT_EQ(Bit->iconSize(), QSize(32, 32));
    EXPECT_EQ(Link->iconSize(), QSize(16, 16));

    // Speed is 24 wide by now, and 24 / 32 = 0.75 truncates to 0.
    TScaleMonitor::ResizeAllGlyphs<QToolButton>(&Form, 1.0 / 32);
    EXPECT_TRUE(Speed->icon().isNull()) << "below one pixel the glyph is empty";

    // The refusal needs a button to be found: the empty form below does not throw for the same
    // class.
    new QCheckBox(&Form);
    EXPECT_THROW(TScaleMonitor::ResizeAllGlyphs<QCheckBox>(&Form, 2.0), EPictoraError);
    QWidget Empty;
    EXPECT_NO_THROW(TScaleMonitor::ResizeAllGlyphs<QCheckBox>(&Empty, 2.0));
}

} // namespace
