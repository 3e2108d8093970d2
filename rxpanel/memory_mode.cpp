// Memory mode (ALT-M): the receiver steps through its memory channels or
// jumps to a typed one while the panel follows its status; Esc leaves.
//
// Screen positions.
#include "memory_mode.h"
#include "key_pass_through.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "pc/keyboard.h"
#include "cursor_text.h"
#include "panel_layout.h"
#include "record_follow.h"
#include "startup.h"
#include "status_poll.h"
#include "link/commands.h"
#include "link/record_stream.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

constexpr int kTextCol = kPromptCol;  // both texts stand at (40, 24), 17 wide
constexpr const char* kModeText = "   MEMORY MODE   ";
constexpr const char* kChannelText = " Channel-XX      ";
constexpr int kFirstXCol = 49;  // the first "X" of kChannelText
constexpr int kFrameCol = 39;   // the frame line goes back from here
constexpr int kFrameChars = 19;
constexpr int kEscChar = kbd::kEsc & 0xFF;

enum class MemoryAction { kUp, kDown, kRecall, kLeave };

// The keys memory mode acts on, after upper-casing.  An extended key's scan
// code is looked up like a character, so Up (48h, "H") steps up and Down
// (50h, "P") steps down, and so do a typed H and P.
struct MemoryKey {
    int key;
    MemoryAction action;
};
constexpr std::array<MemoryKey, 6> kMemoryKeys{{
    {'U', MemoryAction::kUp},
    {kbd::kUp >> 8, MemoryAction::kUp},
    {'D', MemoryAction::kDown},
    {kbd::kDown >> 8, MemoryAction::kDown},
    {'G', MemoryAction::kRecall},
    {kEscChar, MemoryAction::kLeave},
}};
static_assert((kbd::kUp >> 8) == 'H' && (kbd::kDown >> 8) == 'P');

// What memory mode looks a key up by: the character, or an extended key's
// scan code, upper-cased.
int memory_key_of(std::uint16_t word) {
    return std::toupper(kbd::is_extended(word) ? word >> 8 : word & 0xFF);
}

// The table entry of a key, or null for a key memory mode ignores.
const MemoryKey* find_key(int key) {
    for (const auto& k : kMemoryKeys)
        if (k.key == key) return &k;
    return nullptr;
}

// One of the two 17-character texts on the bottom frame line.
void show_text(const char* text) { prints(kTextCol, kStatusRow, yellow, blue, text); }

// One typed character as the console hands characters over: an extended
// key is a 0, and its scan code is owed to the very next console read,
// which is memory mode's own key read when the key was typed second.
char next_typed(Panel& panel) {
    if (panel.owed_scan_code >= 0) return static_cast<char>(std::exchange(panel.owed_scan_code, -1));
    const std::uint16_t word = kbd::read_key();
    if (!kbd::is_extended(word)) return static_cast<char>(word & 0xFF);
    panel.owed_scan_code = word >> 8;
    return 0;
}

// Memory mode's own key read: a scan code still owed comes first and is
// looked up as a typed character (an Up typed second in a channel owes
// "H", which steps up as U does).
int next_memory_key(Panel& panel) {
    if (panel.owed_scan_code >= 0) return std::toupper(std::exchange(panel.owed_scan_code, -1));
    return memory_key_of(kbd::read_key());
}

// The two characters typed after G are echoed over the X's (a 0 is not) and
// sent as typed: Up typed first sends 0 and "H".
r8::Command typed_channel(Panel& panel) {
    show_text(kChannelText);
    put_cursor_at(kFirstXCol, kStatusRow);
    std::array<char, 2> typed{};
    for (char& c : typed)
        if ((c = next_typed(panel)) != 0) echo_at_cursor(c);
    show_text(kModeText);
    return r8::cmd::recall(typed[0], typed[1]);
}

// Puts the frame line back over the memory-mode text, and the port's note
// that may have reached under it.
void restore_frame_line(Panel& panel) {
    put_text_at(kFrameCol, kStatusRow, kFrameAttribute, std::string(kFrameChars, static_cast<char>(kRule)));
    draw_port_note(panel);
}

}  // namespace

// ALT-M: memory mode until Esc.
void memory(Panel& panel) {
    key_pass_through();
    r8::send(r8::cmd::kEnterMemory);
    show_text(kModeText);
    // A client's set shows at once, not at the next key.
    const FollowRecords follow(panel, FollowRecords::Covers::kBox);

    for (;;) {
        const MemoryKey* k = find_key(next_memory_key(panel));
        if (k == nullptr) continue;
        switch (k->action) {
            case MemoryAction::kUp: send_and_poll(panel, r8::cmd::kChannelUp); break;
            case MemoryAction::kDown: send_and_poll(panel, r8::cmd::kChannelDown); break;
            case MemoryAction::kRecall: send_and_poll(panel, typed_channel(panel)); break;
            case MemoryAction::kLeave:
                restore_frame_line(panel);
                send_and_poll(panel, r8::cmd::kLeaveMemory);
                return;
        }
    }
}

}  // namespace rxpanel
