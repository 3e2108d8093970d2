// The command catalogue's bytes.
#include <gtest/gtest.h>

#include "link/commands.h"

using namespace r8;

TEST(Commands, CatalogueBytes) {
    struct Row {
        Command c;
        std::string_view bytes;
    };
    const Row rows[] = {
        {cmd::kStatusRequest, "RA\r"},
        {cmd::power(cmd::power_arg::kOn), "PO\r"},
        {cmd::power(cmd::power_arg::kOff), "PF\r"},
        {cmd::mode(cmd::mode_arg::kUsb), "M1\r"},
        {cmd::mode(cmd::mode_arg::kAm), "M6\r"},
        {cmd::bandwidth(cmd::bandwidth_arg::k0_5), "W0\r"},
        {cmd::bandwidth(cmd::bandwidth_arg::k2_3), "W2\r"},
        {cmd::agc(cmd::agc_arg::kSlow), "AS\r"},
        {cmd::gain(cmd::gain_arg::kAttenuator), "G-\r"},
        {cmd::gain(cmd::gain_arg::kPreamp), "G+\r"},
        {cmd::blanker(cmd::blanker_arg::kWide), "BW\r"},
        {cmd::vfo(cmd::vfo_arg::kB), "VB\r"},
        {cmd::antenna(cmd::antenna_arg::k2), "A2\r"},
        {cmd::notch(cmd::notch_arg::kOn), "NO\r"},
        {cmd::synchro(cmd::synchro_arg::kOff), "SF\r"},
        {cmd::kStep, "ST\r"},
        {cmd::kEnterMemory, "C"},
        {cmd::kChannelUp, "U\r"},
        {cmd::kChannelDown, "D\r"},
        {cmd::kLeaveMemory, "F\r"},
        {cmd::recall('0', '7'), "C07\r"},
        {cmd::store('4', '2'), "PR\r42\r"},
        {cmd::frequency("14.23000"), "F14.23000 \r"},
        {cmd::frequency("14.2"), "F14.2     \r"},
        {cmd::loader_frequency(" 7.05000"), "F07.05000"},
        {cmd::loader_frequency("15.00500"), "F15.00500"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.c.text(), r.bytes);
}

TEST(Commands, OperatorFrequencyIsElevenBytes) {
    EXPECT_EQ(cmd::frequency("01.23456789").size(), 11u);
}
