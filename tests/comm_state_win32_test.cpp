// What the Windows backend asks SetCommState for: RTS moved alone, the character's
// format without moving DTR or RTS, and lines taken back from a handshaking driver.
// Checked on the settings themselves: no COM port is opened here.
#include "port/comm_state_win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using port::win32::for_character;
using port::win32::same_settings;
using port::win32::under_program_control;
using port::win32::with_rts;

// A port as Windows sets one up: 9600 8N1, DTR and RTS raised, no flow control.
DCB fresh_port()
{
    DCB settings{};
    settings.DCBlength = sizeof settings;
    settings.BaudRate = CBR_9600;
    settings.fBinary = TRUE;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.XonLim = 2048;
    settings.XoffLim = 512;
    settings.XonChar = 0x11;
    settings.XoffChar = 0x13;
    return settings;
}

// What another program may have left: 7E2 at 1200, flow control of every kind, a stop
// on error, and DTR and RTS in whatever control mode the case gives.
DCB left_by_another(DWORD dtr_control, DWORD rts_control)
{
    DCB settings = fresh_port();
    settings.BaudRate = CBR_1200;
    settings.ByteSize = 7;
    settings.Parity = EVENPARITY;
    settings.fParity = TRUE;
    settings.StopBits = TWOSTOPBITS;
    settings.fOutxCtsFlow = TRUE;
    settings.fOutxDsrFlow = TRUE;
    settings.fDsrSensitivity = TRUE;
    settings.fOutX = TRUE;
    settings.fInX = TRUE;
    settings.fAbortOnError = TRUE;
    settings.fDtrControl = dtr_control & 3u;
    settings.fRtsControl = rts_control & 3u;
    return settings;
}

// The RTS states a word's bits reach, DIN on RTS, with the character's format set
// between words: each call reaches the state asked for, DTR's control is never touched,
// and nothing but RTS ever changes after the format is set.
TEST(Win32CommState, RtsReachesEveryStateAskedForAndNothingElseMoves)
{
    const std::uint16_t words[] = {0x0C01, 0x0355, 0xFFFF, 0x0000};
    DCB settings = fresh_port();
    for (const std::uint16_t word : words) {
        SCOPED_TRACE(word);
        for (int bit = 15; bit >= 0; --bit) {
            const bool on = ((word >> bit) & 1) != 0;
            const DCB before = settings;
            settings = with_rts(settings, on);
            EXPECT_EQ(settings.fRtsControl, on ? DWORD{RTS_CONTROL_ENABLE} : DWORD{RTS_CONTROL_DISABLE});
            DCB rts_undone = settings;
            rts_undone.fRtsControl = before.fRtsControl;
            EXPECT_TRUE(same_settings(rts_undone, before)) << "bit " << bit << " moved more than RTS";
        }
        const DCB before = settings;
        settings = for_character(settings, 9600);
        EXPECT_EQ(settings.fRtsControl, before.fRtsControl) << "setting the format moved RTS";
        EXPECT_EQ(settings.fDtrControl, before.fDtrControl) << "setting the format moved DTR";
    }
}

TEST(Win32CommState, TheCharactersFormatIsEightBitsAtTheRateWithNothingToHoldItBack)
{
    struct Case {
        DCB start;
        std::uint32_t baud;
    };
    const Case cases[] = {
        {fresh_port(), 9600},
        {left_by_another(DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE), 19200},
        {left_by_another(DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE), 115200},
        {left_by_another(DTR_CONTROL_ENABLE, RTS_CONTROL_DISABLE), 250000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        const DCB set = for_character(c.start, c.baud);
        EXPECT_EQ(set.DCBlength, sizeof(DCB));
        EXPECT_EQ(set.BaudRate, c.baud);
        EXPECT_EQ(set.ByteSize, 8);
        EXPECT_EQ(set.Parity, NOPARITY);
        EXPECT_EQ(set.fParity, 0u);
        EXPECT_EQ(set.StopBits, ONESTOPBIT);
        EXPECT_EQ(set.fBinary, 1u);
        // CTS or DSR low would hold the byte back for good: DOUT may be wired there.
        EXPECT_EQ(set.fOutxCtsFlow, 0u);
        EXPECT_EQ(set.fOutxDsrFlow, 0u);
        EXPECT_EQ(set.fOutX, 0u);
        EXPECT_EQ(set.fInX, 0u);
        EXPECT_EQ(set.fAbortOnError, 0u);
        EXPECT_EQ(set.fDtrControl, c.start.fDtrControl);
        EXPECT_EQ(set.fRtsControl, c.start.fRtsControl);
    }
}

TEST(Win32CommState, LinesAreTakenBackFromAHandshakingDriverAndOtherwiseLeftAlone)
{
    struct Case {
        DWORD dtr_control, rts_control;
        DWORD dtr_after, rts_after;
    };
    const Case cases[] = {
        {DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE},
        {DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE},
        {DTR_CONTROL_HANDSHAKE, RTS_CONTROL_DISABLE, DTR_CONTROL_ENABLE, RTS_CONTROL_DISABLE},
        {DTR_CONTROL_DISABLE, RTS_CONTROL_HANDSHAKE, DTR_CONTROL_DISABLE, RTS_CONTROL_ENABLE},
        {DTR_CONTROL_HANDSHAKE, RTS_CONTROL_TOGGLE, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dtr_control) + "/" + std::to_string(c.rts_control));
        const DCB start = left_by_another(c.dtr_control, c.rts_control);
        const DCB controlled = under_program_control(start);
        EXPECT_EQ(controlled.fDtrControl, c.dtr_after);
        EXPECT_EQ(controlled.fRtsControl, c.rts_after);
        DCB undone = controlled;
        undone.fDtrControl = start.fDtrControl;
        undone.fRtsControl = start.fRtsControl;
        EXPECT_TRUE(same_settings(undone, start)) << "more than the line controls changed";
        const bool changed = c.dtr_control != c.dtr_after || c.rts_control != c.rts_after;
        EXPECT_EQ(same_settings(controlled, start), !changed);
    }
}

}  // namespace
