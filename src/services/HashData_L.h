#pragma once
// MD5 digests of memory blocks and hexadecimal text of bytes. The parameter
// watch keeps blocks and strings as digests instead of copies.
#include <QtCore/QString>
#include <cstdint>

// Length of an MD5 digest in bytes.
constexpr uint32_t HashMd5Size = 16;
// HashBytesToHex writes at most this many bytes.
constexpr int32_t HashHexMaxBytes = 32768;

// Without a Digest buffer, only reports the digest length in DigestSize.
// With one, DigestSize must equal that length and the digest is written to
// Digest. False for a negative Size, a null Data with a positive Size, or a
// DigestSize that does not match (Digest is then untouched).
bool HashDataMd5(const void *Data, int32_t Size, void *Digest, uint32_t &DigestSize);

// Two upper-case hexadecimal digits per byte, in memory order, for Count
// bytes (at most HashHexMaxBytes of them). A null P or a Count below 1 gives
// an empty text.
QString HashBytesToHex(const void *P, int32_t Count);

// The MD5 of Size bytes at Data as upper-case hexadecimal text; empty when it
// cannot be computed.
QString HashDataMd5Hex(const void *Data, int64_t Size);
