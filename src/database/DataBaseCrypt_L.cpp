/*
 * Enciphers buffers and whole files with an RC4 stream whose key is derived from a password. Both
 * the buffer and the file routine take their key from CryptKeyFromPassword, refuse an empty
 * password, and hand the bytes to a new TRc4. As the stream is XORed onto the data, running the
 * same call again restores the plain bytes.
 */
#include "database/DataBaseCrypt_L.h"

#include "core/File_L.h"
#include "platform/CodePage.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <cstring>
#include <utility>
#include <vector>

// Mixes the key into a permutation of 0..255, repeating the key bytes as needed: a 16-byte key is
// gone through 16 times. KeyLen must not be 0, as it is the divisor.
TRc4::TRc4(const uint8_t *Key, size_t KeyLen)
{
    for (int K = 0; K < 256; ++K)
        S[K] = uint8_t(K);
    uint8_t Jk = 0;
    for (int K = 0; K < 256; ++K) {
        Jk = uint8_t(Jk + S[K] + Key[size_t(K) % KeyLen]);
        std::swap(S[K], S[Jk]);
    }
}

void TRc4::Apply(uint8_t *Data, size_t Count)
{
    uint8_t Li = I, Lj = J;
    for (size_t K = 0; K < Count; ++K) {
        // The 8-bit indexes wrap from 255 to 0 by themselves, which keeps them inside S.
        Li = uint8_t(Li + 1);
        Lj = uint8_t(Lj + S[Li]);
        std::swap(S[Li], S[Lj]);
        Data[K] ^= S[uint8_t(S[Li] + S[Lj])];
    }
    // The position is kept, so data given in pieces comes out as if given at once.
    I = Li;
    J = Lj;
}

QByteArray CryptKeyFromPassword(const QByteArray &Password)
{
    if (Password.isEmpty())
        return {};
    // A 40-bit key of the base provider: 5 bytes of the hash, 11 zero bytes of salt.
    QByteArray Key = QCryptographicHash::hash(Password, QCryptographicHash::Sha1).left(5);
    // The zero bytes count: the key schedule run over 5 bytes would give another stream and could
    // not read existing copies.
    Key.append(11, '\0');
    return Key;
}

QByteArray CryptPasswordBytes(const QString &Password) { return PlatStringToAnsi(Password); }

bool CryptBufferWithPassword(bool Encrypt, const char *Password, uint32_t PasswordLength, void *Buffer,
                             void *Dest, uint32_t Count, uint32_t HashAlgorithm)
{
    Q_UNUSED(Encrypt); // a stream cipher: both directions are one
    if (!Password || !Buffer || PasswordLength == 0 || Count == 0 || HashAlgorithm != CALG_SHA1)
        return false;
    const QByteArray Key = CryptKeyFromPassword(QByteArray(Password, qsizetype(PasswordLength)));
    auto *Data = static_cast<uint8_t *>(Buffer);
    // A separate Dest must have room for Count bytes and must not partly overlap Buffer, because
    // memcpy does not allow it.
    if (Dest && Dest != Buffer) {
        std::memcpy(Dest, Buffer, Count);
        Data = static_cast<uint8_t *>(Dest);
    }
    // A new TRc4 starts the stream from its beginning, so a buffer split over two calls does not
    // match one call.
    TRc4(reinterpret_cast<const uint8_t *>(Key.constData()), size_t(Key.size())).Apply(Data, Count);
    return true;
}

bool CryptFileWithPassword(const QString &Src, const QString &Dst, const QString &Password)
{
    const QByteArray Key = CryptKeyFromPassword(CryptPasswordBytes(Password));
    if (Key.isEmpty())
        return false;
    QFile In(Src);
    if (!In.open(QIODevice::ReadOnly) || In.size() <= 0)
        return false;
    TFileReplace Out(Dst);
    QFile F;
    if (!Out.Valid() || !Out.Open(F))
        return false;
    // One object serves the whole file; making it anew per block would restart the stream at each
    // 1 MiB.
    TRc4 Rc4(reinterpret_cast<const uint8_t *>(Key.constData()), size_t(Key.size()));
    std::vector<uint8_t> Block(1 << 20);
    for (;;) {
        const qint64 Got = In.read(reinterpret_cast<char *>(Block.data()), qint64(Block.size()));
        if (Got < 0)
            return false;
        if (Got == 0)
            break;
        Rc4.Apply(Block.data(), size_t(Got));
        if (F.write(reinterpret_cast<const char *>(Block.data()), Got) != Got)
            return false;
    }
    if (!F.flush())
        return false;
    // The file is flushed and closed before Commit, so that the finished content is what takes the
    // place of Dst.
    F.close();
    return Out.Commit();
}

bool EncryptStoredFile(const QString &Path, const QString &Password)
{
    // An older copy of another content must not stay behind a failure.
    QFile::remove(Path + StoredCryptExt);
    return CryptFileWithPassword(Path, Path + StoredCryptExt, Password);
}
