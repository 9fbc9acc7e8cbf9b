#pragma once
// The palette editor's window: the three channel curves of the edited
// palette (and of its reference palette) on a chart over index and value
// 0..255, a cursor cross, colour bars of both palettes, channel buttons,
// readouts with up-downs, and Reset / Save / Save as. Logic: PaletteEdit_U.
#include <QtCharts/QChartView>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>

class QChart;
class QLabel;
class QLineEdit;
class QLineSeries;
class QMenu;
class QAction;
class QPushButton;
class QToolButton;
class QValueAxis;

// The chart view of the editor: passes the mouse on to the form.
class TPaletteChartView : public QChartView {
    Q_OBJECT
public:
    using QChartView::QChartView;

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
};

class TPaletteEditForm : public QWidget {
    Q_OBJECT
public:
    explicit TPaletteEditForm(QWidget *Parent = nullptr);

    // Chart drawing and readouts of the editor's state.
    void Refresh();
    void ShowReference();
    void ShowEdited();
    void DrawChart();
    void ShowReadout();
    // Which series draws which channel, after a change of the active channel.
    void AssignSeries();
    void SetReferenceSeriesVisible(bool Visible);
    // The bottom-axis value under the mouse now.
    double MouseAxisX() const;

    // Chart coordinates of a value pair, and back.
    QPointF ValueToChart(double X, double Y) const;
    QPointF ChartToValue(const QPointF &P) const;
    // The first point of channel c's edited curve within 5 pixels of P
    // (chart coordinates), -1 when none.
    int32_t HitPoint(int32_t Channel, const QPointF &P) const;

    void ChartPressed(const QPointF &P, Qt::MouseButton Button);
    void ChartMoved(const QPointF &P);
    void ChartReleased();

    TPaletteChartView *chtPalette;
    QChart *Chart;
    QValueAxis *AxisX;
    QValueAxis *AxisY;
    std::array<QLineSeries *, 8> Series{}; // 0..2 reference, 3 and 4 cursor, 5..7 edited
    QLabel *imgEditingPalette;
    QLabel *imgReferencePalette;
    QToolButton *btnRed;
    QToolButton *btnGreen;
    QToolButton *btnBlue;
    QLineEdit *edtIndex;
    QLineEdit *edtR;
    QLineEdit *edtG;
    QLineEdit *edtB;
    // Up-downs: [0] up, [1] down.
    std::array<QToolButton *, 2> udIndex{}, udR{}, udG{}, udB{};
    QPushButton *btnResetPalette2;
    QPushButton *btnVisRefPalette;
    QPushButton *btnApply;
    QPushButton *btnNewPalette;
    QMenu *pmPoints;
    QAction *mniAddPoint;
    QAction *mniDeletePoint;
    std::array<QAction *, 3> mniChannel{};

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void DrawCurve(int32_t Channel, bool Reference);
    QPointF FLastMouse{-1, -1};
};

extern QPointer<TPaletteEditForm> PaletteEditForm;
TPaletteEditForm *PaletteEditFormGet();
