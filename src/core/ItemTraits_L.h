#pragma once
// Item types as C++ types: the storage type of an item type code, what a
// kernel needs to know of a storage type, and a dispatcher that calls a
// function object once with the storage type of a code taken from a set that
// the caller names. An operation dispatches once per call; the kernels it
// reaches are templates whose loops see no type switch.
#include "core/Convert_L.h"
#include "core/Type_H.h"

#include <cstdint>
#include <type_traits>

// The storage type of an item type code.
template <int32_t Code> struct TItemOf;
template <> struct TItemOf<itByte> { using type = uint8_t; };
template <> struct TItemOf<itWord> { using type = uint16_t; };
template <> struct TItemOf<itInt16> { using type = int16_t; };
template <> struct TItemOf<itWord32> { using type = uint32_t; };
template <> struct TItemOf<itInt32> { using type = int32_t; };
template <> struct TItemOf<itInt64> { using type = int64_t; };
template <> struct TItemOf<itFloat32> { using type = float; };
template <> struct TItemOf<itFloat64> { using type = double; };
// Extended items are held as doubles.
template <> struct TItemOf<itFloat80> { using type = double; };
template <> struct TItemOf<itRGB24> { using type = TRGB24; };
template <> struct TItemOf<itRGB48> { using type = TRGB48; };
template <> struct TItemOf<itRGBF32> { using type = TRGBF32; };
template <> struct TItemOf<itRGBF64> { using type = TRGBF64; };
template <> struct TItemOf<itRGBF80> { using type = TRGBF80; };

// Colour or grey, and the type of one channel (a grey item's own type).
template <class T> struct TItemTraits {
    static constexpr bool Colour = false;
    using Chan = T;
};
template <class C> struct TColourTraits {
    static constexpr bool Colour = true;
    using Chan = C;
};
template <> struct TItemTraits<TRGB24> : TColourTraits<uint8_t> {};
template <> struct TItemTraits<TRGB48> : TColourTraits<uint16_t> {};
template <> struct TItemTraits<TRGBF32> : TColourTraits<float> {};
template <> struct TItemTraits<TRGBF64> : TColourTraits<double> {};
template <class T> constexpr bool ItemIsColour = TItemTraits<T>::Colour;
template <class T> using TItemChan = typename TItemTraits<T>::Chan;

// The grey value: 0.3 R + 0.59 G + 0.11 B of a colour, a grey item's value.
template <class T> inline double ItemGrey(const T &V)
{
    if constexpr (ItemIsColour<T>)
        return CnvGrey(V.r, V.g, V.b);
    else
        return double(V);
}

// A set of item type codes.
template <int32_t... Codes> struct TItemSet {};

template <class A, class B> struct TItemJoinT;
template <int32_t... A, int32_t... B> struct TItemJoinT<TItemSet<A...>, TItemSet<B...>> {
    using type = TItemSet<A..., B...>;
};
template <class A, class B> using TItemJoin = typename TItemJoinT<A, B>::type;

// The colour items that hold three channels of their own.
using TItemsColour = TItemSet<itRGB24, itRGB48, itRGBF32>;
// Those and the four-byte colour (size only): where burning tool lines and the
// strip layout of the own TIFF files count it as colour.
using TItemsColourAndRGB32 = TItemJoin<TItemsColour, TItemSet<itRGB32>>;

namespace ItemDetail {
template <int32_t... Codes> constexpr bool In(TItemSet<Codes...>, int32_t Type) { return ((Type == Codes) || ...); }
template <class Fn, int32_t... Codes> bool Dispatch(TItemSet<Codes...>, int32_t Type, Fn &F)
{
    return ((Type == Codes && (F(std::type_identity<typename TItemOf<Codes>::type>{}), true)) || ...);
}
} // namespace ItemDetail

// Calls F(std::type_identity<T>{}) with the storage type T of Type when Set
// holds Type, and gives true; false, calling nothing, for any other type.
template <class Set, class Fn> bool ItemDispatch(int32_t Type, Fn &&F)
{
    return ItemDetail::Dispatch(Set{}, Type, F);
}

// Membership only: Set may hold codes without a storage type.
template <class Set> constexpr bool ItemInSet(int32_t Type) { return ItemDetail::In(Set{}, Type); }

inline bool ItemTypeIsColour(int32_t Type) { return ItemInSet<TItemsColour>(Type); }

// Items of floating-point channels: their values have no bit depth.
using TItemsFloatChan = TItemSet<itFloat32, itFloat64, itFloat80, itRGBF32, itRGBF64, itRGBF80>;
inline bool ItemTypeIsFloat(int32_t Type) { return ItemInSet<TItemsFloatChan>(Type); }
