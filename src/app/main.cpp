// Program start. Until the start-up routine exists this shows the main window.
#include "app/ProgMain.h"
#include "core/CoreInit.h"
#include "imagebuffer/ModelInit.h"
#include "services/ServicesInit.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pictora Viewer");
    CoreInit();
    ProgInstallHooks();
    ServicesInit();
    ModelInit();
    int rc = 0;
    {
        QMainWindow window;
        window.setWindowTitle("Pictora Viewer");
        window.resize(1024, 768);
        window.show();
        rc = QApplication::exec();
    }
    ModelDone();
    ServicesDone();
    CoreDone();
    return rc;
}
