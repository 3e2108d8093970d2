// The command catalogue's bytes.
#include <gtest/gtest.h>

#include "link/commands.h"

using namespace r8;

// Compares the text of command constants and builders with the literal bytes expected on the line,
// and checks that an overlong operator frequency still gives a command of fixed length.
TEST(Commands, CatalogueBytes) {
    struct Row {
        Command c;
        std::string_view bytes;
    };
    // The line end belongs to the command: entering memory and the loader's frequency carry no CR.
    // The loader form also turns a leading blank into a zero, " 7.05000" becoming F07.05000.
    const Row rows[] = {
        {cmd::kStatusRequest, "RA\r"},
        {cmd::set(Power::kOn), "PO\r"},
        {cmd::set(Power::kOff), "PF\r"},
        {cmd::set(Mode::kUsb), "M1\r"},
        {cmd::set(Mode::kAm), "M6\r"},
        {cmd::set(Bandwidth::k0_5), "W0\r"},
        {cmd::set(Bandwidth::k2_3), "W2\r"},
        {cmd::set(Agc::kSlow), "AS\r"},
        {cmd::set(Gain::kAttenuator), "G-\r"},
        {cmd::set(Gain::kPreamp), "G+\r"},
        {cmd::set(Blanker::kWide), "BW\r"},
        {cmd::set(Vfo::kB), "VB\r"},
        {cmd::set(Antenna::k2), "A2\r"},
        {cmd::set(Notch::kOn), "NO\r"},
        {cmd::set(Synchro::kOff), "SF\r"},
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
    // The 11 characters given must be cut to nine, since F and CR take the other two bytes; "14.2"
    // above is padded with five blanks instead.
    EXPECT_EQ(cmd::frequency("01.23456789").size(), 11u);
}
