/*
 * Checks the text that tImgBuff::ToXML returns, once character by character and otherwise through
 * a DOM parser. A helper fills a buffer with values that show how numbers, flags, text and object
 * references are written, and its dump must equal the golden text after the line ends are matched.
 * The other tests build smaller buffers to look at awkward text, an empty image array, a
 * referenced object that is destroyed, and a value that cannot be converted. The helper's values
 * and the golden text belong together, so a change to one needs the matching change to the other.
 */
#include "core/Img_H.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtXml/QDomDocument>

#include <memory>

namespace {
// A small buffer: one 7 x 5 image with one tool of two points.
tImgBuff MakeSmallBuffer(QObject &Edit)
{
    // Fields not set here keep their defaults, and the golden text fixes those too, such as hImgX
    // at -1 or ScaleFontSize at 9. A changed default therefore fails the exact comparison just as
    // a changed format does.
    tImgBuff B;
    B.NameBuff = "TMP";
    // Flags are held as numbers. This -1 and the 1 given to T.Visible both have to come out as
    // true, so a comparison with 1 would not be enough.
    B.flgSingleForm = -1;
    B.iScanImg = 0;
    // Written as its numeric code, which the golden text expects to be 3, not as a name.
    B.iDataType = itWord;
    // Only the fact that the reference is set reaches the dump: Assigned is true here and false
    // for edNumCheckedImg, which stays unset. Edit belongs to the caller and must still exist when
    // ToXML runs.
    B.edNumImg = &Edit;
    B.SpcBuff = -1;
    B.FramesPerSecond = 12.5;
    // Above INT32_MAX, which is 2147483647. Printed through a signed 32-bit type it would read
    // -294967296. ToolsUID gets the same value for the same reason.
    B.LastFrameTime = 4000000000u;
    B.nToolsHistoryMaxSize = 20;
    B.ImgArr.resize(1);
    // I, and H and O taken from it below, refer into ImgArr[0]. The array needs its final size
    // before this point, since growing it later could leave them dangling.
    tImg &I = B.ImgArr[0];
    // Only one of the three handles is set, so an exchange of the attributes would show: the
    // golden text has -1, -1 and 3.
    I.hImgZ = 3;
    TDataHdrImg &H = I.DataHdrImg;
    // The half shows that the fraction survives and that the value is written as a plain number,
    // not as a calendar date.
    H.DateTime = 45000.5;
    // The text goes in through the helper function. The golden text expects it in DataInfo while
    // DataInfoW stays empty.
    DataHdrImgSetDataInfo(H, "note");
    // Unequal sizes make an exchange of X and Y visible. Their product, 7 * 5 = 35, is also the
    // value given to StatPrm.Num.
    H.Xsize = 7;
    H.Ysize = 5;
    // A single cannot hold 0.1 exactly. Widened to double and written with 15 significant digits
    // it reads 0.100000001490116, whereas the whole number 4095 gets no decimal point.
    H.MinZ = 0.1f;
    H.MaxZ = 4095;
    H.StatPrm.Num = 35;
    // Small enough to need the exponent form, which the golden text expects as 1E-20, with a
    // capital E and no padding zeros.
    H.StatPrm.Mean = 1e-20;
    H.StatPrm.ItIsRGB = 0;
    // One byte above 0x7F. It must be decoded as the single character é; read as UTF-8 it would be
    // an incomplete sequence.
    H.CameraType = "Cam \xE9";
    H.ToolsUID = 4000000000u;
    H.nCenterDX = -3;
    H.nCenterDY = 4;
    // The highest and the lowest bit are set: 2^63 + 1 = 9223372036854775809. A signed type would
    // print a negative number, and a detour through double would lose the final 1.
    H.nVersionCreated = 0x8000000000000001ull;
    tOprHdrImg &O = I.OprHdrImg;
    O.NameImg = "image1";
    O.bHistogMinMaxReady = 1;
    O.dShiftedMax = 255;
    // Just one entry is set, so an index shifted by one would show up in Tool0 or Tool2 of the
    // golden text.
    O.LabelVisible[1] = 1;
    TToolImg T;
    T.TypeTool = 1;
    // The dump rounds these coordinates to whole numbers, with halves going to the even neighbour:
    // 1.5 and 2.5 both give 2, and -0.5 gives 0 without a minus sign. OldPoint1 below is written
    // with its fraction, 0.25.
    T.DblCoord = {TDoublePoint(1.5, 2.5), TDoublePoint(-0.5, 7)};
    T.Color = 0xFF;
    T.Params = {1, 0.5, 0, -2};
    // The less-than sign and the ampersand are markup in XML, so the golden text holds them as
    // entities.
    T.TxtLegend = "a < b & c";
    T.Visible = 1;
    T.OldPoint1 = TDoublePoint(0.25, -1);
    T.LineCoeffA = {1, 2};
    // The braces fill the channels in the order b, g, r, so 0.5 is the blue one. The dump names
    // red first, which gives R 2, G 1, B 0.5.
    T.BufPxl.WriteClr = TRGBF32{0.5f, 1, 2};
    O.ToolImgArr.emplace_back(T);
    return B;
}

// Written LF here; the dump ends every line with CR LF.
const char *const SmallBufferGolden = R"xml(<?xml version="1.0"?>
<ImgBuff Name="TMP">
  <flgSingleForm>true</flgSingleForm>
  <iActImg>0</iActImg>
  <iScanImg>0</iScanImg>
  <iActSpc>0</iActSpc>
  <ImgArr>
    <Img N="0" hImgX="-1" hImgY="-1" hImgZ="3">
      <DataHdrImg>
        <DateTime>45000.5</DateTime>
        <DataInfo>note</DataInfo>
        <DataExposure>0</DataExposure>
        <oldEMSMagnification>0</oldEMSMagnification>
        <EMSHightVoltage>0</EMSHightVoltage>
        <EMSEnergy>0</EMSEnergy>
        <Xsize>7</Xsize>
        <Ysize>5</Ysize>
        <MinZ>0.100000001490116</MinZ>
        <MaxZ>4095</MaxZ>
        <MeanZ>0</MeanZ>
        <NumBits>0</NumBits>
        <res5>0</res5>
        <res6>0</res6>
        <MetricCoeffX>1</MetricCoeffX>
        <DataFlags>0</DataFlags>
        <HorzGrpImg>1</HorzGrpImg>
        <VertGrpImg>1</VertGrpImg>
        <EMSSpcMagn>0</EMSSpcMagn>
        <OriginDX>0</OriginDX>
        <OriginDY>0</OriginDY>
        <visZmin>0</visZmin>
        <visZmax>0</visZmax>
        <PnrmX>0</PnrmX>
        <PnrmY>0</PnrmY>
        <LeftWndImg>0</LeftWndImg>
        <RightWndImg>0</RightWndImg>
        <TopWndImg>0</TopWndImg>
        <BottomWndImg>0</BottomWndImg>
        <IndexPalette>0</IndexPalette>
        <ZoomCoeffImg>1</ZoomCoeffImg>
        <MountShiftX>0</MountShiftX>
        <MountShiftY>0</MountShiftY>
        <UnitX>0</UnitX>
        <UnitY>0</UnitY>
        <UnitZ>0</UnitZ>
        <MetricCoeffY>1</MetricCoeffY>
        <RulerDirX>0</RulerDirX>
        <RulerDirY>0</RulerDirY>
        <IsotropicMetric>0</IsotropicMetric>
        <SumZ>0</SumZ>
        <StatPrm>
          <Num>35</Num>
          <Xmin>0</Xmin>
          <Ymin>0</Ymin>
          <Xmax>0</Xmax>
          <Ymax>0</Ymax>
          <Min>0</Min>
          <Max>0</Max>
          <Sum>0</Sum>
          <Mean>1E-20</Mean>
          <Vari>0</Vari>
          <Rms>0</Rms>
          <Xcm>0</Xcm>
          <Ycm>0</Ycm>
          <accVari>0</accVari>
          <accXcm>0</accXcm>
          <accYcm>0</accYcm>
          <ItIsRGB>false</ItIsRGB>
        </StatPrm>
        <bIsStatDefined>false</bIsStatDefined>
        <EMSMagnification>0</EMSMagnification>
        <DataInfoW/>
        <rngZMin>0</rngZMin>
        <rngZMax>0</rngZMax>
        <CameraType>Cam é</CameraType>
        <Firmware/>
        <MicroscopeType/>
        <SoftwareName/>
        <LongComment/>
        <AuthorCreator/>
        <IntensCalibrCoeff>1</IntensCalibrCoeff>
        <IntensUnitName>&lt;$Counts$&gt;</IntensUnitName>
        <MagnName/>
        <CamLenName/>
        <LastFileName/>
        <EncryptMode>0</EncryptMode>
        <Extension Assigned="false"/>
        <ToolsUID>4000000000</ToolsUID>
        <bIsHistDefined>false</bIsHistDefined>
        <CalibrOffsetX>0</CalibrOffsetX>
        <CalibrOffsetY>0</CalibrOffsetY>
        <Center DX="-3" DY="4"/>
        <EMSGoniomPosX>0</EMSGoniomPosX>
        <EMSGoniomPosY>0</EMSGoniomPosY>
        <EMSGoniomPosZ>0</EMSGoniomPosZ>
        <EMSGoniomPosT>0</EMSGoniomPosT>
        <CashDataType>0</CashDataType>
        <VersionCreated>9223372036854775809</VersionCreated>
        <VersionModified>0</VersionModified>
        <EftemFileData/>
      </DataHdrImg>
      <OprHdrImg>
        <ImageEvents>0</ImageEvents>
        <HistogMinMax ShiftedMin="0" ShiftedMax="255" Ready="true"/>
        <NameImg>image1</NameImg>
        <FilePath/>
        <FileExt/>
        <DiskFileName/>
        <OverlayImg Assigned="false"/>
        <OverlayColor>0</OverlayColor>
        <OverlayVis>false</OverlayVis>
        <LockImg>false</LockImg>
        <Selected>false</Selected>
        <PaintMetrStd>false</PaintMetrStd>
        <ImgForm Assigned="false"/>
        <ZoomImgSign>0</ZoomImgSign>
        <OldZoom>1</OldZoom>
        <IsZoomStored>false</IsZoomStored>
        <ImgZoomVal>1</ImgZoomVal>
        <ToolImgArr>
          <Tool>
            <TypeTool>1</TypeTool>
            <SubType>0</SubType>
            <FlagsTool>0</FlagsTool>
            <Coords>
              <Coord X="2" Y="2"/>
              <Coord X="0" Y="7"/>
            </Coords>
            <iActPoint>0</iActPoint>
            <Color>255</Color>
            <BkgColor>0</BkgColor>
            <BkgColorVisible>false</BkgColorVisible>
            <Params>
              <Param>1</Param>
              <Param>0.5</Param>
              <Param>0</Param>
              <Param>-2</Param>
            </Params>
            <TxtParam/>
            <WideParam/>
            <TxtLegend>a &lt; b &amp; c</TxtLegend>
            <FontName/>
            <TxtLegLen/>
            <TxtLegArea/>
            <TxtLegSum/>
            <Tag/>
            <SpcTag/>
            <FontSize>0</FontSize>
            <FontColor>0</FontColor>
            <RotAngle>0</RotAngle>
            <GroupIndex>0</GroupIndex>
            <ToolUID>0</ToolUID>
            <Select>false</Select>
            <Active>false</Active>
            <Visible>true</Visible>
            <Hitplace>0</Hitplace>
            <Enable>0</Enable>
            <OldParam1>0</OldParam1>
            <OldPoint1 X="0.25" Y="-1"/>
            <OldPoint2 X="0" Y="0"/>
            <IsCreating>false</IsCreating>
            <MarkerPntrVis>false</MarkerPntrVis>
            <MarkerPntrWidth>0</MarkerPntrWidth>
            <MarkerPntrFill>false</MarkerPntrFill>
            <MarkerBorderVis>false</MarkerBorderVis>
            <MarkerTextVis>false</MarkerTextVis>
            <BufPxl>
              <bpCanvas Assigned="false"/>
              <NumPxl>0</NumPxl>
              <PaintPxl>false</PaintPxl>
              <SavePxl>false</SavePxl>
              <BurnPxl>false</BurnPxl>
              <hBurnImg>-1</hBurnImg>
              <DstType>0</DstType>
              <ArrType>0</ArrType>
              <PxlParam InUse="false"/>
              <MinVal>0</MinVal>
              <MaxVal>0</MaxVal>
              <WriteClr R="2" G="1" B="0.5"/>
            </BufPxl>
            <LineCoeffA A0="1" A1="2"/>
            <LineCoeffB B0="0" B1="0"/>
          </Tool>
        </ToolImgArr>
        <CurrTypeTool>0</CurrTypeTool>
        <CurrIndTool>-1</CurrIndTool>
        <PolygonGrp>0</PolygonGrp>
        <AfineGridGrp>0</AfineGridGrp>
        <InfoToolCoord>
          <ToolUnitName/>
          <ToolCoordInf/>
          <ToolX1>0</ToolX1>
          <ToolY1>0</ToolY1>
          <ToolX2>0</ToolX2>
          <ToolY2>0</ToolY2>
          <ToolX3>0</ToolX3>
          <ToolY3>0</ToolY3>
          <ToolZ>0</ToolZ>
          <ToolMetricX1>0</ToolMetricX1>
          <ToolMetricY1>0</ToolMetricY1>
          <ToolMetricX2>0</ToolMetricX2>
          <ToolMetricY2>0</ToolMetricY2>
          <ToolDeltaX_R1>0</ToolDeltaX_R1>
          <ToolDeltaY_R2>0</ToolDeltaY_R2>
          <ToolAngle>0</ToolAngle>
          <ToolPerimeter>0</ToolPerimeter>
          <ToolLength>0</ToolLength>
          <ToolArea>0</ToolArea>
          <ToolThickness>0</ToolThickness>
          <ToolSum>0</ToolSum>
          <FirstSegment>0</FirstSegment>
          <SecondSegment>0</SecondSegment>
          <ToolParams P0="0" P1="0" P2="0" P3="0"/>
        </InfoToolCoord>
        <ToolMode>0</ToolMode>
        <NewToolType>0</NewToolType>
        <NewSubType>0</NewSubType>
        <PlgnMarkerPos>0</PlgnMarkerPos>
        <LabelVisible>
          <Tool0>false</Tool0>
          <Tool1>true</Tool1>
          <Tool2>false</Tool2>
          <Tool3>false</Tool3>
          <Tool4>false</Tool4>
          <Tool5>false</Tool5>
          <Tool6>false</Tool6>
          <Tool7>false</Tool7>
          <Tool8>false</Tool8>
          <Tool9>false</Tool9>
          <Tool10>false</Tool10>
          <Tool11>false</Tool11>
          <Tool12>false</Tool12>
          <Tool13>false</Tool13>
          <Tool14>false</Tool14>
          <Tool15>false</Tool15>
          <Tool16>false</Tool16>
          <Tool17>false</Tool17>
          <Tool18>false</Tool18>
          <Tool19>false</Tool19>
          <Tool20>false</Tool20>
          <Tool21>false</Tool21>
        </LabelVisible>
        <BkgVisTools>false</BkgVisTools>
        <SubEventTool>0</SubEventTool>
        <AngleUnit>0</AngleUnit>
        <FactorR>1</FactorR>
        <FactorG>1</FactorG>
        <FactorB>1</FactorB>
        <bIsImgChanged>false</bIsImgChanged>
        <bIsSizeRectEnable>false</bIsSizeRectEnable>
        <bIsSizeCircleEnable>false</bIsSizeCircleEnable>
        <bIsSizeLineEnable>false</bIsSizeLineEnable>
        <bIsSizeLnStripeEnable>false</bIsSizeLnStripeEnable>
        <bIsSizePolygonEnable>false</bIsSizePolygonEnable>
        <bIsSizePolylineEnable>false</bIsSizePolylineEnable>
        <bIsSizeSectorEnable>false</bIsSizeSectorEnable>
        <bIsSizeDblCircleEnable>false</bIsSizeDblCircleEnable>
        <bIsSizeEllipseEnable>false</bIsSizeEllipseEnable>
        <nDesaturate>0</nDesaturate>
        <bIsScanned>false</bIsScanned>
      </OprHdrImg>
    </Img>
  </ImgArr>
  <iDataType>3</iDataType>
  <FilmMode>false</FilmMode>
  <ClearAllImgOnResizeBuff>false</ClearAllImgOnResizeBuff>
  <SetSizeAllImgAsCCD>false</SetSizeAllImgAsCCD>
  <RestoreScanPosOnChangeCfg>false</RestoreScanPosOnChangeCfg>
  <edNumImg Assigned="true"/>
  <edNumCheckedImg Assigned="false"/>
  <chbxClearAllImg Assigned="false"/>
  <chbxSetSizeAsCCD Assigned="false"/>
  <cmbxDataType Assigned="false"/>
  <chbxRestoreScanPos Assigned="false"/>
  <ImgList Assigned="false"/>
  <ImgListDrawPermit>false</ImgListDrawPermit>
  <ImgGlyphPanel Assigned="false"/>
  <ImgListGlyph Assigned="false"/>
  <hGlyphImg>-1</hGlyphImg>
  <iPrevActImg>0</iPrevActImg>
  <AverageInStripe>false</AverageInStripe>
  <AverageInPolyline>false</AverageInPolyline>
  <AverageInDblCrl>false</AverageInDblCrl>
  <AverageInCircle>false</AverageInCircle>
  <ContrastMode>0</ContrastMode>
  <RepaintHistog>false</RepaintHistog>
  <bVisBtnToolsDefined>false</bVisBtnToolsDefined>
  <ScaleViewProps>
    <bIsScaleVis>false</bIsScaleVis>
    <ScaleColor>65535</ScaleColor>
    <ScaleFontColor>65535</ScaleFontColor>
    <ScaleBkgrColor>8388608</ScaleBkgrColor>
    <ScalePosition>1</ScalePosition>
    <ScaleWidth>1</ScaleWidth>
    <ScaleStyle>1</ScaleStyle>
    <ScaleThick>1</ScaleThick>
    <ScaleHeight>3</ScaleHeight>
    <ScaleFontSize>9</ScaleFontSize>
    <ScaleFontCoeff>1</ScaleFontCoeff>
    <ScaleOrient>0</ScaleOrient>
    <ScalePosX>0</ScalePosX>
    <ScalePosY>0</ScalePosY>
    <ScaleBarBkgVis>true</ScaleBarBkgVis>
    <ScaleTxtBkgVis>true</ScaleTxtBkgVis>
  </ScaleViewProps>
  <ToolLegendViewProps>
    <ToolLegendBkgColor>536870911</ToolLegendBkgColor>
    <ToolLegendFontName>Arial</ToolLegendFontName>
    <ToolLegendFontSize>14</ToolLegendFontSize>
    <ToolLegendFontColor>65280</ToolLegendFontColor>
    <bIsPaintToolLen>false</bIsPaintToolLen>
    <bIsPaintToolArea>false</bIsPaintToolArea>
    <bIsPaintToolSum>false</bIsPaintToolSum>
    <bIsPaintToolLegUns>true</bIsPaintToolLegUns>
    <nToolPrintMode>0</nToolPrintMode>
    <bIsMarkActTool>true</bIsMarkActTool>
  </ToolLegendViewProps>
  <RulerViewProps>
    <RulerVisible>false</RulerVisible>
    <RulerFontSize>10</RulerFontSize>
    <RulerColor>65535</RulerColor>
  </RulerViewProps>
  <bIsBurnScaleOnSave>false</bIsBurnScaleOnSave>
  <bIsBurnToolsOnSave>false</bIsBurnToolsOnSave>
  <bIsPnlFileVis>false</bIsPnlFileVis>
  <bIsFFTMode>false</bIsFFTMode>
  <bIsToolsBound>false</bIsToolsBound>
  <bIsZoomImgByWnd>false</bIsZoomImgByWnd>
  <bIsWndFixedSize>false</bIsWndFixedSize>
  <bIsSyncRangePal>false</bIsSyncRangePal>
  <bIsThresholdMode>false</bIsThresholdMode>
  <SpcBuff>-1</SpcBuff>
  <SpcWndInd>-1</SpcWndInd>
  <IndDataCube>0</IndDataCube>
  <SrvNameDtCube/>
  <FramesPerSecond>12.5</FramesPerSecond>
  <LastFrameTime>4000000000</LastFrameTime>
  <bVisibleToolPanel>false</bVisibleToolPanel>
  <bVisibleModeToolPanel>false</bVisibleModeToolPanel>
  <bVisibleSearchPanel>false</bVisibleSearchPanel>
  <bVisibleBotPanel>false</bVisibleBotPanel>
  <bCalibrAllowed>false</bCalibrAllowed>
  <ToolPolylineDefType>0</ToolPolylineDefType>
  <ToolsHistoryMaxSize>20</ToolsHistoryMaxSize>
  <CenterLocked>false</CenterLocked>
</ImgBuff>
)xml";

// Parses a dump and returns its root element. Doc comes from the caller because DOM elements only
// refer to the tree that the document owns, so it must live as long as they are used.
QDomElement Parse(const QString &Xml, QDomDocument &Doc)
{
    QString Msg;
    int Line = 0;
    // A parse error is reported with the parser's message and line, but the test goes on, because
    // the ASSERT macros only work in functions that return void. Later lookups on a null root then
    // simply find nothing.
    EXPECT_TRUE(Doc.setContent(Xml, &Msg, &Line)) << Msg.toStdString() << " line " << Line;
    return Doc.documentElement();
}
} // namespace

TEST(ImgXml, SmallBufferGivesTheGoldenText)
{
    QObject Edit;
    const QString Xml = MakeSmallBuffer(Edit).ToXML();
    // The golden literal is UTF-8 with plain LF, so it is decoded and its line ends are widened
    // first. Comparing std::string values lets a mismatch be printed as readable text.
    EXPECT_EQ(Xml.toStdString(), QString::fromUtf8(SmallBufferGolden).replace("\n", "\r\n").toStdString());
}

TEST(ImgXml, UserNameOfAnyFormKeepsTheDumpValid)
{
    // The name is the user's: blanks, markup and control codes must not break the dump.
    tImgBuff B;
    // The name lands in an attribute, so its quotes need escaping as well. Code 1 is not allowed
    // in XML 1.0 even as a character reference; it has to be replaced, here by U+FFFD.
    B.NameBuff = QString::fromUtf8("my \"buf\" <1> & co\x01");
    B.ImgArr.resize(1);
    // Code 2 and 0xD800, half of a surrogate pair without its partner, cannot stand in XML either.
    // Each one is replaced separately, so the text ends in two U+FFFD. The line feed is legal and
    // has to stay.
    B.ImgArr[0].DataHdrImg.LongComment = QString("line1\nline2\x02") + QChar(0xD800);
    const QString Xml = B.ToXML();
    QDomDocument Doc;
    const QDomElement Root = Parse(Xml, Doc);
    EXPECT_EQ(Root.tagName(), "ImgBuff");
    // Parsing undoes the escaping, so the quotes, brackets and ampersand come back unchanged and
    // only the control code differs from the input.
    EXPECT_EQ(Root.attribute("Name"), QString::fromUtf8("my \"buf\" <1> & co\uFFFD"));
    const QDomElement Comment =
        Root.firstChildElement("ImgArr").firstChildElement("Img").firstChildElement("DataHdrImg").firstChildElement(
            "LongComment");
    // The dump has CR LF inside this text as well, but an XML parser hands every line break over
    // as a single LF. Hence the plain line feed in the expected string.
    EXPECT_EQ(Comment.text(), QString::fromUtf8("line1\nline2\uFFFD\uFFFD"));
    // Every line ends with CR LF, a text's own line break included, never CR CR LF.
    EXPECT_EQ(Xml.count("\n"), Xml.count("\r\n"));
    // The count above cannot notice CR CR LF, since that also contains one CR LF for each LF. This
    // catches a line end that was converted twice.
    EXPECT_FALSE(Xml.contains("\r\r"));
    EXPECT_TRUE(Xml.endsWith("</ImgBuff>\r\n"));
}

TEST(ImgXml, BufferWithoutImagesAndReferencesThatWentAway)
{
    tImgBuff B;
    B.NameBuff = "BUFFER1";
    auto List = std::make_unique<QObject>();
    // The buffer gets a bare pointer, while ownership stays with List, so the test can destroy the
    // object under the buffer later on.
    B.ImgList = List.get();
    QDomDocument Doc;
    QDomElement Root = Parse(B.ToXML(), Doc);
    EXPECT_EQ(Root.attribute("Name"), "BUFFER1");
    const QDomElement Arr = Root.firstChildElement("ImgArr");
    // An absent element also reports no child nodes, so without this check a dump that lacks
    // ImgArr would pass the next line.
    ASSERT_FALSE(Arr.isNull());
    EXPECT_FALSE(Arr.hasChildNodes());
    EXPECT_EQ(Root.firstChildElement("hGlyphImg").text(), "-1");
    // The element order is part of the format: the empty array still keeps its place directly
    // before iDataType.
    EXPECT_EQ(Arr.nextSiblingElement().tagName(), "iDataType");
    EXPECT_EQ(Root.firstChildElement("ImgList").attribute("Assigned"), "true");
    // No memory addresses: a reference only tells whether it is set.
    EXPECT_EQ(Root.firstChildElement("ImgList").text(), "");
    // Only the object is destroyed; B.ImgList is not touched. The second dump must report it as
    // unassigned, so the buffer's reference has to follow the object's lifetime, as a QPointer
    // does.
    List.reset();
    Root = Parse(B.ToXML(), Doc);
    EXPECT_EQ(Root.firstChildElement("ImgList").attribute("Assigned"), "false");
}

TEST(ImgXml, FailureGivesTheErrorTextInsteadOfThrowing)
{
    tImgBuff B;
    B.NameBuff = "TMP";
    B.ImgArr.resize(1);
    TToolImg T;
    // INT32_MAX is 2147483647, so 3000000000 does not fit. The point sits deep inside the tree,
    // where the dump's opening elements come before it.
    T.DblCoord = {TDoublePoint(3e9, 0)}; // beyond int32 once rounded
    B.ImgArr[0].OprHdrImg.ToolImgArr.emplace_back(T);
    // Declared outside the macro so that the returned text can be examined afterwards.
    QString Xml;
    EXPECT_NO_THROW(Xml = B.ToXML());
    EXPECT_TRUE(Xml.startsWith("Error occurred while storing image info: ")) << Xml.left(80).toStdString();
    // Whatever was built before the failure must be dropped. The caller gets either a whole dump
    // or the error text, not a mixture.
    EXPECT_FALSE(Xml.contains("<ImgBuff"));
}
