/*
 * Turns a text into an upper-case SHA-1 check string and, separately, maps FFT tool codes to their
 * positions in two choice tables through one shared linear search.
 */
#include "services/CfgCheck_L.h"

#include "services/HashData_L.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QtEndian>

bool CfgSha1Hex(const QString &Text, QString &Hex)
{
    if (Text.isEmpty())
        return false;
    // Little-endian whatever the machine, so files move between machines.
    QByteArray Bytes(Text.size() * 2, Qt::Uninitialized);
    char *Out = Bytes.data();
    for (QChar C : Text) {
        qToLittleEndian<quint16>(C.unicode(), Out);
        Out += 2;
    }
    const QByteArray D = QCryptographicHash::hash(Bytes, QCryptographicHash::Sha1);
    if (D.size() != 20)
        return false;
    Hex = HashBytesToHex(D.constData(), int32_t(D.size()));
    return true;
}

int32_t TableIndexOf(std::span<const int32_t> Table, int32_t Key)
{
    for (size_t i = 0; i < Table.size(); ++i)
        if (Table[i] == Key)
            return int32_t(i);
    return 0;
}

int32_t FftEnterToolIndex(int32_t ToolCode)
{
    return TableIndexOf(FftEnterToolIds, ToolCode);
}

int32_t FftExitToolIndex(int32_t ToolCode)
{
    // The exit table has no rectangle, so code 2 falls back to index 0, no tool, while the enter
    // table gives index 2.
    return TableIndexOf(FftExitToolIds, ToolCode);
}
