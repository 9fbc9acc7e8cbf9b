#pragma once
// Stored copies of a protected catalogue: the plain file's bytes as one RC4
// key stream, no header, the same length, named with ".cf" appended. The key
// is the platform's 40-bit RC4 key from the SHA-1 of the ANSI password: its
// first 5 bytes followed by 11 zero bytes of salt.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>

constexpr uint32_t CALG_SHA1 = 0x8004;
constexpr uint32_t CALG_RC4 = 0x6801;
inline const QString StoredCryptExt = QStringLiteral(".cf");

class TRc4 {
public:
    TRc4(const uint8_t *Key, size_t KeyLen);
    // Enciphers (or deciphers: the same) Count bytes in place, continuing the stream.
    void Apply(uint8_t *Data, size_t Count);

private:
    std::array<uint8_t, 256> S{};
    uint8_t I = 0, J = 0;
};

// The 16 RC4 key bytes for Password (ANSI bytes as given); empty for none.
QByteArray CryptKeyFromPassword(const QByteArray &Password);
// The ANSI bytes of a password as the ".cf" key takes them.
QByteArray CryptPasswordBytes(const QString &Password);

// Count bytes of Buffer enciphered (or deciphered) into Dest, or in place when
// Dest is null or Buffer. False for no password, no data or a hash other than SHA-1.
bool CryptBufferWithPassword(bool Encrypt, const char *Password, uint32_t PasswordLength, void *Buffer,
                             void *Dest, uint32_t Count, uint32_t HashAlgorithm);

// Src enciphered into Dst as one stream, read and written in blocks (no size
// limit); Dst is replaced only when whole. False, and Dst as it was, when Src
// is empty or unreadable, Password empty or Dst can not be written.
bool CryptFileWithPassword(const QString &Src, const QString &Dst, const QString &Password);
// Writes Path + ".cf" from the plain file Path (which stays).
bool EncryptStoredFile(const QString &Path, const QString &Password);
