/*
 * Measures text against a one-pixel image whose only use is to carry a resolution, so no window is
 * needed. SetFont stores the font and sets the image's pixels per inch, and GetTextExtent then
 * measures with that pair. All callers share one instance, so each measurement depends on the last
 * SetFont made anywhere in the program. GridAutoFitColumns uses this to size table columns and
 * leaves the grid's font selected.
 */
#include "services/TextExtent_L.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<TTextExtent> Instance;

constexpr double MetresPerInch = 0.0254;

int32_t TextExtentScreenDpi()
{
    const QScreen *S = QGuiApplication::primaryScreen();
    return S != nullptr ? int32_t(std::lround(S->logicalDotsPerInchY())) : 96;
}

void SetDeviceDpi(QImage &Device, int32_t Dpi)
{
    // QImage keeps its resolution in dots per metre: 96 per inch becomes 3779.5, rounded to 3780,
    // which reads back as 96.
    const int Dpm = int(std::lround(Dpi / MetresPerInch));
    Device.setDotsPerMeterX(Dpm);
    Device.setDotsPerMeterY(Dpm);
}

TTextExtent &Current()
{
    // Measuring before any SetFont, or after TextExtentDone, starts with the application's font at
    // the screen's resolution.
    if (!Instance) {
        Instance = std::make_unique<TTextExtent>();
        TTextExtent::SetFont(QGuiApplication::font(), 0);
    }
    return *Instance;
}

} // namespace

TTextExtent::TTextExtent() : FDevice(1, 1, QImage::Format_RGB32)
{
    SetDeviceDpi(FDevice, TextExtentScreenDpi());
}

TTextExtent::~TTextExtent() = default;

int32_t TTextExtent::Dpi() const
{
    return FDevice.logicalDpiY();
}

void TTextExtent::SetFont(const QFont &AFont, int32_t ADPI)
{
    if (!Instance)
        Instance = std::make_unique<TTextExtent>();
    TTextExtent &T = *Instance;
    T.FFont = AFont;
    const int32_t FontDpi = TextExtentScreenDpi();
    SetDeviceDpi(T.FDevice, ADPI > 0 ? ADPI : FontDpi);
    // The pixel height follows the new pixels per inch through the point size.
    const double Points = AFont.pointSizeF() > 0 ? AFont.pointSizeF()
                                                 : AFont.pixelSize() * 72.0 / FontDpi;
    T.FCanvasFont = AFont;
    T.FCanvasFont.setPointSizeF(Points);
}

QSize TTextExtent::GetTextExtent(const QString &TextForExtent)
{
    const TTextExtent &T = Current();
    const QFontMetrics M(T.FCanvasFont, &T.FDevice);
    return {M.horizontalAdvance(TextForExtent), M.height()};
}

TTextExtent *TextExtentInstance()
{
    return Instance.get();
}

void TextExtentDone()
{
    Instance.reset();
}

void GridAutoFitColumns(QTableWidget *Grid)
{
    if (Grid == nullptr)
        return;
    TTextExtent::SetFont(Grid->font(), 0);
    const QString W = QStringLiteral("W");
    // Asks isHidden and not isVisible, so the header counts even while the grid itself is not on
    // screen yet.
    const bool Header = !Grid->horizontalHeader()->isHidden();
    for (int c = 0; c < Grid->columnCount(); ++c) {
        int Width = TTextExtent::GetTextExtent(W).width();
        if (Header)
            if (const QTableWidgetItem *H = Grid->horizontalHeaderItem(c))
                Width = std::max(Width, TTextExtent::GetTextExtent(H->text() + W).width());
        for (int r = 0; r < Grid->rowCount(); ++r)
            if (const QTableWidgetItem *I = Grid->item(r, c))
                Width = std::max(Width, TTextExtent::GetTextExtent(I->text() + W).width());
        // The fit holds even below the header's usual smallest column.
        if (Width < Grid->horizontalHeader()->minimumSectionSize())
            Grid->horizontalHeader()->setMinimumSectionSize(Width);
        Grid->setColumnWidth(c, Width);
    }
}
