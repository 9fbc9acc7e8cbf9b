// What the file writers read of the shared save dialog.
#include "files/ImgFile_L.h"

#include "services/FileDlgWin_L.h"

bool ImgFileDlgBurnTools()
{
    return FileDlgSaveDialog && FileDlgSaveDialog->IsBurningTools();
}
