#pragma once
// The LUT window's logic: which palette of the list is selected, which one
// the active image had when the window was shown, and the toolbar actions
// (import, delete, edit, export). The image is always the active image of
// the active buffer. Main thread only.
#include <QtCore/QString>

#include <cstdint>

class QWidget;

// The window registry's key of the LUT window.
inline constexpr const char *LutFormGUID = "{68B812F3-7627-4338-8718-C0B3768FA55D}";

extern int32_t LutSelIndex;  // valid list index, 0 at start
extern int32_t LutOrigIndex; // list index the image had at show time, -1 none
extern int32_t LutImgIndex;  // the image worked on, -1 none

// Creates the window when it does not exist; the registry's create function.
QWidget *LutFormCreate();
// Creates the window when needed and shows it in front (Image > LUT, the
// image window's LUT... item); every show reads the active image's palette.
void LutShow();
// Enters LutFormCreate in the window registry.
void LutRegisterCreator();
void LutSelectPalette(int32_t Index);
void LutFillList();
void LutShowPreview();
void LutRepaintList();
// Setters ignore an index outside the list (the image index: outside the
// active buffer's images).
void LutSetSelIndex(int32_t Index);
int32_t LutGetSelIndex();
void LutSetOrigIndex(int32_t Index);
int32_t LutGetOrigIndex();
void LutSetImageIndex(int32_t Index);
int32_t LutGetImageIndex();
// Reads the active image's palette (and keeps what Cancel gives back).
void LutSyncToImage();
void LutImportPalette();
void LutDeletePalette(int32_t Index);
void LutExportPalette();
// Apply: the selection on the image's active sub-range; otherwise the image
// gets back the palette it had when the window was shown.
void LutCloseApply(bool Apply);
void LutEditPalette(int32_t Index);

// Asks for a palette name that the list does not hold yet, starting from
// Name; a repeated question offers DefaultAgain, or the last answer when it
// is null. False on Cancel; Name is the answer.
bool PalAskNewName(QString &Name, const QString &Prompt, const QString &DefaultAgain);

// Frees the window and resets the state (program end, tests).
void LutDone();
