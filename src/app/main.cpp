// The process: the application object, then the program block.
#include "app/ProgMain.h"
#include "services/ExceptApp_L.h"

int main(int argc, char **argv)
{
    TExceptApplication App(argc, argv);
    return ProgMain(QCoreApplication::arguments().mid(1));
}
