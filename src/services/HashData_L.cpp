/*
 * Computes MD5 digests through QCryptographicHash and turns bytes into hexadecimal text. Both
 * public digest functions go through Md5Of, which checks the input, so the raw and the text result
 * accept and refuse the same blocks.
 */
#include "services/HashData_L.h"

#include <QtCore/QCryptographicHash>
#include <algorithm>
#include <cstring>

namespace {

bool Md5Of(const void *Data, int64_t Size, QByteArray &Digest)
{
    if (Size < 0 || (Data == nullptr && Size > 0))
        return false;
    QCryptographicHash H(QCryptographicHash::Md5);
    // A Size of 0 is valid, even with a null Data, and gives the digest of empty input.
    if (Size > 0)
        H.addData(QByteArrayView(static_cast<const char *>(Data), qsizetype(Size)));
    Digest = H.result();
    return Digest.size() == qsizetype(HashMd5Size);
}

} // namespace

bool HashDataMd5(const void *Data, int32_t Size, void *Digest, uint32_t &DigestSize)
{
    QByteArray D;
    if (!Md5Of(Data, Size, D))
        return false;
    if (Digest == nullptr) {
        DigestSize = uint32_t(D.size());
        return true;
    }
    if (DigestSize != uint32_t(D.size()))
        return false;
    std::memcpy(Digest, D.constData(), size_t(D.size()));
    return true;
}

QString HashBytesToHex(const void *P, int32_t Count)
{
    if (P == nullptr || Count <= 0)
        return QString();
    // Limiting Count first keeps the text at 65536 characters at most; longer blocks are cut.
    Count = std::min(Count, HashHexMaxBytes);
    static const char16_t Digits[] = u"0123456789ABCDEF";
    const auto *B = static_cast<const uint8_t *>(P);
    QString S(qsizetype(Count) * 2, Qt::Uninitialized);
    QChar *Out = S.data();
    // The high half of a byte comes first: 0x3A gives '3' and then 'A'.
    for (int32_t i = 0; i < Count; ++i) {
        *Out++ = QChar(Digits[B[i] >> 4]);
        *Out++ = QChar(Digits[B[i] & 0x0F]);
    }
    return S;
}

QString HashDataMd5Hex(const void *Data, int64_t Size)
{
    QByteArray D;
    if (!Md5Of(Data, Size, D))
        return QString();
    return HashBytesToHex(D.constData(), int32_t(D.size()));
}
