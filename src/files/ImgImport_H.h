#pragma once
// Types shared by the foreign-format readers: what an import learns about a
// file besides its pixels, and how the source file was coded.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>

enum TCompressionType : uint8_t {
    ctUnknown, ctNone, ctRLE, ctPackedBits, ctLZW, ctFax3, ctFaxRLE, ctFax4, ctFaxRLEW, ctLZ77,
    ctJPEG, ctOJPEG, ctThunderscan, ctNext, ctIT8CTPAD, ctIT8LW, ctIT8MP, ctIT8BL, ctPixarFilm,
    ctPixarLog, ctDCS, ctJBIG, ctPCDHuffmann
};

enum TColorScheme : uint8_t {
    csUnknown, csIndexed, csG, csGA, csRGB, csRGBA, csBGR, csBGRA, csCMY, csCMYK, csCIELab,
    csYCbCr, csPhotoYCC
};

using TImpUnitName = std::array<char, 9>;

struct TImpImgInfo {
    int32_t ImageType = 0;
    uint32_t Lx = 0;
    uint32_t Ly = 0;
    uint8_t BitsPerSample = 0;
    uint8_t SamplesPerPixel = 0;
    uint8_t BitsPerPixel = 0;
    TCompressionType Compression = ctUnknown;
    TColorScheme ColorScheme = csUnknown;
    double Version = 0;
    float XResolution = 0;
    float YResolution = 0;
    double CreationDT = 0;
    float ImgExposure = 0;
    TImpUnitName UnitNameX{};
    TImpUnitName UnitNameY{};
    TImpUnitName UnitNameZ{};
    QByteArray Software;
    QByteArray Hardware;
    QString Info; // description text, or an OME-XML document
    QByteArray Artist;
};
