// The print object's settings file: read into a print object with image
// fields, then written and read again, which must give the same file.
#include "FuzzEntry.h"

#include "print/PrintPreview_U.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstdlib>

namespace {
void AddFields(TPrintObject &P)
{
    for (const char *N : {"Exposure", "Size", "Mean", "RMS", "High voltage"})
        P.AddField(QString::fromLatin1(N), 0);
}

QByteArray ReadAll(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}
} // namespace

int FuzzPrintSettings(const uint8_t *Data, size_t Size)
{
    const QString File = FuzzFile(Data, Size, "PrintCfg_1.xml");
    TPrintObject P;
    AddFields(P);
    if (!P.RestoreSettings(File, QString()))
        return 0;
    for (int32_t S = pmLeft; S <= pmBottom; ++S)
        if (P.Margin(TPrintMargin(S)) < 0 || P.Margin(TPrintMargin(S)) > 100)
            std::abort();
    if (P.ObjDecCoeff() < 0 || P.ObjDecCoeff() > 30)
        std::abort();
    for (int32_t F = 0; F < P.FieldsNum(); ++F)
        if (P.GetFieldCharSet(F) < 0 || P.GetFieldCharSet(F) > 255)
            std::abort();
    const QString Out = File + QStringLiteral(".out.xml");
    QFile::remove(Out);
    try {
        P.StoreSettings(Out, QString());
    } catch (...) {
        // Texts XML cannot carry are refused by the writer.
        return 0;
    }
    TPrintObject Q;
    AddFields(Q);
    if (!Q.RestoreSettings(Out, QString()))
        std::abort();
    const QString Again = File + QStringLiteral(".again.xml");
    QFile::remove(Again);
    Q.StoreSettings(Again, QString());
    if (ReadAll(Out) != ReadAll(Again))
        std::abort();
    return 0;
}
