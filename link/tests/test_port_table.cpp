// The configuration file r8init.in1, in a scratch directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "link/port_table.h"

namespace fs = std::filesystem;

namespace {

class ConfigFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("korvane_link_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        path_ = (dir_ / r8::kConfigFile).string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write_bytes(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string read_bytes() {
        std::ifstream f(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    fs::path dir_;
    std::string path_;
};

TEST_F(ConfigFile, MissingOrEmptyMeansCom1) {
    EXPECT_EQ(r8::read_port_index(path_.c_str()), 0);
    write_bytes("");
    EXPECT_EQ(r8::read_port_index(path_.c_str()), 0);
}

TEST_F(ConfigFile, StoredIndexAndBytesAboveThree) {
    struct Row { std::string bytes; int index; };
    const Row rows[] = {{std::string(1, '\0'), 0}, {"\x01", 1}, {"\x02", 2}, {"\x03", 3},
                        {"\x04", 0}, {"\x09", 0}, {"\xff", 0}, {"\x02\x03", 2}};
    for (const Row& r : rows) {
        write_bytes(r.bytes);
        EXPECT_EQ(r8::read_port_index(path_.c_str()), r.index) << int(static_cast<unsigned char>(r.bytes[0]));
    }
}

TEST_F(ConfigFile, WriteTruncatesToOneByte) {
    write_bytes("garbage and more");
    ASSERT_TRUE(r8::write_port_index(3, path_.c_str()));
    EXPECT_EQ(read_bytes(), std::string("\x03"));
    ASSERT_TRUE(r8::write_port_index(0, path_.c_str()));
    EXPECT_EQ(read_bytes(), std::string(1, '\0'));
}

TEST_F(ConfigFile, UncreatableFileIsReported) {
    EXPECT_FALSE(r8::write_port_index(1, (dir_ / "no" / "such" / "dir" / "r8init.in1").c_str()));
}

TEST(PortTable, Values) {
    EXPECT_EQ(r8::com[0] & 0xFFF, 0x3F8);
    EXPECT_EQ(r8::com[1] & 0xFFF, 0x2F8);
    EXPECT_EQ(r8::com[2] & 0xFFF, 0x3E8);
    EXPECT_EQ(r8::com[3] & 0xFFF, 0x2E8);
    EXPECT_EQ(r8::com[0] >> 12, 0xC);
    EXPECT_EQ(r8::com[1] >> 12, 0xB);
    EXPECT_STREQ(r8::msg.com[2], "COM3");
}

}  // namespace
