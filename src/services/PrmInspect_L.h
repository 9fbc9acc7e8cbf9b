#pragma once
// A watch list of variables: each registered variable gets a snapshot, and the
// caller later asks which ones differ from it (settings changed since start-up).
// Simple values are kept as byte copies, memory blocks and strings as MD5
// digests. The watch holds raw addresses: the variables must outlive it.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <vector>

// Longest info text kept; longer texts are cut.
constexpr int32_t PrmInfoMaxLen = 255;
// Size of the value copy of a simple variable.
constexpr int32_t PrmValueSize = 64;

// One watched variable.
struct TPrmItem {
    void *pPrm = nullptr;
    int32_t nType = 0;                   // item type code tagging the watch
    int64_t nSize = 0;                   // bytes compared; strings: byte length at snapshot time
    uint8_t btValue[PrmValueSize] = {};  // simple types only
    QString stInfo;
    QString stMd5;                       // blocks and strings only
};

class TPrmInspect {
public:
    TPrmInspect();
    ~TPrmInspect();
    TPrmInspect(const TPrmInspect &) = delete;
    TPrmInspect &operator=(const TPrmInspect &) = delete;

    // Each returns the watch's position (stable: watches stay in the order they
    // were first added), or -1 when a digest cannot be computed. Adding an
    // address again takes a new snapshot and keeps the first info text; adding
    // it with another type code throws EPictoraError
    // ("Type mismatch for pointer $%s").
    int32_t AddPrm(bool &V, const QString &stPrmInfo);
    int32_t AddPrm(uint8_t &V, const QString &stPrmInfo);
    int32_t AddPrm(int32_t &V, const QString &stPrmInfo);   // Integer
    int32_t AddPrmLongBool(int32_t &V, const QString &stPrmInfo);
    int32_t AddPrm(intptr_t &V, const QString &stPrmInfo);  // NativeInt
    int32_t AddPrm(float &V, const QString &stPrmInfo);
    int32_t AddPrm(double &V, const QString &stPrmInfo);
    int32_t AddPrm(QString &V, const QString &stPrmInfo);
    int32_t AddPrm(QByteArray &V, const QString &stPrmInfo); // 8-bit string
    // A memory block of nPrmSize bytes at pPrm; -1 for a negative size or a
    // null pPrm with a positive size.
    int32_t AddPrm(void *pPrm, int32_t nPrmSize, const QString &stPrmInfo);

    bool IsAnyPrmModified() const;
    // Whether the first watch with this info text (case-insensitive) is
    // modified; false when there is none or the text is empty.
    bool PrmModified(const QString &stPrmInfo) const;
    // Walk the modified watches in list order.
    bool GetFirstModifiedPrm(QString &stPrmInfo);
    bool GetNextModifiedPrm(QString &stPrmInfo);
    // Writes the value copies back; blocks and strings are not restored.
    void RestoreAllPrms();

    int32_t Count() const { return int32_t(FPrmList.size()); }
    // The info text of the watch at Index, empty outside the list.
    QString PrmInfo(int32_t Index) const;

private:
    int32_t AddItem(TPrmItem &Item);
    int32_t AddValue(void *P, int32_t nType, int32_t nSize, const QString &stPrmInfo);
    bool IsModified(const TPrmItem &Item) const;

    std::vector<TPrmItem> FPrmList;
    int32_t FCurrModified = 0;
};
