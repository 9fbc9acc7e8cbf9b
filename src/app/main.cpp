// Program start: a second start brings the first forward and ends; the
// folders and settings are prepared before the window exists.
#include "app/ProgMain.h"

#include "core/Service_L.h"
#include "services/Service_L_Ctrl.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString Title = QStringLiteral("Pictora Viewer");
    QApplication::setApplicationName(Title);
    if (SvcActivateInstance(Title))
        return 10;
    ProgInit();
    ProgErrorBoxHook = [](const QString &Text) {
        QMessageBox::critical(nullptr, QStringLiteral("Error"), Text);
    };
    int rc = 0;
    if (!SvcInstanceListen(Title)) {
        rc = 10;
    } else {
        rc = ProgStartSteps(QApplication::arguments().mid(1), int32_t(QGuiApplication::screens().size()),
                            {SvcGetCommonAppDataFolder(), SvcGetDocumentsFolder(),
                             QApplication::applicationFilePath()});
    }
    if (rc == 0) {
        QMainWindow window;
        window.setWindowTitle(Title);
        window.resize(1024, 768);
        window.show();
        rc = QApplication::exec();
    }
    ProgErrorBoxHook = nullptr;
    ProgDone();
    return rc;
}
