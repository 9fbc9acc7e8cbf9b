// The buffer's state as an XML text, for crash reports. Nothing reads it back.
#include "core/Errors_L.h"
#include "core/Format_L.h"
#include "core/Img_H.h"
#include "platform/CodePage.h"

#include <QtCore/QXmlStreamWriter>

#include <exception>

namespace {
// Characters XML 1.0 cannot carry (most control codes, lone surrogates,
// U+FFFE/U+FFFF) would make the whole dump unreadable: they become U+FFFD.
QString XmlSafe(const QString &S)
{
    // One replacement character takes the place of one code unit, so the length stays the same and
    // N can be read once before the loop. The copy shares its data with S until the first write
    // through Out[I], so a clean text costs no second buffer.
    QString Out = S;
    const qsizetype N = Out.size();
    for (qsizetype I = 0; I < N; ++I) {
        // The text is walked in UTF-16 code units, not whole characters, so a character beyond
        // U+FFFF shows up here as two units.
        const char16_t C = Out.at(I).unicode();
        // Of the codes below 0x20, XML 1.0 admits just tab, line feed and carriage return.
        // Surrogates pass this test and are judged below, because whether they are valid depends
        // on their neighbour.
        bool Bad = (C < 0x20 && C != 0x09 && C != 0x0A && C != 0x0D) || C == 0xFFFE || C == 0xFFFF;
        // A high surrogate is good only with a low one right after it. D83D DE00 stays whole and
        // the loop steps over DE00; D83D before the letter A, or at the end of the text, is marked
        // bad alone, and the A is then examined in the next turn.
        if (QChar::isHighSurrogate(C)) {
            if (I + 1 < N && QChar::isLowSurrogate(Out.at(I + 1).unicode()))
                ++I;
            else
                Bad = true;
        } else if (QChar::isLowSurrogate(C)) {
            // A low surrogate met here has no partner, since the branch above has already stepped
            // over the second half of a good pair.
            Bad = true;
        }
        if (Bad)
            Out[I] = QChar(QChar::ReplacementCharacter);
    }
    return Out;
}

// Passing the decimal point explicitly keeps the text independent of the user's locale. Members
// stored as 32-bit floats are widened to double first, so a stored 0.1 appears as
// 0.100000001490116: that is the float's real value, not damage. Fifteen digits are fewer than the
// 17 that tell every two doubles apart, so close values can look equal.
QString Real(double V) { return FloatToStrF(V, ffGeneral, 15, 0, QLatin1Char('.')); }
QString Bool(bool V) { return V ? QStringLiteral("true") : QStringLiteral("false"); }

// Elements are written in order with their attributes in a fixed order, so
// the same state always gives the same text.
class TXmlOut {
public:
    // The writer keeps the address of the caller's string and appends to it as elements are
    // written, so that string must outlive this object.
    explicit TXmlOut(QString &Out) : FW(&Out) { FW.setAutoFormatting(true); FW.setAutoFormattingIndent(2); }

    QXmlStreamWriter &Writer() { return FW; }
    // Names go out as given, without the filter that values get, so each must already be a valid
    // XML name. Every Begin needs its own End; a forgotten one would nest the following elements
    // one level too deep.
    void Begin(const QString &Name) { FW.writeStartElement(Name); }
    // Closes the element opened last; the writer remembers its name, so only the number and order
    // of calls have to match.
    void End() { FW.writeEndElement(); }
    // Valid only straight after Begin or another Attr. Once a child or text has been written the
    // start tag is closed and the writer can take no more attributes for it.
    void Attr(const QString &Name, const QString &Value) { FW.writeAttribute(Name, XmlSafe(Value)); }
    // An empty text gives an element without text.
    void Text(const QString &Name, const QString &Value)
    {
        FW.writeStartElement(Name);
        // Even an empty writeCharacters call would finish the start tag. Skipping it lets the
        // writer close the element as a single empty tag.
        if (!Value.isEmpty())
            FW.writeCharacters(XmlSafe(Value));
        FW.writeEndElement();
    }
    // The 64-bit parameter takes the narrower signed integers without loss, negative values
    // included.
    void Int(const QString &Name, int64_t V) { Text(Name, QString::number(V)); }
    // Kept apart from Int so that values with the top bit set stay positive: 2 to the power 63 is
    // written as 9223372036854775808.
    void UInt(const QString &Name, uint64_t V) { Text(Name, QString::number(V)); }
    // The leading colons reach the free function. A plain Real(V) would find this two-argument
    // member instead and fail to compile; the same holds for Bool below.
    void Real(const QString &Name, double V) { Text(Name, ::Real(V)); }
    void Bool(const QString &Name, bool V) { Text(Name, ::Bool(V)); }
    // A reference to an object of another subsystem: only whether it is set
    // means anything to a reader of the dump.
    void Ref(const QString &Name, bool Assigned)
    {
        // The address itself stays out: it would change from run to run and break the rule that
        // the same state gives the same text.
        Begin(Name);
        Attr(QStringLiteral("Assigned"), ::Bool(Assigned));
        End();
    }

private:
    QXmlStreamWriter FW;
};

// Writes the header's elements into whatever element the caller has open, and opens none of its
// own around them. StripeCoord, ImgPal and DataReserv are left out. Most element names equal the
// member names, but CalibrOffsetX, CashDataType and VersionCreated, for example, come from
// dCalibrOffsetX, nDataType and nVersionCreated.
void WriteDataHdr(TXmlOut &X, const TDataHdrImg &H)
{
    X.Real("DateTime", H.DateTime);
    // The member is a fixed block of 128 ANSI characters, so it is turned into a string first. The
    // wide form is dumped separately as DataInfoW, which shows when the two differ.
    X.Text("DataInfo", DataHdrImgGetDataInfo(H));
    X.Int("DataExposure", H.DataExposure);
    X.Int("oldEMSMagnification", H.oldEMSMagnification);
    X.Int("EMSHightVoltage", H.EMSHightVoltage);
    X.Real("EMSEnergy", H.EMSEnergy);
    X.Int("Xsize", H.Xsize);
    X.Int("Ysize", H.Ysize);
    X.Real("MinZ", H.MinZ);
    X.Real("MaxZ", H.MaxZ);
    X.Real("MeanZ", H.MeanZ);
    X.Int("NumBits", H.NumBits);
    X.Int("res5", H.res5);
    X.Int("res6", H.res6);
    X.Real("MetricCoeffX", H.MetricCoeffX);
    X.Int("DataFlags", H.DataFlags);
    X.Int("HorzGrpImg", H.HorzGrpImg);
    X.Int("VertGrpImg", H.VertGrpImg);
    X.Real("EMSSpcMagn", H.EMSSpcMagn);
    X.Int("OriginDX", H.OriginDX);
    X.Int("OriginDY", H.OriginDY);
    X.Real("visZmin", H.visZmin);
    X.Real("visZmax", H.visZmax);
    X.Int("PnrmX", H.PnrmX);
    X.Int("PnrmY", H.PnrmY);
    X.Int("LeftWndImg", H.LeftWndImg);
    X.Int("RightWndImg", H.RightWndImg);
    X.Int("TopWndImg", H.TopWndImg);
    X.Int("BottomWndImg", H.BottomWndImg);
    X.Int("IndexPalette", H.IndexPalette);
    X.Int("ZoomCoeffImg", H.ZoomCoeffImg);
    X.Int("MountShiftX", H.MountShiftX);
    X.Int("MountShiftY", H.MountShiftY);
    X.Int("UnitX", H.UnitX);
    X.Int("UnitY", H.UnitY);
    X.Int("UnitZ", H.UnitZ);
    X.Real("MetricCoeffY", H.MetricCoeffY);
    X.Int("RulerDirX", H.RulerDirX);
    X.Int("RulerDirY", H.RulerDirY);
    X.Int("IsotropicMetric", H.IsotropicMetric);
    X.Real("SumZ", H.SumZ);
    {
        // Only the overall statistics are written. The separate R, G and B blocks are not, so for
        // a colour image ItIsRGB is the one hint here that they exist.
        const TStatPrmImg &S = H.StatPrm;
        X.Begin("StatPrm");
        X.UInt("Num", S.Num);
        X.Int("Xmin", S.Xmin);
        X.Int("Ymin", S.Ymin);
        X.Int("Xmax", S.Xmax);
        X.Int("Ymax", S.Ymax);
        X.Real("Min", S.Min);
        X.Real("Max", S.Max);
        X.Real("Sum", S.Sum);
        X.Real("Mean", S.Mean);
        X.Real("Vari", S.Vari);
        X.Real("Rms", S.Rms);
        X.Real("Xcm", S.Xcm);
        X.Real("Ycm", S.Ycm);
        X.Real("accVari", S.accVari);
        X.Real("accXcm", S.accXcm);
        X.Real("accYcm", S.accYcm);
        // Flags kept as integers are reduced to true or false by a test against zero, so a stray 5
        // looks the same as 1 in the dump.
        X.Bool("ItIsRGB", S.ItIsRGB != 0);
        X.End();
    }
    X.Bool("bIsStatDefined", H.bIsStatDefined != 0);
    X.Real("EMSMagnification", H.EMSMagnification);
    X.Text("DataInfoW", DataHdrImgGetDataInfoW(H));
    X.Real("rngZMin", H.rngZMin);
    X.Real("rngZMax", H.rngZMax);
    // Members held in the ANSI code page are converted here, while others such as MicroscopeType
    // go to Text directly. Control codes that survive the conversion are still replaced inside
    // Text.
    X.Text("CameraType", PlatAnsiToString(H.CameraType));
    X.Text("Firmware", PlatAnsiToString(H.Firmware));
    X.Text("MicroscopeType", H.MicroscopeType);
    X.Text("SoftwareName", PlatAnsiToString(H.SoftwareName));
    X.Text("LongComment", H.LongComment);
    X.Text("AuthorCreator", PlatAnsiToString(H.AuthorCreator));
    X.Real("IntensCalibrCoeff", H.IntensCalibrCoeff);
    X.Text("IntensUnitName", H.IntensUnitName);
    X.Text("MagnName", H.MagnName);
    X.Text("CamLenName", H.CamLenName);
    X.Text("LastFileName", H.LastFileName);
    X.Int("EncryptMode", H.EncryptMode);
    X.Ref("Extension", H.Extension != nullptr);
    X.UInt("ToolsUID", H.ToolsUID);
    X.Bool("bIsHistDefined", H.bIsHistDefined != 0);
    X.Real("CalibrOffsetX", H.dCalibrOffsetX);
    X.Real("CalibrOffsetY", H.dCalibrOffsetY);
    X.Begin("Center");
    X.Attr("DX", QString::number(H.nCenterDX));
    X.Attr("DY", QString::number(H.nCenterDY));
    X.End();
    X.Int("EMSGoniomPosX", H.EMSGoniomPosX);
    X.Int("EMSGoniomPosY", H.EMSGoniomPosY);
    X.Int("EMSGoniomPosZ", H.EMSGoniomPosZ);
    X.Int("EMSGoniomPosT", H.EMSGoniomPosT);
    X.Int("CashDataType", H.nDataType);
    X.UInt("VersionCreated", H.nVersionCreated);
    X.UInt("VersionModified", H.nVersionModified);
    X.Text("EftemFileData", H.stEftemFileData);
}

// Takes a reference, so the caller must have ruled out an empty pointer, as the loop in
// WriteOprHdr does. Like the other writers it fills the element already open.
void WriteTool(TXmlOut &X, const TToolImg &T)
{
    X.Int("TypeTool", T.TypeTool);
    X.Int("SubType", T.SubType);
    X.Int("FlagsTool", T.FlagsTool);
    X.Begin("Coords");
    // The points are read through the accessor functions rather than from the tool's storage, and
    // the count is fetched once, before the first point.
    for (int32_t I = 0, N = ToolGetPointCount(T); I < N; ++I) {
        // An exception from here passes through all the writers up to ToXML, which drops the text
        // built so far and returns a message in its place.
        const TPoint Pt = ToolGetPoint(T, I); // a point beyond int32 ends the dump
        X.Begin("Coord");
        X.Attr("X", QString::number(Pt.X));
        X.Attr("Y", QString::number(Pt.Y));
        X.End();
    }
    X.End();
    X.Int("iActPoint", T.iActPoint);
    X.UInt("Color", T.Color);
    X.UInt("BkgColor", T.BkgColor);
    X.Bool("BkgColorVisible", T.BkgColorVisible);
    X.Begin("Params");
    // The values share one element name and carry no index, so a value is identified only by its
    // position in the list.
    for (double V : T.Params)
        X.Real("Param", V);
    X.End();
    X.Text("TxtParam", T.TxtParam);
    X.Text("WideParam", T.WideParam);
    X.Text("TxtLegend", T.TxtLegend);
    X.Text("FontName", T.FontName);
    X.Text("TxtLegLen", T.TxtLegLen);
    X.Text("TxtLegArea", T.TxtLegArea);
    X.Text("TxtLegSum", T.TxtLegSum);
    X.Text("Tag", T.Tag);
    X.Text("SpcTag", T.SpcTag);
    X.Int("FontSize", T.FontSize);
    X.UInt("FontColor", T.FontColor);
    X.Real("RotAngle", T.RotAngle);
    X.Int("GroupIndex", T.GroupIndex);
    X.UInt("ToolUID", T.ToolUID);
    X.Bool("Select", T.Select != 0);
    X.Bool("Active", T.Active != 0);
    X.Bool("Visible", T.Visible != 0);
    X.Int("Hitplace", T.Hitplace);
    X.Int("Enable", T.Enable);
    X.Real("OldParam1", T.OldParam1);
    // Both old points go through one body, which keeps their form identical. Their coordinates are
    // printed as reals, unlike the integer coordinates of the Coord elements above. The braced
    // list compiles only while the two members have the same type.
    for (const auto &[Name, Pt] : {std::pair{"OldPoint1", T.OldPoint1}, std::pair{"OldPoint2", T.OldPoint2}}) {
        X.Begin(Name);
        X.Attr("X", Real(Pt.X));
        X.Attr("Y", Real(Pt.Y));
        X.End();
    }
    X.Bool("IsCreating", T.IsCreating);
    // The marker settings are flattened into the tool's own element with a Marker prefix instead
    // of getting an element of their own.
    X.Bool("MarkerPntrVis", T.MarkerParams.bPntrVis);
    X.Int("MarkerPntrWidth", T.MarkerParams.nPntrWidth);
    X.Bool("MarkerPntrFill", T.MarkerParams.bPntrFill);
    X.Bool("MarkerBorderVis", T.MarkerParams.bBorderVis);
    X.Bool("MarkerTextVis", T.MarkerParams.bTextVis);
    {
        const tBufPxl &B = T.BufPxl;
        X.Begin("BufPxl");
        X.Ref("bpCanvas", B.bpCanvas != nullptr);
        X.Int("NumPxl", B.NumPxl);
        X.Bool("PaintPxl", B.PaintPxl != 0);
        X.Bool("SavePxl", B.SavePxl != 0);
        X.Bool("BurnPxl", B.BurnPxl != 0);
        X.Int("hBurnImg", B.hBurnImg);
        X.Int("DstType", B.DstType);
        X.Int("ArrType", B.ArrType);
        // The line reader/writer is held inline; whether it is set up is what counts.
        X.Begin("PxlParam");
        X.Attr("InUse", Bool(B.PxlParam.HdrInUse));
        X.End();
        X.Real("MinVal", B.MinVal);
        X.Real("MaxVal", B.MaxVal);
        X.Begin("WriteClr");
        X.Attr("R", Real(B.WriteClr.r));
        X.Attr("G", Real(B.WriteClr.g));
        X.Attr("B", Real(B.WriteClr.b));
        X.End();
        // The End before this one closes WriteClr; this one closes BufPxl. Without it the line
        // coefficients below would land inside BufPxl.
        X.End();
    }
    X.Begin("LineCoeffA");
    X.Attr("A0", Real(T.LineCoeffA[0]));
    X.Attr("A1", Real(T.LineCoeffA[1]));
    X.End();
    X.Begin("LineCoeffB");
    X.Attr("B0", Real(T.LineCoeffB[0]));
    X.Attr("B1", Real(T.LineCoeffB[1]));
    X.End();
}

// Two element names differ from their members: FirstSegment is ToolSegm1Len and SecondSegment is
// ToolSegm2Len.
void WriteInfoTool(TXmlOut &X, const tInfoTool &I)
{
    X.Text("ToolUnitName", I.ToolUnitName);
    X.Text("ToolCoordInf", I.ToolCoordInf);
    X.Int("ToolX1", I.ToolX1);
    X.Int("ToolY1", I.ToolY1);
    X.Int("ToolX2", I.ToolX2);
    X.Int("ToolY2", I.ToolY2);
    X.Int("ToolX3", I.ToolX3);
    X.Int("ToolY3", I.ToolY3);
    X.Real("ToolZ", I.ToolZ);
    X.Real("ToolMetricX1", I.ToolMetricX1);
    X.Real("ToolMetricY1", I.ToolMetricY1);
    X.Real("ToolMetricX2", I.ToolMetricX2);
    X.Real("ToolMetricY2", I.ToolMetricY2);
    X.Real("ToolDeltaX_R1", I.ToolDeltaX_R1);
    X.Real("ToolDeltaY_R2", I.ToolDeltaY_R2);
    X.Real("ToolAngle", I.ToolAngle);
    X.Real("ToolPerimeter", I.ToolPerimeter);
    X.Real("ToolLength", I.ToolLength);
    X.Real("ToolArea", I.ToolArea);
    X.Real("ToolThickness", I.ToolThickness);
    X.Real("ToolSum", I.ToolSum);
    X.Real("FirstSegment", I.ToolSegm1Len);
    X.Real("SecondSegment", I.ToolSegm2Len);
    X.Begin("ToolParams");
    // Gives the attributes P0 to P3 on one element. The bound is a literal, so it has to be kept
    // in step by hand with the size of ToolParams.
    for (int K = 0; K < 4; ++K)
        X.Attr(QStringLiteral("P%1").arg(K), Real(I.ToolParams[K]));
    X.End();
}

void WriteOprHdr(TXmlOut &X, const tOprHdrImg &O)
{
    X.UInt("ImageEvents", O.ImageEvents);
    // The two limits travel with their ready flag in one element, so a reader of the dump sees the
    // numbers and the flag side by side.
    X.Begin("HistogMinMax");
    X.Attr("ShiftedMin", Real(O.dShiftedMin));
    X.Attr("ShiftedMax", Real(O.dShiftedMax));
    X.Attr("Ready", Bool(O.bHistogMinMaxReady != 0));
    X.End();
    X.Text("NameImg", O.NameImg);
    X.Text("FilePath", O.FilePath);
    X.Text("FileExt", O.FileExt);
    X.Text("DiskFileName", O.DiskFileName);
    X.Ref("OverlayImg", O.OverlayImg != nullptr);
    X.UInt("OverlayColor", O.OverlayColor);
    X.Bool("OverlayVis", O.OverlayVis);
    X.Bool("LockImg", O.LockImg != 0);
    X.Bool("Selected", O.Selected != 0);
    X.Bool("PaintMetrStd", O.PaintMetrStd != 0);
    X.Ref("ImgForm", O.ImgForm != nullptr);
    X.Int("ZoomImgSign", O.ZoomImgSign);
    X.Int("OldZoom", O.OldZoom);
    X.Bool("IsZoomStored", O.IsZoomStored != 0);
    X.Real("ImgZoomVal", O.ImgZoomVal);
    X.Begin("ToolImgArr");
    // Empty entries are skipped and no index is written, so a place in the dump can be lower than
    // the place in the array. With A, empty, B the dump lists two tools, and B comes second
    // although its array index is 2.
    for (const TToolImgPtr &T : O.ToolImgArr) {
        if (!T)
            continue;
        X.Begin("Tool");
        WriteTool(X, *T);
        X.End();
    }
    X.End();
    X.Int("CurrTypeTool", O.CurrTypeTool);
    X.Int("CurrIndTool", O.CurrIndTool);
    X.Int("PolygonGrp", O.PolygonGrp);
    X.Int("AfineGridGrp", O.AfineGridGrp);
    X.Begin("InfoToolCoord");
    WriteInfoTool(X, O.InfoToolCoord);
    X.End();
    X.Int("ToolMode", O.ToolMode);
    X.Int("NewToolType", O.NewToolType);
    X.Int("NewSubType", O.NewSubType);
    X.Int("PlgnMarkerPos", O.PlgnMarkerPos);
    X.Begin("LabelVisible");
    // The number in the name is the array index: Tool0 is LabelVisible[0], and the last is
    // ToolTypeCount minus 1.
    for (int32_t I = 0; I < ToolTypeCount; ++I)
        X.Bool(QStringLiteral("Tool%1").arg(I), O.LabelVisible[I] != 0);
    X.End();
    X.Bool("BkgVisTools", O.BkgVisTools);
    X.Int("SubEventTool", O.SubEventTool);
    X.Int("AngleUnit", O.AngleUnit);
    X.Real("FactorR", O.FactorR);
    X.Real("FactorG", O.FactorG);
    X.Real("FactorB", O.FactorB);
    X.Bool("bIsImgChanged", O.bIsImgChanged);
    // Name and member both come from the ImgSizeSwitches table, so a row added there appears in
    // the dump without a change here. The name becomes an element name, so it must be valid as
    // one. S.Field binds before the member-pointer access, which in turn binds before the
    // comparison.
    for (const TImgSizeSwitch &S : ImgSizeSwitches)
        X.Bool(S.Name, O.*S.Field != 0);
    X.Int("nDesaturate", O.nDesaturate);
    X.Bool("bIsScanned", O.bIsScanned);
}

// Walks the buffer from the outside in: each image gets its data header and then its operating
// header, which in turn holds the tools. It only reads, and leaves the root element for ToXML to
// open and close.
void WriteBuff(TXmlOut &X, const tImgBuff &B)
{
    X.Bool("flgSingleForm", B.flgSingleForm != 0);
    X.Int("iActImg", B.iActImg);
    X.Int("iScanImg", B.iScanImg);
    X.Int("iActSpc", B.iActSpc);
    X.Begin("ImgArr");
    for (size_t I = 0; I < B.ImgArr.size(); ++I) {
        const tImg &Img = B.ImgArr[I];
        X.Begin("Img");
        // The index and the three handles must be written before DataHdrImg is opened, because
        // opening a child ends the attribute list of Img. Images are not skipped, so N is the true
        // index in ImgArr.
        X.Attr("N", QString::number(I));
        X.Attr("hImgX", QString::number(Img.hImgX));
        X.Attr("hImgY", QString::number(Img.hImgY));
        X.Attr("hImgZ", QString::number(Img.hImgZ));
        X.Begin("DataHdrImg");
        WriteDataHdr(X, Img.DataHdrImg);
        X.End();
        X.Begin("OprHdrImg");
        WriteOprHdr(X, Img.OprHdrImg);
        X.End();
        X.End();
    }
    X.End();
    X.Int("iDataType", B.iDataType);
    X.Bool("FilmMode", B.FilmMode != 0);
    X.Bool("ClearAllImgOnResizeBuff", B.ClearAllImgOnResizeBuff != 0);
    X.Bool("SetSizeAllImgAsCCD", B.SetSizeAllImgAsCCD != 0);
    X.Bool("RestoreScanPosOnChangeCfg", B.RestoreScanPosOnChangeCfg != 0);
    X.Ref("edNumImg", !B.edNumImg.isNull());
    X.Ref("edNumCheckedImg", !B.edNumCheckedImg.isNull());
    X.Ref("chbxClearAllImg", !B.chbxClearAllImg.isNull());
    X.Ref("chbxSetSizeAsCCD", !B.chbxSetSizeAsCCD.isNull());
    X.Ref("cmbxDataType", !B.cmbxDataType.isNull());
    X.Ref("chbxRestoreScanPos", !B.chbxRestoreScanPos.isNull());
    X.Ref("ImgList", !B.ImgList.isNull());
    X.Bool("ImgListDrawPermit", B.ImgListDrawPermit);
    X.Ref("ImgGlyphPanel", !B.ImgGlyphPanel.isNull());
    X.Ref("ImgListGlyph", !B.ImgListGlyph.isNull());
    X.Int("hGlyphImg", B.hGlyphImg);
    X.Int("iPrevActImg", B.iPrevActImg);
    X.Bool("AverageInStripe", B.AverageInStripe != 0);
    X.Bool("AverageInPolyline", B.AverageInPolyline != 0);
    X.Bool("AverageInDblCrl", B.AverageInDblCrl != 0);
    X.Bool("AverageInCircle", B.AverageInCircle != 0);
    X.Int("ContrastMode", B.ContrastMode);
    X.Bool("RepaintHistog", B.RepaintHistog != 0);
    X.Bool("bVisBtnToolsDefined", B.bVisBtnToolsDefined);
    {
        const TScaleViewProps &S = B.ScaleViewProps;
        X.Begin("ScaleViewProps");
        X.Bool("bIsScaleVis", S.bIsScaleVis);
        X.Int("ScaleColor", S.ScaleColor);
        X.Int("ScaleFontColor", S.ScaleFontColor);
        X.Int("ScaleBkgrColor", S.ScaleBkgrColor);
        X.Int("ScalePosition", S.ScalePosition);
        X.Int("ScaleWidth", S.ScaleWidth);
        X.Int("ScaleStyle", S.ScaleStyle);
        X.Int("ScaleThick", S.ScaleThick);
        X.Int("ScaleHeight", S.ScaleHeight);
        X.Int("ScaleFontSize", S.ScaleFontSize);
        X.Real("ScaleFontCoeff", S.ScaleFontCoeff);
        X.Int("ScaleOrient", S.ScaleOrient);
        X.Int("ScalePosX", S.ScalePosX);
        X.Int("ScalePosY", S.ScalePosY);
        X.Bool("ScaleBarBkgVis", S.ScaleBarBkgVis != 0);
        X.Bool("ScaleTxtBkgVis", S.ScaleTxtBkgVis != 0);
        X.End();
    }
    {
        const TToolLegendViewProps &T = B.ToolLegendViewProps;
        X.Begin("ToolLegendViewProps");
        X.Int("ToolLegendBkgColor", T.ToolLegendBkgColor);
        X.Text("ToolLegendFontName", T.ToolLegendFontName);
        X.Int("ToolLegendFontSize", T.ToolLegendFontSize);
        X.Int("ToolLegendFontColor", T.ToolLegendFontColor);
        X.Bool("bIsPaintToolLen", T.bIsPaintToolLen);
        X.Bool("bIsPaintToolArea", T.bIsPaintToolArea);
        X.Bool("bIsPaintToolSum", T.bIsPaintToolSum);
        X.Bool("bIsPaintToolLegUns", T.bIsPaintToolLegUns);
        X.Int("nToolPrintMode", T.nToolPrintMode);
        X.Bool("bIsMarkActTool", T.bIsMarkActTool);
        X.End();
    }
    {
        X.Begin("RulerViewProps");
        X.Bool("RulerVisible", B.RulerViewProps.RulerVisible);
        X.Int("RulerFontSize", B.RulerViewProps.RulerFontSize);
        X.Int("RulerColor", B.RulerViewProps.RulerColor);
        X.End();
    }
    X.Bool("bIsBurnScaleOnSave", B.bIsBurnScaleOnSave);
    X.Bool("bIsBurnToolsOnSave", B.bIsBurnToolsOnSave);
    X.Bool("bIsPnlFileVis", B.bIsPnlFileVis);
    X.Bool("bIsFFTMode", B.bIsFFTMode);
    X.Bool("bIsToolsBound", B.bIsToolsBound);
    X.Bool("bIsZoomImgByWnd", B.bIsZoomImgByWnd);
    X.Bool("bIsWndFixedSize", B.bIsWndFixedSize);
    X.Bool("bIsSyncRangePal", B.bIsSyncRangePal);
    X.Bool("bIsThresholdMode", B.bIsThresholdMode != 0);
    X.Int("SpcBuff", B.SpcBuff);
    // Here too the names part from the members: SpcWndInd is nSpcWnd, and further down
    // ToolsHistoryMaxSize is nToolsHistoryMaxSize and CenterLocked is bCenterLocked.
    X.Int("SpcWndInd", B.nSpcWnd);
    X.Int("IndDataCube", B.IndDataCube);
    X.Text("SrvNameDtCube", B.SrvNameDtCube);
    X.Real("FramesPerSecond", B.FramesPerSecond);
    X.UInt("LastFrameTime", B.LastFrameTime);
    X.Bool("bVisibleToolPanel", B.bVisibleToolPanel);
    X.Bool("bVisibleModeToolPanel", B.bVisibleModeToolPanel);
    X.Bool("bVisibleSearchPanel", B.bVisibleSearchPanel);
    X.Bool("bVisibleBotPanel", B.bVisibleBotPanel);
    X.Bool("bCalibrAllowed", B.bCalibrAllowed);
    X.Int("ToolPolylineDefType", B.ToolPolylineDefType);
    X.Int("ToolsHistoryMaxSize", B.nToolsHistoryMaxSize);
    X.Bool("CenterLocked", B.bCenterLocked != 0);
}

// Every line ends with CR LF; a CR LF already in a text stays as it is.
QString ToCrLf(const QString &S)
{
    QString Out;
    // Reserves room for one added CR per 16 characters, so 1600 characters get space for 1700. It
    // is an estimate, not a limit: a text with more line breaks just makes the string grow again.
    Out.reserve(S.size() + S.size() / 16);
    for (qsizetype I = 0; I < S.size(); ++I) {
        // Looks back in the source, not in the output, and tests I == 0 first so that nothing
        // before the text is read. From a LF b CR LF c comes a CR LF b CR LF c: only the bare LF
        // gains a CR. A CR without a following LF is copied unchanged.
        if (S[I] == QLatin1Char('\n') && (I == 0 || S[I - 1] != QLatin1Char('\r')))
            Out += QLatin1Char('\r');
        Out += S[I];
    }
    return Out;
}
} // namespace

// Returns either the whole document or one line of plain text that says what failed, so a crash
// report always has something to show instead of meeting a second exception from the walk. The two
// can be told apart by their start: a document opens with the XML declaration, a failure with the
// words Error occurred.
QString tImgBuff::ToXML() const
{
    try {
        // Declared before the writer so that it is destroyed after it; the writer points to this
        // string for its whole life.
        QString Out;
        TXmlOut X(Out);
        X.Writer().writeStartDocument(QStringLiteral("1.0"));
        // A fixed root: the buffer name is the user's and need not be a valid
        // element name, so it travels as an attribute.
        X.Begin(QStringLiteral("ImgBuff"));
        X.Attr(QStringLiteral("Name"), NameBuff);
        WriteBuff(X, *this);
        X.End();
        X.Writer().writeEndDocument();
        // The writer keeps an error once it has occurred, so one test after the last write covers
        // the whole walk. The throw leads into the handlers below, so a damaged text is not
        // returned as if it were complete.
        if (X.Writer().hasError())
            throw EPictoraError("the XML writer failed");
        // Done once at the end, because the writer's own line breaks and those inside the texts
        // are then treated alike. An XML parser turns CR LF back into LF, so the content does not
        // change for it.
        return ToCrLf(Out);
    } catch (const std::exception &E) {
        return QStringLiteral("Error occurred while storing image info: ") + QString::fromUtf8(E.what());
    } catch (...) {
        // Catches thrown values that do not derive from std::exception; they carry no message that
        // could be read here.
        return QStringLiteral("Error occurred while storing image info: unknown error");
    }
}
