// Program start. Until the start-up routine exists this shows the main window.
#include "app/ProgMain.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pictora Viewer");
    ProgInit();
    int rc = 0;
    {
        QMainWindow window;
        window.setWindowTitle("Pictora Viewer");
        window.resize(1024, 768);
        window.show();
        rc = QApplication::exec();
    }
    ProgDone();
    return rc;
}
