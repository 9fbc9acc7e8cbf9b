#pragma once
// The image information window's procedures: showing an image of a buffer
// or the headers of a file, the report senders, and the edits of the image
// the window shows. Every procedure that needs the window does nothing
// while it does not exist. Main thread only.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>

// The last value given to ImgInfoSetEditable (true at start).
extern bool ImgInfoEditable;

// Shows the active image of Buffer; without Show only a visible window is
// refreshed.
void ImgInfoShow(PImgBuffer Buffer, bool Show);
bool ImgInfoIsVisible();
// Whether the visible window shows image Index of Buffer (not a file's headers).
bool ImgInfoShowsImage(PImgBuffer Buffer, int32_t Index);
// The headers of a file another window read (shown as read by pixels).
void ImgInfoFillProps(const QString &FileName, const TDataHdrImg &DataHdr, const TFileHdrImg &FileHdr);
void ImgInfoSetEditable(bool Editable);
void ImgInfoSetName(const QString &Value);
void ImgInfoSetPath(const QString &Value);
void ImgInfoRestoreFromConfig();
void ImgInfoStoreToConfig();

// The report: false without the window.
bool ImgInfoBuildReport(TStrGridTable &Table);
void ImgInfoCopyToClipboard();
void ImgInfoPrint();
void ImgInfoSendToExcel();
void ImgInfoSendToWord();
void ImgInfoSendToWordPad();
void ImgInfoSendToTextEditor();
void ImgInfoCopyComment();
// The spreadsheet part of ImgInfoSendToExcel for a built table.
void ImgInfoTableToExcel(const TStrGridTable &Table);

// ---- edits of image Index of Buff ----------------------------------------------------------

// A typed name: the image keeps its folder; a text naming a folder is
// refused (false). True when the name changed.
bool ImgInfoApplyName(PImgBuffer Buff, int32_t Index, const QString &Text);
// The magnification or camera length for the active image, or for every
// selected image when there are some and Confirm agrees. A text that is no
// integer shows the error box and changes nothing (false).
bool ImgInfoApplyMagnification(PImgBuffer Buff, const QString &Text);
bool ImgInfoApplyCameraLength(PImgBuffer Buff, const QString &Text);
// Volts from kV; false (nothing stored) when they do not fit 32 bits.
bool ImgInfoApplyHighVoltage(PImgBuffer Buff, int32_t Index, double Kv);
void ImgInfoApplyAuthor(PImgBuffer Buff, int32_t Index, const QString &Text);
void ImgInfoApplySpecimen(PImgBuffer Buff, int32_t Index, const QString &Text);
void ImgInfoApplyComment(PImgBuffer Buff, int32_t Index, const QString &Text);

// Module start (the window registry's creator) and end (the window freed).
void ImgInfoInit();
void ImgInfoDone();
