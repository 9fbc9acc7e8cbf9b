// Sessions and arrays held for a scope.
#include "core/Array_L.h"

#include <exception>

// Ties open array sessions, and an array itself, to the life of a C++ object. The single session
// holder keeps a handle and its flags, with -1 for nothing held; the group holder keeps a list of
// such pairs. Closing clears the record before calling ArrCloseSession, so a destructor that runs
// after an explicit Close does not close again.
TArrSession::TArrSession(int32_t Handle, uint8_t Flags) { Open(Handle, Flags); }

TArrSession::~TArrSession()
{
    // An exception leaving a destructor would end the program.
    try {
        Close();
    } catch (...) {
    }
}

bool TArrSession::Open(int32_t Handle, uint8_t Flags)
{
    Close();
    if (ArrOpenSession(Handle, Flags)) {
        FHandle = Handle;
        FFlags = Flags;
    }
    return Opened();
}

// Takes over a session the caller has already opened, as ArrCopyRect does after ArrOpenRW; nothing
// is opened here.
void TArrSession::Adopt(int32_t Handle, uint8_t Flags)
{
    Close();
    FHandle = Handle;
    FFlags = Flags;
}

bool TArrSession::Close()
{
    if (FHandle < 0)
        return true;
    const int32_t H = FHandle;
    // Given up before the close: a close that raises is not tried again.
    FHandle = -1;
    return ArrCloseSession(H, FFlags);
}

bool TArrSessions::Open(std::initializer_list<int32_t> Sources, int32_t Dst)
{
    std::vector<std::pair<int32_t, uint8_t>> Want;
    const auto Add = [&](int32_t H, uint8_t F) {
        for (auto &W : Want)
            if (W.first == H) {
                // An array that is both source and destination gets one session with both flags.
                W.second |= F;
                return;
            }
        Want.emplace_back(H, F);
    };
    for (int32_t S : Sources)
        Add(S, ArrSessionRead);
    if (Dst >= 0)
        Add(Dst, ArrSessionWrite);
    for (const auto &W : Want) {
        // On failure the sessions opened so far stay in FOpen until Close or the destructor.
        if (!ArrOpenSession(W.first, W.second))
            return false;
        FOpen.push_back(W);
    }
    return true;
}

bool TArrSessions::Close()
{
    bool Ok = true;
    std::exception_ptr First;
    while (!FOpen.empty()) {
        const auto [H, F] = FOpen.back();
        FOpen.pop_back();
        try {
            // The call stands left of &&, so it runs even after an earlier failure.
            Ok = ArrCloseSession(H, F) && Ok;
        } catch (...) {
            if (!First)
                First = std::current_exception();
        }
    }
    if (First)
        std::rethrow_exception(First);
    return Ok;
}

TArrSessions::~TArrSessions()
{
    try {
        Close();
    } catch (...) {
    }
}

bool TArrOwner::Create(int32_t LenX, int32_t LenY, int32_t LenZ, int32_t ItemType, int32_t ItemSize)
{
    ArrFree(Release());
    return ArrCreate(FHandle, LenX, LenY, LenZ, ItemType, ItemSize);
}

int32_t TArrOwner::Release()
{
    const int32_t H = FHandle;
    FHandle = -1;
    return H;
}
