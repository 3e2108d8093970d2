// The on-air row on the panel, the log memo it gives ALT-D, and the
// schedule option at start.  The lookup reads a fixed UTC time, never the
// real clock.  Screen positions.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/listener.h"
#include "rxpanel/network_port.h"
#include "rxpanel/on_air.h"
#include "rxpanel/tests/panel_fixture.h"

using namespace rxpanel;

namespace {

using paneltest::PanelTest;

constexpr int kRow = 19;  // screen row of the on-air row
constexpr std::uint8_t kLabelAttr = 0x17;  // white on blue, as the panel's texts
constexpr std::uint8_t kValueAttr = 0x1E;  // yellow on blue, as its values

// Monday 21 December 2026, 09:00 UTC.
constexpr UtcTime kMonday9{2026, 12, 21, 9, 0};

// Windows-1252: n tilde is F1; in code page 437 it is A4.
constexpr const char* kScheduleText =
    "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n"
    "9580;0800-1100;;AUS;R Australia;E;Pac;/Sh;1;;\r\n"
    "9582.5;0830-0930;;CHN;China Radio Int.;M;Pac;;1;;\r\n"
    "9650;0800-1000;;ESP;R Exterior de Espa\xF1" "a Servicio Internacional;S;Eu;;1;;\r\n";

class OnAirPanel : public PanelTest {
  protected:
    void SetUp() override {
        PanelTest::SetUp();
        set_utc_clock(panel(), [] { return kMonday9; });
    }
    void load() { use_schedule(panel(), parse_schedule(kScheduleText)); }

    // Tunes the simulated receiver and has the panel draw its record: S
    // starts a poll and the record is sent while it runs.
    void draw_record_at(std::uint32_t freq_10hz) {
        drive().key(kbd::plain('S'));
        drive().then([this, freq_10hz] {
            auto& rx = sim().receiver();
            r8sim::Setup s = rx.setup();
            s.freq_10hz = freq_10hz;
            rx.set_setup(s);
            sim().inject(rx.status_record());
        });
    }

    // Rows 3-24 as characters and attributes (the title row's clock runs).
    static std::vector<std::uint16_t> panel_cells() {
        std::vector<std::uint16_t> cells;
        for (int r = 3; r < 25; ++r)
            for (int c = 0; c < 80; ++c) cells.push_back(static_cast<std::uint16_t>(ch(c, r) | attr(c, r) << 8));
        return cells;
    }
    static std::string row_text() { return text(0, kRow, 80); }

    void finish() {
        drive().key(kbd::alt('X'));
        drive().key(kbd::kEnter);
    }
};

TEST_F(OnAirPanel, RowShowsTheStationAndLeavesTheRestOfThePanel) {
    std::vector<std::uint16_t> without;
    draw_record_at(958000);
    drive().then([&] {
        // No schedule: the row stays as the panel painted it, blank.
        EXPECT_EQ(row_text(), "\xB3" + std::string(77, ' ') + "\xB3 ");
        without = panel_cells();
        EXPECT_EQ(shown_station(panel()), "");
        load();
    });
    draw_record_at(958000);
    drive().then([&] {
        EXPECT_EQ(text(3, kRow, 75), "ON AIR: R Australia (E) to Pac 0800-1100 +1 more" + std::string(27, ' '));
        EXPECT_EQ(attr(3, kRow), kLabelAttr);
        EXPECT_EQ(attr(10, kRow), kLabelAttr);
        EXPECT_EQ(attr(11, kRow), kValueAttr);
        EXPECT_EQ(attr(76, kRow), kValueAttr);
        EXPECT_EQ(ch(78, kRow), 0xB3);  // the frame stays
        EXPECT_EQ(shown_station(panel()), "R Australia");
        // Every other cell as it was without a schedule.
        const std::vector<std::uint16_t> with = panel_cells();
        for (std::size_t i = 0; i < with.size(); ++i) {
            const int row = 3 + static_cast<int>(i) / 80;
            if (row != kRow) {
                EXPECT_EQ(with[i], without[i]) << "column " << i % 80 << " row " << row;
            }
        }
    });
    // Later, nothing on the air there: the row is blank again, and the
    // panel is as it was without a schedule.
    drive().then([&] { set_utc_clock(panel(), [] { return UtcTime{2026, 12, 21, 12, 0}; }); });
    draw_record_at(958000);
    drive().then([&] {
        EXPECT_EQ(panel_cells(), without);
        EXPECT_EQ(shown_station(panel()), "");
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(OnAirPanel, OfRecordsArrivingTogetherTheLastNamesTheStation) {
    load();
    drive().key(kbd::plain('S'));
    drive().then([this] {
        auto& rx = sim().receiver();
        r8sim::Setup s = rx.setup();
        s.freq_10hz = 958000;
        rx.set_setup(s);
        std::string both = rx.status_record();
        s.freq_10hz = 965000;
        rx.set_setup(s);
        both += rx.status_record();
        sim().inject(both);  // one write
    });
    drive().then([&] {
        EXPECT_TRUE(text(3, kRow, 75).starts_with("ON AIR: R Exterior de Espa")) << text(3, kRow, 75);
        EXPECT_EQ(shown_station(panel()), "R Exterior de Espa\xA4" "a Servicio Internacional");
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(OnAirPanel, AMenuOverTheRowGivesItBack) {
    load();
    draw_record_at(958000);
    std::string shown;
    drive().then([&] { shown = row_text(); });
    // The help page covers the whole panel; the row comes back with it.
    drive().key(kbd::key_by_name("F1"));
    drive().key(kbd::kEsc);
    drive().then([&] { EXPECT_EQ(row_text(), shown); });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(OnAirPanel, AWindows1252NameIsShownInTheCodePage) {
    load();
    draw_record_at(965000);
    drive().then([&] {
        const std::string t = text(3, kRow, 75);
        EXPECT_TRUE(t.starts_with("ON AIR: R Exterior de Espa\xA4" "a Servicio Internacional (S) to Eu 0800-1000"))
            << t;
        EXPECT_EQ(shown_station(panel()), "R Exterior de Espa\xA4" "a Servicio Internacional");
        EXPECT_EQ(on_air_info(panel()), "R Exterior de Espana Servicio Internacional");
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(OnAirPanel, UnreadRowsAreCountedOnThePromptRowAtStart) {
    use_schedule(panel(), parse_schedule(std::string(kScheduleText) + "rubbish\r\n9580;08-11;;AUS;R Australia\r\n"));
    drive().then([&] {
        EXPECT_EQ(text(40, 24, 13), " 2 BAD ROWS \xC4");
    });
    // A menu's prompt takes the place and gives back the frame line.
    drive().key(kbd::plain('M'));
    drive().key(kbd::kEsc);
    drive().then([&] { EXPECT_EQ(text(40, 24, 19), std::string(19, '\xC4')); });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(OnAirPanel, AFileLoadedAtStartIsBuiltAfterTheFirstScreen) {
    std::ofstream("sked.csv", std::ios::binary) << kScheduleText << "rubbish\r\n";
    std::string why;
    ASSERT_TRUE(load_schedule(panel(), "sked.csv", &why)) << why;
    // Read from the file looked at, whatever becomes of its name.
    std::filesystem::remove("sked.csv");
    drive().then([&] { EXPECT_EQ(text(40, 24, 13), " 1 BAD ROWS \xC4"); });
    draw_record_at(958000);
    drive().then([&] { EXPECT_TRUE(text(3, kRow, 75).starts_with("ON AIR: R Australia")) << text(3, kRow, 75); });
    finish();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(panel().exit_note, "");
}

TEST_F(OnAirPanel, EverythingReadNothingOnThePromptRow) {
    load();
    drive().then([&] { EXPECT_EQ(text(40, 24, 19), std::string(19, '\xC4')); });
    finish();
    EXPECT_EQ(run(), 0);
}


TEST_F(OnAirPanel, TheControlPortAnswersTheStationOnTheAirAlsoInAMenu) {
    load();
    std::string why;
    ASSERT_TRUE(open_network_port(panel(), {"127.0.0.1", 0}, &why)) << why;
    std::unique_ptr<paneltest::PortClient> client;
    draw_record_at(965000);
    drive().then([&] {
        client = std::make_unique<paneltest::PortClient>(net::listener_port());
        ASSERT_GE(client->fd, 0);
        client->send("\\get_info\n");
    });
    // In plain ASCII: the name's n tilde as n.
    drive().then([&] { EXPECT_EQ(client->read_now(), "R Exterior de Espana Servicio Internacional\n"); });
    // Asked while the panel shows the mode menu, after a record at another
    // frequency came: the panel follows it under the menu, and the answer
    // is what the panel shows.
    drive().key(kbd::plain('M'));
    drive().then([&] {
        auto& rx = sim().receiver();
        r8sim::Setup s = rx.setup();
        s.freq_10hz = 958000;
        rx.set_setup(s);
        sim().inject(rx.status_record());
    });
    drive().then([&] { client->send("_\n"); });
    drive().then([&] {
        EXPECT_EQ(client->read_now(), "R Australia\n");
        EXPECT_TRUE(text(3, kRow, 75).starts_with("ON AIR: R Australia")) << text(3, kRow, 75);
    });
    // Back on the panel it stays, and is answered.
    drive().key(kbd::kEsc);
    drive().then([&] {
        EXPECT_TRUE(text(3, kRow, 75).starts_with("ON AIR: R Australia")) << text(3, kRow, 75);
        client->send("_\n");
    });
    drive().then([&] { EXPECT_EQ(client->read_now(), "R Australia\n"); });
    // Nothing on the air: an empty line.
    draw_record_at(1200000);
    drive().then([&] { client->send("\\get_info\n"); });
    drive().then([&] {
        EXPECT_EQ(client->read_now(), "\n");
        client.reset();
    });
    finish();
    EXPECT_EQ(run(), 0);
}

std::vector<std::string> log_lines() {
    std::ifstream in("QSL.LOG", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::vector<std::string> lines;
    std::string all = s.str();
    for (std::size_t at = 0, end; at < all.size(); at = end + 2) {
        end = all.find("\r\n", at);
        if (end == std::string::npos) end = all.size();
        lines.push_back(all.substr(at, end - at));
    }
    return lines;
}

class OnAirLog : public OnAirPanel {
  protected:
    void tune(std::uint32_t freq_10hz) {
        auto& rx = sim().receiver();
        r8sim::Setup s = rx.setup();
        s.freq_10hz = freq_10hz;
        rx.set_setup(s);
    }
    void memo(const std::string& typed) {
        drive().key(kbd::alt('D'));
        drive().keys(typed);
        drive().key(kbd::kEnter);
    }
};

TEST_F(OnAirLog, AnEmptyMemoLogsTheStationATypedOneWins) {
    struct Case {
        std::uint32_t freq_10hz;
        const char* typed;
        std::string memo;  // columns 54-79
    };
    const Case cases[] = {
        {958000, "", "R Australia" + std::string(15, ' ')},
        {958000, "Fading", "Fading" + std::string(20, ' ')},
        // Cut to the memo's width, in the log's code page.
        {965000, "", "R Exterior de Espa\xA4" "a Servi"},
        {1200000, "", std::string(26, ' ')},  // nothing on the air
    };
    load();
    for (const Case& c : cases) {
        drive().then([this, c] { tune(c.freq_10hz); });
        memo(c.typed);
    }
    drive().then([&] {
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), std::size(cases));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].size(), 80u) << i;
            EXPECT_EQ(lines[i].substr(54), cases[i].memo) << i;
        }
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(OnAirLog, OverAPacedLineTheMemoIsTheStationOfTheRecordLogged) {
    sim({.paced = true});
    load();
    // The panel last drew another frequency; the record logged decides.
    draw_record_at(965000);
    drive().then([this] { tune(958000); });
    memo("");
    drive().then([&] {
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(23, 10), "  9.58000 ");
        EXPECT_EQ(lines[0].substr(54), "R Australia" + std::string(15, ' '));
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(OnAirLog, WithoutASchedulesTheEmptyMemoStaysEmpty) {
    drive().then([this] { tune(958000); });
    memo("");
    drive().then([&] {
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(54), std::string(26, ' '));
    });
    finish();
    EXPECT_EQ(run(), 0);
}

// ---------------------------------------------------------------- the option at start

// The file is looked at by its head at start and built whole later: rows on
// both sides of the head's end, a head without a row, a file that changes.
TEST(ScheduleLoad, TheHeadTellsWhetherThereIsARowTheWholeFileIsBuilt) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("rxpanel_load_" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto repeat = [](const std::string& line, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += line;
        return s;
    };
    constexpr const char* kHabana = "6000;0000-0100;;CUB;R Habana Cuba;S;NAm;hab;1;;\r\n";
    struct Case {
        const char* what;
        std::string content;
        bool loads;
        std::size_t rows;
        int bad_rows;
    };
    const Case cases[] = {
        {"rows across the head's end", repeat(kHabana, 2000), true, 2000, 0},
        {"a row only after the head", repeat("rubbish\r\n", 8000) + kHabana, true, 1, 8000},
        {"no row in a long file", repeat("rubbish\r\n", 8000), false, 0, 0},
        {"a first row longer than the head", "6000;0000-0100;;CUB;" + std::string(70000, 'N') + "\r\n", true, 1, 0},
        {"one row without its line end", "6000;0000-0100;;CUB;R Habana Cuba", true, 1, 0},
        {"a row cut short at the end", "6000;0000-0100;;CUB", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir / "sked.csv").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        Panel panel;
        std::string why;
        ASSERT_EQ(load_schedule(panel, path, &why), c.loads) << why;
        if (!c.loads) {
            EXPECT_NE(why.find("holds no schedule row"), std::string::npos) << why;
            continue;
        }
        EXPECT_TRUE(build_loaded_schedule(panel, &why)) << why;
        EXPECT_EQ(panel.on_air.schedule.rows.size(), c.rows);
        EXPECT_EQ(schedule_bad_rows(panel), c.bad_rows);
    }
    // Emptied between the look and the build: no schedule, and why.
    const std::string path = (dir / "changed.csv").string();
    std::ofstream(path, std::ios::binary) << kScheduleText;
    Panel panel;
    std::string why;
    ASSERT_TRUE(load_schedule(panel, path, &why)) << why;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "kHz:75;\r\n";
    EXPECT_FALSE(build_loaded_schedule(panel, &why));
    EXPECT_NE(why.find("changed.csv holds no schedule row"), std::string::npos) << why;
    EXPECT_TRUE(panel.on_air.schedule.rows.empty());
    EXPECT_EQ(shown_station(panel), "");
    fs::remove_all(dir);
}

struct StdinFromDevNull {
    int saved = dup(STDIN_FILENO);
    StdinFromDevNull() {
        const int fd = open("/dev/null", O_RDONLY);
        dup2(fd, STDIN_FILENO);
        close(fd);
    }
    ~StdinFromDevNull() {
        dup2(saved, STDIN_FILENO);
        close(saved);
    }
};

TEST(ScheduleOption, AFileThatCannotBeReadOrHoldsNoRowIsRefusedWithExit2) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("rxpanel_sked_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string good = (dir / "good.csv").string();
    const std::string empty = (dir / "none.csv").string();
    const std::string locked = (dir / "locked.csv").string();
    std::ofstream(good, std::ios::binary) << kScheduleText;
    std::ofstream(empty, std::ios::binary) << "kHz:75;Time(UTC):93;Days:59;\r\njust words\r\n";
    std::ofstream(locked, std::ios::binary) << kScheduleText;
    fs::permissions(locked, fs::perms::none);
    const std::string fifo = (dir / "fifo.csv").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // would block the start for ever
    const bool root = geteuid() == 0;  // root reads it all the same

    struct Case {
        std::vector<std::string> args;
        const char* env;
        int rc;
        std::string err;
    };
    const std::vector<Case> cases{
        {{"--schedule", (dir / "missing.csv").string()}, nullptr, 2, "cannot read the schedule"},
        {{"--schedule", dir.string()}, nullptr, 2, "cannot read the schedule"},
        {{"--schedule", fifo}, nullptr, 2, "not a regular file"},
        {{"--schedule", "/dev/zero"}, nullptr, 2, "not a regular file"},  // would never end
        {{"--schedule=" + empty}, nullptr, 2, "holds no schedule row"},
        {{}, empty.c_str(), 2, "holds no schedule row"},
        {{"--schedule", locked}, nullptr, root ? 1 : 2, root ? "terminal" : "Permission denied"},
        // Read: it goes on to look for its terminal.
        {{"--schedule", good}, nullptr, 1, "terminal"},
        {{"--listen=0", "--schedule", good}, nullptr, 2, "usage: rxpanel"},
        {{}, good.c_str(), 1, "terminal"},
    };
    StdinFromDevNull no_terminal;
    for (const Case& c : cases) {
        std::vector<const char*> argv{"rxpanel"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        SCOPED_TRACE((c.args.empty() ? std::string("KORVANE_SCHEDULE") : c.args.back()));
        if (c.env) setenv("KORVANE_SCHEDULE", c.env, 1);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int rc = program_main(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        unsetenv("KORVANE_SCHEDULE");
        EXPECT_EQ(rc, c.rc);
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
        EXPECT_EQ(out, "");
    }
    fs::permissions(locked, fs::perms::owner_all);
    fs::remove_all(dir);
}

}  // namespace
