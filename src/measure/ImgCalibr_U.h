#pragma once
// Calibrating the active image of the current buffer from a tool of known
// length, and the Calibration dialog's procedures (the form is ImgCalibr_F).
// Ordinary images are calibrated with a LineStripe (its first segment), FFT
// and centred images with a Circle (its radius), in reciprocal units.
#include "core/Img_H.h"
#include "core/Metric_H.h"

#include <QtCore/QString>
#include <cstdint>

// The form's translation section.
inline const char *const CalibrFormSection = "ImgCalibrForm";

// The current buffer and its active image; false when there is none.
bool CalibrActiveImage(PImgBuffer &Buff, int32_t &Index);
// The main window's command channel.
intptr_t CalibrCommonServer();

// Circle (10) for FFT and centred images, else LineStripe (9).
int32_t CalibrToolType(PImgBuffer Buff, int32_t Index);
// Whether the dialog's distances are reciprocals of the image's: for FFT and
// centred images while InverseUnits is off, for the others while it is on.
bool CalibrInverseRule(PImgBuffer Buff, int32_t Index);

// Length in Unit (-1: DefMetricUnit) of the calibration tool of the active
// image with the scale of magnification M (UseTable, or M another usable
// magnification than the image's), else in the image's own calibration;
// -1 without such a tool, for an empty or "none" M, or in a metric unit for
// an image without a calibration.
double CalibrToolLength(const TMagnTable &Table, const QString &M, bool UseTable, int32_t Unit = -1);
// Whether the dialog measures by the table's scale for M: M is a usable
// magnification other than the image's.
bool CalibrByTable(PImgBuffer Buff, int32_t Index, const QString &M);
// The distance from A to E in the image's own calibration, in Unit (-1:
// DefMetricUnit); -1 in a metric unit when the image has no calibration.
double CalibrOwnLength(PImgBuffer Buff, int32_t Index, const TPoint &A, const TPoint &E, int32_t Unit);
// Pixel sizes that make the active image's calibration tool Length long in
// DefMetricUnit; false, with the user told why, when the unit is pixels or
// there is no usable tool.
bool CalibrCheckInput(double Length, double &Cx, double &Cy);
// Gives the active image (or every selected one) magnification M and, when
// the table knows a scale for it, that pixel size.
void CalibrSetMagnification(const TMagnTable &Table, const QString &M);
// Stores Scale for M in the table (asking first when Ask and it would change
// a known value or add one) and refits the automatic neighbours.
void CalibrStoreInTable(TMagnTable &Table, const QString &M, double Scale, bool Ask);
// The calibration of the dialog: the first number of DistText (in
// DefMetricUnit, reciprocal under the inverse rule) becomes the length of the
// tool; the image gets its units and pixel size, the table the scale under
// MagnText (the image's magnification when MagnText is none), unless neither
// is a magnification. False, with a message, when refused; the image and
// table are then unchanged.
bool CalibrApplyText(TMagnTable &Table, const QString &DistText, const QString &MagnText);

// The dialog (ImgCalibr_F): created once, on top without taking the focus.
// Page 1 Metric, 2 Intensity; other values keep the page shown.
void CalibrShowForm(TMagnTable &Table, bool MetricTab, int32_t Page);
// Refreshes the dialog for the active image; nothing while it is hidden.
void CalibrUpdateForm();
// Another image became active, or the active one was read anew: the dialog
// shows its own calibration again, whatever unit was picked for the last.
void CalibrImageChanged();
// Module end: frees the dialog.
void CalibrFormDone();
