#include "port/comm_state_win32.h"

#include <cstring>

namespace port::win32 {

// The codes these settings are built from.
static_assert(RTS_CONTROL_DISABLE == 0 && RTS_CONTROL_ENABLE == 1 && RTS_CONTROL_HANDSHAKE == 2 &&
              RTS_CONTROL_TOGGLE == 3);
static_assert(DTR_CONTROL_DISABLE == 0 && DTR_CONTROL_ENABLE == 1 && DTR_CONTROL_HANDSHAKE == 2);
static_assert(NOPARITY == 0 && ONESTOPBIT == 0);

DCB with_rts(DCB settings, bool on)
{
    settings.fRtsControl = on ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    return settings;
}

DCB for_character(DCB settings, std::uint32_t baud)
{
    settings.DCBlength = sizeof settings;
    settings.BaudRate = baud;
    settings.fBinary = TRUE;
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.fParity = FALSE;
    settings.StopBits = ONESTOPBIT;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fAbortOnError = FALSE;
    return settings;
}

DCB under_program_control(DCB settings)
{
    if (settings.fDtrControl == DTR_CONTROL_HANDSHAKE)
        settings.fDtrControl = DTR_CONTROL_ENABLE;
    if (settings.fRtsControl == RTS_CONTROL_HANDSHAKE || settings.fRtsControl == RTS_CONTROL_TOGGLE)
        settings.fRtsControl = RTS_CONTROL_ENABLE;
    return settings;
}

bool same_settings(const DCB& a, const DCB& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace port::win32
