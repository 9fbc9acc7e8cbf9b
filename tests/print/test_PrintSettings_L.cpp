// The print object's settings file: what is written, what a hand-made or
// damaged file gives, and the configuration's writer.
#include "print/PrintPreview_U.h"
#include "print/PrintSettings_L.h"

#include "TestUtil.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The user fields land from index 2 on: with N = 2, "Field 1" is field 2 and "Field 2" is field 3,
// which the indexes in the tests below count on.
void AddUserFields(TPrintObject &P, int32_t N)
{
    for (int32_t K = 0; K < N; ++K)
        P.AddField(QStringLiteral("Field %1").arg(K + 1), 0);
}

void WriteFile(const QString &Name, const QByteArray &Text)
{
    // F closes when it goes out of scope, so the text is on disk before a test restores from the
    // file.
    QFile F(Name);
    // A failed ASSERT leaves only this helper; the calling test runs on with no file written.
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text);
}

// Evaluates one XPath expression with xmllint, so that the file is judged by a reader other than
// the program's own. Without the tool it returns a marker text instead of failing, and callers
// must test for that first.
QString Lint(const QString &File, const QString &XPath)
{
    const QString X = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (X.isEmpty())
        return QStringLiteral("<no xmllint>");
    QProcess P;
    P.start(X, {QStringLiteral("--xpath"), XPath, File});
    // EXPECT, not ASSERT: gtest's fatal checks return without a value, which a function returning
    // QString can't do.
    EXPECT_TRUE(P.waitForFinished(20000));
    // Trimmed because the tool ends its output with a line break.
    return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
}

TEST(PrintSettingsFile, StoredSettingsComeBackAndAnotherReaderSeesThem)
{
    const QString File = testutil::MakeTempFolder("print") + "/PrintCfg_1.xml";
    TPrintObject P;
    AddUserFields(P, 2);
    // Four different values rising in the order left, top, right, bottom, so that swapped sides
    // show up; the loop after the restore relies on them.
    P.SetMargin(pmLeft, 7);
    P.SetMargin(pmTop, 8);
    P.SetMargin(pmRight, 9);
    P.SetMargin(pmBottom, 10);
    P.PreviewLeft = 31;
    P.PreviewTop = 32;
    P.PreviewWidth = 800;
    P.PreviewHeight = 700;
    P.SettingsLeft = 41;
    P.SettingsTop = 42;
    P.SetFieldChecked(3, false);
    QFont F(QStringLiteral("Courier New"));
    F.setPointSize(14);
    F.setBold(true);
    F.setStrikeOut(true);
    P.SetFieldFont(2, F);
    P.SetFieldColor(2, 0x0000FF);
    P.SetFieldCharSet(2, 204);
    P.SetObjDecCoeff(3);
    // Markup characters and a line break, which must be escaped and kept in the element's text to
    // come back unchanged.
    P.SetComment(0, QStringLiteral("first <&> line\nsecond"));
    P.SetComment(5, QStringLiteral("last"));
    P.StoreSettings(File, QString());

    // Document element, node order and values as an XML tool reads them.
    const QString Order = Lint(File, "concat(name(/*), ' ', name(/*/*/*[1]), ' ', name(/*/*/*[2]), ' ', "
                                     "name(/*/*/*[3]), ' ', name(/*/*/*[4]), ' ', name(/*/*/*[5]), ' ', "
                                     "name(/*/*/*[6]))");
    if (Order != "<no xmllint>") {
        // The first name is the document element; the other six are the children of the element
        // below it, whose own name is not in the text.
        EXPECT_EQ(Order, "PrintPreview Margins Preview Settings Fields ObjectSizeDec Comments");
        EXPECT_EQ(Lint(File, "string(//Fields/@Number)"), "5");
        // Nodes are numbered from 1 and fields from 0, so Field_3 holds field 2.
        EXPECT_EQ(Lint(File, "string(//Field_3/@Name)"), "Field 1");
        EXPECT_EQ(Lint(File, "string(//Field_3/Font/@CharSet)"), "204");
        EXPECT_EQ(Lint(File, "string(//Field_3/Font/Style/@StrikeOut)"), "true");
        EXPECT_EQ(Lint(File, "string(//Margins/@Bottom)"), "10");
    }

    TPrintObject Q;
    // The same fields have to exist before the restore, which fills in fields by name and adds
    // none.
    AddUserFields(Q, 2);
    ASSERT_TRUE(Q.RestoreSettings(File, QString()));
    // The sides run from 0 to 3, so 7 + S gives 7, 8, 9 and 10 as set above.
    for (int32_t S = pmLeft; S <= pmBottom; ++S)
        EXPECT_EQ(Q.Margin(TPrintMargin(S)), 7 + S);
    EXPECT_EQ(Q.PreviewLeft, 31);
    EXPECT_EQ(Q.PreviewHeight, 700);
    EXPECT_EQ(Q.SettingsTop, 42);
    EXPECT_TRUE(Q.GetFieldChecked(2));
    EXPECT_FALSE(Q.GetFieldChecked(3));
    EXPECT_EQ(Q.GetFieldFont(2).family(), "Courier New");
    EXPECT_EQ(Q.GetFieldFont(2).pointSize(), 14);
    EXPECT_TRUE(Q.GetFieldFont(2).bold());
    EXPECT_FALSE(Q.GetFieldFont(2).italic());
    EXPECT_TRUE(Q.GetFieldFont(2).strikeOut());
    EXPECT_EQ(Q.GetFieldColor(2), 0x0000FFu);
    EXPECT_EQ(Q.GetFieldCharSet(2), 204);
    EXPECT_EQ(Q.GetFieldFont(0).pointSize(), 20);
    EXPECT_EQ(Q.ObjDecCoeff(), 3);
    EXPECT_EQ(Q.GetComment(0), "first <&> line\nsecond");
    EXPECT_EQ(Q.GetComment(5), "last");
    // Field 3 came back unchecked, so only field 2 is left in the first group.
    EXPECT_EQ(Q.Groups()[0], std::vector<int32_t>{2});
}

// Written by hand: a field this program lacks, a name in other letter case,
// a field node with its values missing, a character set out of range and a
// count far beyond the nodes present.
TEST(PrintSettingsFile, HandMadeFileAppliesWhatFitsAndSkipsTheRest)
{
    const QString File = testutil::MakeTempFolder("print") + "/PrintCfg_1.xml";
    // Nodes are matched by their Name, not their number: Field_2 goes to field 2 ("Field 1") and
    // Field_1 to field 3 ("Field 2"). "Field 6" has no counterpart, as only five user fields are
    // added.
    WriteFile(File, R"(<?xml version="1.0"?>
<PrintPreview><Configuration>
 <Margins Left="2" Top="6"/>
 <Fields Number="2000000000">
  <Field_2 Name="FIELD 1" Checked="false"><Font Name="Courier New" CharSet="300" Size="9"/></Field_2>
  <Field_3 Name="Field 6" Checked="false"/>
  <Field_1 Name="field 2"/>
  <Field_9 Name="Title" Checked="false"/>
 </Fields>
 <ObjectSizeDec>99</ObjectSizeDec>
 <Comments><Object_2>kept</Object_2></Comments>
</Configuration></PrintPreview>)");
    TPrintObject P;
    AddUserFields(P, 5);
    // Field 3 starts with a font, size and check state that differ from the defaults, so the
    // checks below can tell a reset from a value left alone.
    P.SetFieldFont(3, QFont(QStringLiteral("Courier New"), 30));
    P.SetFieldChecked(3, false);
    P.SetComment(0, QStringLiteral("before"));
    // A printer measured with an unprintable border of 5 mm on the left.
    TPrintMeasures M;
    M.Measured = true;
    // About 3.94 pixels per mm, so the left gutter of 20 pixels is 5.08 mm and the file's Left of
    // 2 comes out as 5.
    M.XPixPrmm = M.YPixPrmm = 100 / 25.4;
    M.PhysicalWidth = 850;
    M.PhysicalHeight = 1100;
    M.PrintableWidth = 800;
    M.PrintableHeight = 1050;
    M.GutterLeft = 20;
    P.SetMeasures(M);
    ASSERT_TRUE(P.RestoreSettings(File, QString()));

    EXPECT_EQ(P.Margin(pmLeft), 5); // raised to the border
    EXPECT_EQ(P.Margin(pmTop), 6);
    EXPECT_EQ(P.Margin(pmRight), 4); // missing: kept
    // The match ignores letter case, and the field then takes over the file's spelling.
    EXPECT_EQ(P.GetFieldName(2), "FIELD 1");
    EXPECT_FALSE(P.GetFieldChecked(2));
    EXPECT_EQ(P.GetFieldFont(2).family(), "Courier New");
    EXPECT_EQ(P.GetFieldFont(2).pointSize(), 9); // read on past the bad set
    EXPECT_EQ(P.GetFieldCharSet(2), 1);
    // A node with only a name takes every default.
    EXPECT_EQ(P.GetFieldName(3), "field 2");
    EXPECT_TRUE(P.GetFieldChecked(3));
    EXPECT_EQ(P.GetFieldFont(3).family(), "Arial");
    EXPECT_EQ(P.GetFieldFont(3).pointSize(), 12);
    EXPECT_EQ(P.GetFieldCharSet(3), 1);
    EXPECT_TRUE(P.GetFieldChecked(6)); // not in the file
    EXPECT_FALSE(P.GetFieldChecked(0)); // Field_9 is within the count
    // The file's 99 is limited to 30.
    EXPECT_EQ(P.ObjDecCoeff(), 30);
    EXPECT_EQ(P.GetComment(0), "before");
    // Object_2 is comment 1; comment 0 has no node in the file and keeps its text.
    EXPECT_EQ(P.GetComment(1), "kept");
}

TEST(PrintSettingsFile, MarginsSurviveWithoutAPrinterAndWithoutFieldCount)
{
    const QString File = testutil::MakeTempFolder("print") + "/PrintCfg_1.xml";
    WriteFile(File, R"(<PrintPreview><Configuration><Margins Left="12" Top="0" Right="250" Bottom="-3"/>
<Fields><Field_1 Name="Title" Checked="false"/></Fields></Configuration></PrintPreview>)");
    TPrintObject P;
    // The expected margins hold only while nothing is measured; with a measured printer the
    // unprintable border would count too, as in the test above.
    ASSERT_FALSE(P.Measures().Measured);
    ASSERT_TRUE(P.RestoreSettings(File, QString()));
    EXPECT_EQ(P.Margin(pmLeft), 12);
    EXPECT_EQ(P.Margin(pmTop), 0);
    // Without measures the margins are still held to 0 to 100 mm: 250 becomes 100, and the
    // bottom's -3 becomes 0.
    EXPECT_EQ(P.Margin(pmRight), 100);
    EXPECT_EQ(P.Margin(pmBottom), 0);
    EXPECT_TRUE(P.GetFieldChecked(0)); // no Number: no field is read
}

TEST(PrintSettingsFile, MissingFileOrElementChangesNothing)
{
    const QString Dir = testutil::MakeTempFolder("print");
    TPrintObject P;
    P.SetComment(0, QStringLiteral("stays"));
    EXPECT_FALSE(P.RestoreSettings(Dir + "/none.xml", QString()));
    // Well-formed, but with the wrong document element; its 5 must not reach the object, which
    // still has 0 at the end.
    WriteFile(Dir + "/other.xml", "<Other><Configuration><ObjectSizeDec>5</ObjectSizeDec></Configuration></Other>");
    EXPECT_FALSE(P.RestoreSettings(Dir + "/other.xml", QString()));
    // The elements are never closed, so this is not well-formed XML.
    WriteFile(Dir + "/broken.xml", "<PrintPreview><Configuration>");
    EXPECT_FALSE(P.RestoreSettings(Dir + "/broken.xml", QString()));
    EXPECT_EQ(P.ObjDecCoeff(), 0);
    EXPECT_EQ(P.GetComment(0), "stays");
}

TEST(PrintSettingsFile, RootIsUsedOnlyInAnExistingFile)
{
    const QString Dir = testutil::MakeTempFolder("print");
    TPrintObject P;
    // Differs from the initial 0, so reading 2 back proves that it came from the file.
    P.SetObjDecCoeff(2);
    // The file does not exist yet, so the root name is passed over and PrintPreview becomes the
    // document element.
    P.StoreSettings(Dir + "/new.xml", QStringLiteral("Outer"));
    if (!QStandardPaths::findExecutable("xmllint").isEmpty()) {
        EXPECT_EQ(Lint(Dir + "/new.xml", "name(/*)"), "PrintPreview");
    }
    WriteFile(Dir + "/outer.xml", "<Outer><Other Keep=\"1\"/></Outer>");
    P.StoreSettings(Dir + "/outer.xml", QStringLiteral("Outer"));
    TPrintObject Q;
    // Without the root name PrintPreview is looked for at the top, where this file has Outer.
    EXPECT_FALSE(Q.RestoreSettings(Dir + "/outer.xml", QString()));
    ASSERT_TRUE(Q.RestoreSettings(Dir + "/outer.xml", QStringLiteral("Outer")));
    EXPECT_EQ(Q.ObjDecCoeff(), 2);
    if (!QStandardPaths::findExecutable("xmllint").isEmpty()) {
        // Storing into an existing file adds to it and leaves the other elements as they were.
        EXPECT_EQ(Lint(Dir + "/outer.xml", "string(/Outer/Other/@Keep)"), "1");
    }
}

} // namespace
