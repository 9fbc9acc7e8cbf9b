#pragma once
// The panorama settings file of each configuration ("PanoramConfig": every
// setting an attribute of the root), and the panorama switches it keeps.
#include <QtCore/QString>

#include <cstdint>

class TXMLConfig;

extern bool AcceptOnScan, DoCroppingOnStitch, DoStitchAfterAlign, UseAlphaMode, AutoAlign, DistCorr;
// A 32-bit Boolean: -1 on, 0 off.
extern int32_t AutoGrayLeveling;
// 0 SHIFT, 1 GON.
extern int32_t ScanType;

inline constexpr char PanormConfigRoot[] = "PanoramConfig";

// The settings file last asked for ("" none).
extern QString PanormConfigFile;

// One of the zoom codes a settings file may bring back.
bool PanormZoomStored(int32_t Zoom);
// The program-start values of the settings.
void PanormConfigDefaults();

// The attributes in their order; "Visible" only while the window exists.
void PanormWriteConfig(TXMLConfig &Config, const QString &Root);
// The attributes with their defaults, then clamped: a zoom that is not kept
// becomes -4, the grid 1..1024 each with at most 1024 tiles, the overlap
// 0..30, the place order 0..3. A stored visible window is reopened through
// the command channel.
void PanormReadConfig(const TXMLConfig &Config, const QString &Root);
// Raises the configuration's save error.
void PanormSaveConfig(const QString &FileName);
// Reads the panorama settings from FileName (or its backup when the file is
// damaged); false, every setting kept, when neither holds panorama settings.
bool PanormLoadConfig(const QString &FileName);
