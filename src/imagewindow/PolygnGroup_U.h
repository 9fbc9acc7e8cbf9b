#pragma once
// The eight program-wide polygon groups and the operations on the polygons
// of an image that the menus and tool buttons call. A polygon's group is its
// GroupIndex; the group gives new polygons their colour (PolygnGroupColor,
// core/ImgTool_H.h) and decides whether its polygons are drawn and burned.
#include "core/ImgTool_H.h"
#include "core/Img_H.h"

#include <QtCore/QString>
#include <cstdint>

// Makes the eight groups ("Polygon 1" .. "Polygon 8", all selected, the
// group colours); PolygnGroupDone empties the list.
void PolygnGroupInit();
void PolygnGroupDone();
int32_t PolygnGroupCount();
// The group at a list index (= its handle); null outside the list.
const tPolygoneGroup *PolygnGroupGet(int32_t Index);
const tPolygoneGroup *PolygnGroupFind(int32_t Handle);
// The handle at a list index; -1 (and false) outside 0..count-1.
bool PolygnGroupHandleAt(int32_t Index, int32_t &Handle);
// -1 for a handle no group has.
int32_t PolygnGroupIndexOf(int32_t Handle);
// Empty for a handle no group has.
QString PolygnGroupName(int32_t Handle);
// False for a handle no group has.
bool PolygnGroupIsSelected(int32_t Handle);

// The image's polygon group becomes its current tool group; the polygons of
// the other groups are shown or hidden by their group's selection; 2014.
void PolygnGroupActivate(PImgBuffer Buff, int32_t Index);
// PolygnSetFormRound and PolygnSetFormRect (ImgWnd_U.h, where the tool-mode
// bar reaches them) leave a polygon already of the form as it is.
// A new Rectangle (2), Circle (10) or Ellipse (12) bounding each selected
// polygon (the active one when none is selected); the polygons stay. True
// when any was made; then the type is shown, kept visible in the background
// and 2014 posted.
bool PolygnConvertSelected(PImgBuffer Buff, int32_t Index, int32_t ToolType);
// Asks for a tools file and writes (adds from it) the image's polygons;
// the tool bar reaches them as ImgWndPolygonsSave/Load (ImgWnd_U.h).
bool PolygnSaveToolsFile(PImgBuffer Buff, int32_t Index);
bool PolygnLoadToolsFile(PImgBuffer Buff, int32_t Index);
